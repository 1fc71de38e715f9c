/*
 * Ties parameters, history, presets, A/B states, settings and smoothers together behind one
 * object. Editor changes take the lock, note the old value in the history, write the parameter and
 * then update the shared status; host changes go without the lock and the history. Undo, A/B and
 * preset commands are forwarded to parts that work on the same manager, history, lock and status.
 * Further methods translate parameter order and scale for the host.
 */
#include "framework/parameters/ParamController.h"

#include "framework/presets/PresetElement.h"
#include "framework/presets/PresetFile.h"
#include "framework/settings/SettingsStore.h"

#include <cmath>

// The three parts receive the same manager, history, lock and status, so a command in one excludes
// and informs the others. The last two also get presetBank, which therefore has to be constructed
// before them.
ParamController::ParamController (std::unique_ptr<ParamManager> managerToOwn, const juce::String& settingsFileName)
    : manager (std::move (managerToOwn))
    , settings (settingsFileName)
    , smoothers (makeSmootherBank (manager->getNumParameters(), smootherTime))
    , history (manager->getNumParameters())
    , presetBank (*manager, history, lock, status, settingsFileName)
    , undoRedo (*manager, history, lock, status, presetBank)
    , abStates (*manager, history, lock, status, presetBank)
{
    for (int i = 0; i < manager->getNumParameters(); ++i)
        idToIndex.set (manager->getParameter (i).getID(), i);

    readStoredUserPresets();
}

void ParamController::readStoredUserPresets()
{
    // The file lock keeps other users of that lock away from the settings file while the presets
    // are read.
    const juce::ScopedLock fl (SettingsStore::getFileLock());
    PresetFile (settings.getFileName()).readStoredUserPresets (*manager);
}

ParamController::~ParamController() = default;

int ParamController::getIndexForID (const juce::String& parameterID) const
{
    // The contains test makes an unknown ID give -1 instead of whatever the map yields for a
    // missing key.
    return idToIndex.contains (parameterID) ? idToIndex[parameterID] : -1;
}

bool ParamController::getNormalisedForText (int index, const juce::String& text, float& normalised) const
{
    auto& parameter = getParameter (index);
    double value = 0.0;

    // On failure normalised keeps what the caller put there.
    if (! parameter.getValueForText (text, value))
        return false;

    normalised = parameter.valueToNormalised (value);
    return true;
}

void ParamController::markAllForEditor() noexcept
{
    manager->markAllForEditor();
}

//==============================================================================
void ParamController::setParameterFromEditor (int index, float normalised)
{
    if (! isValidIndex (index))
        return;

    const juce::ScopedLock sl (lock);
    auto& parameter = getParameter (index);
    // Kept before the write below, because the history needs the value to return to.
    const auto oldNormalised = parameter.getNormalisedValue();

    // A separate entry is made only outside a gesture, for a parameter that takes part in undo,
    // and for a real change. Thus a drag with an active gesture adds no entry per movement here.
    if (! undoRedo.isGestureActive (index) && history.isEnabled()
        && (parameter.getKindFlags() & Parameter::kindNoUndoHistory) == 0
        && normalised != oldNormalised)
    {
        if (history.noteValueChange (index, oldNormalised))
            status.markHistoryChanged();
    }

    // Forced even for an equal value: the editor relies on every consumer hearing about it.
    parameter.setNormalisedValue (normalised, true, Parameter::changeValue);
    status.setABEqual (false);
    status.setPresetModified (true);
    status.addStateFlags (ControllerStatus::stateSetWithHistory);
}

bool ParamController::setParameterFromHost (int index, float normalised) noexcept
{
    // Runs on the audio thread, so it takes no lock and touches only the parameter and the atomic
    // status. NaN and infinity are refused before they can reach the parameter.
    if (! isValidIndex (index) || ! std::isfinite (normalised))
        return false;

    auto& parameter = getParameter (index);

    // A value with the same meaning is still stored, but without change flags or status updates,
    // so the preset does not become modified. The false result tells the caller that nothing
    // changed.
    if (parameter.meansTheSameAs (normalised))
    {
        parameter.setNormalisedValue (normalised, false, 0);
        return false;
    }

    parameter.setNormalisedValue (normalised, true, Parameter::changeValue);
    status.setABEqual (false);
    status.setPresetModified (true);
    status.addStateFlags (ControllerStatus::stateSetWithHistory);
    return true;
}

void ParamController::setParameterWithoutHistory (int index, float normalised)
{
    if (! isValidIndex (index))
        return;

    const juce::ScopedLock sl (lock);
    auto& parameter = getParameter (index);

    if (parameter.getNormalisedValue() == normalised)
        return;

    // Every bit of changeValue except changeDispatch is set.
    parameter.setNormalisedValue (normalised, false, Parameter::changeValue & ~(juce::uint32) Parameter::changeDispatch);
    status.setABEqual (false);
    status.setPresetModified (true);
    status.addStateFlags (ControllerStatus::stateSetWithoutHistory);
}

void ParamController::setParameters (const std::vector<std::pair<int, float>>& indexedValues)
{
    // Held over the whole loop so that other lock holders see all of the values or none. The
    // nested call takes the lock again, which works because a JUCE critical section is re-entrant.
    const juce::ScopedLock sl (lock);

    for (const auto& [index, normalised] : indexedValues)
        setParameterWithoutHistory (index, normalised);
}

void ParamController::writeStateElement (juce::XmlElement& element)
{
    const juce::ScopedLock sl (lock);
    manager->writeStateElement (element);
}

//==============================================================================
juce::String ParamController::getProperty (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);
    return manager->getProperty (key);
}

void ParamController::applyChangesWithHistory (const PropertyMap& changes, bool withHistory)
{
    const juce::ScopedLock sl (lock);
    PropertyMap oldValues;

    // Collects old values only for keys that really change: if a is already 1, setting a to 1 and
    // b to 2 records b alone. This must precede the merge, which overwrites them.
    for (const auto& [key, value] : changes)
    {
        const auto& present = manager->getProperty (key);

        if (present != value)
            oldValues[key] = present;
    }

    // Nothing differs, so neither the history nor the modified mark may be touched.
    if (oldValues.empty())
        return;

    manager->mergeProperties (changes);

    if (withHistory)
    {
        if (history.isEnabled() && history.notePropertyChange (oldValues))
            status.markHistoryChanged();

        // Set even when the history is disabled or took no entry; the flag tells which kind of
        // command ran.
        status.addStateFlags (ControllerStatus::stateSetWithHistory);
    }
    else
    {
        status.addStateFlags (ControllerStatus::statePropertiesWithoutHistory);
    }

    status.setABEqual (false);
    status.setPresetModified (true);
}

void ParamController::setProperty (const juce::String& key, const juce::String& value)
{
    applyChangesWithHistory ({ { key, value } }, true);
}

//==============================================================================
bool ParamController::getSetting (const juce::String& section, const juce::String& key, juce::String& value)
{
    return settings.getSetting (section, key, value);
}

void ParamController::setSetting (const juce::String& section, const juce::String& key, const juce::String& value)
{
    settings.setSetting (section, key, value);
}

void ParamController::reloadSettingsIfChanged()
{
    settings.reloadIfChanged();
}

void ParamController::releaseSettingsStore()
{
    SettingsStore::release();
}

void ParamController::loadSnapSpec (int index, const juce::String& defaultSpec)
{
    if (! isValidIndex (index))
        return;

    const juce::ScopedLock sl (lock);
    auto& parameter = getParameter (index);
    juce::String spec;

    // A hand-edited spec that yields no usable list must not leave the slider without snap points.
    if (settings.getSetting ("snap", parameter.getID(), spec)
        && parameter.applySpec (spec) && parameter.getSnapPoints().size() > 1)
        return;

    // Reached when no spec is stored, when it fails to apply, or when it leaves fewer than two
    // snap points; the default then replaces whatever the attempt left behind.
    parameter.applySpec (defaultSpec);
}

//==============================================================================
void ParamController::resetToStoredPresets()
{
    const juce::ScopedLock sl (lock);
    // The reset comes first so that the user presets read from the file land on top of it instead
    // of being wiped.
    manager->resetToStoredPresets();
    readStoredUserPresets();
    status.addStateFlags (ControllerStatus::stateBankReset);
}

void ParamController::reloadStoredUserPresets()
{
    const juce::ScopedLock sl (lock);
    const auto current = manager->getCurrentPreset();
    // A copy, not a reference: the loop and the file reading below may overwrite the slot, and the
    // selected preset must keep its present content.
    const auto selected = manager->getSlot (current);

    // User slots start after the factory presets. Each is put back before reading, so a slot the
    // file does not fill loses its earlier content.
    for (int slot = manager->getFactoryPresetCount(); slot < manager->getNumPresets(); ++slot)
        manager->getSlot (slot) = manager->getStoredSlot (slot);

    readStoredUserPresets();

    // A selected user slot is listed only when the file holds it, as the others are.
    const auto stored = manager->getSlot (current).used;
    // Must follow the reading of the used mark, which this assignment overwrites.
    manager->getSlot (current) = selected;

    if (manager->isUserSlot (current))
        manager->getSlot (current).used = stored;

    manager->markPresetNamesChanged();
    // Worked out anew, since the stored content it is compared with may have changed while the
    // selected slot did not.
    status.setPresetModified (presetBank.isCurrentPresetModified());
}

//==============================================================================
void ParamController::setHostOrder (const std::vector<int>& parameterIndices)
{
    const auto count = (size_t) getNumParameters();

    // The order must name each parameter exactly once. A wrong size, an invalid index or a
    // repeated one leaves the present order in force, because nothing is stored until all entries
    // have passed.
    if (parameterIndices.size() != count)
        return;

    // The inverse of the given order: 2, 0, 1 places parameter 2 first and yields the positions 1,
    // 2, 0.
    std::vector<int> positionOf (count, -1);

    for (size_t position = 0; position < count; ++position)
    {
        const auto index = parameterIndices[position];

        if (! isValidIndex (index) || positionOf[(size_t) index] >= 0)
            return;

        positionOf[(size_t) index] = (int) position;
    }

    const juce::ScopedLock sl (lock);
    hostOrder = parameterIndices;
    hostPositionOf = std::move (positionOf);
    hostOrderSet = true;
}

int ParamController::getHostPosition (int index) const noexcept
{
    // Without a host order, positions and indices are the same; an invalid index comes back
    // unchanged.
    return hostOrderSet && isValidIndex (index) ? hostPositionOf[(size_t) index] : index;
}

int ParamController::getIndexForHostPosition (int position) const noexcept
{
    return hostOrderSet && isValidIndex (position) ? hostOrder[(size_t) position] : position;
}

void ParamController::setHostScale (int index, float scale)
{
    const juce::ScopedLock sl (lock);

    // Zero and negative scales are ignored, as toHostNormalised divides by the scale.
    if (isValidIndex (index) && scale > 0.0f)
        hostScale[index] = scale;
}

float ParamController::toHostNormalised (int index, float value) const
{
    const auto found = hostScale.find (index);
    // With a scale of 0.5, the value 0.25 becomes 0.5 for the host, and 0.8 would become 1.6 and
    // is limited to 1. A parameter without a scale passes through.
    return found != hostScale.end() ? juce::jlimit (0.0f, 1.0f, value / found->second) : value;
}

float ParamController::fromHostNormalised (int index, float value) const
{
    const auto found = hostScale.find (index);
    // The way back multiplies: with a scale of 0.5, the host's 0.5 becomes 0.25 again.
    return found != hostScale.end() ? value * found->second : value;
}

//==============================================================================
void ParamController::setSmootherSampleRate (double sampleRate)
{
    const juce::ScopedLock sl (lock);

    // An unchanged rate must neither mark parameters as changed nor disturb the smoothers.
    if (sampleRate == smootherRate)
        return;

    // Values that depend on the sample rate, such as frequencies, have to be processed again
    // although they did not move themselves.
    manager->setSampleRateDependentChanged();

    for (auto& smoother : smoothers)
        smoother.setSampleRate (sampleRate);

    smootherRate = sampleRate;
}

void ParamController::resetSmoothers()
{
    const juce::ScopedLock sl (lock);

    for (auto& smoother : smoothers)
        smoother.reset();
}

bool ParamController::takeHistoryChanged()
{
    // The history mark is a plain bool that is read and cleared in one go, so the lock must cover
    // both.
    const juce::ScopedLock sl (lock);
    return status.takeHistoryChanged();
}

//==============================================================================
// The commands live in the parts, which take the lock themselves.
bool ParamController::undo() { return undoRedo.undo(); }
bool ParamController::redo() { return undoRedo.redo(); }
juce::String ParamController::getUndoDescription() { return undoRedo.getUndoDescription(); }
juce::String ParamController::getRedoDescription() { return undoRedo.getRedoDescription(); }
juce::String ParamController::describeHistoryEntry (const HistoryEntry& entry) { return undoRedo.describe (entry); }
void ParamController::beginGesture (int index) { undoRedo.beginGesture (index); }
void ParamController::collapseLastValueChange (int index) { undoRedo.collapseLastValueChange (index); }
HistoryEntry ParamController::captureInverse (const HistoryEntry& step) { return undoRedo.captureInverse (step); }
void ParamController::applyHistoryEntry (const HistoryEntry& step) { undoRedo.applyHistoryEntry (step); }

void ParamController::switchToA() { abStates.switchToA(); }
void ParamController::switchToB() { abStates.switchToB(); }
void ParamController::copyAToB() { abStates.copyAToB(); }
void ParamController::copyBToA() { abStates.copyBToA(); }

juce::String ParamController::getCurrentPresetName() { return presetBank.getCurrentPresetName(); }
juce::String ParamController::getProgramName (int slot) { return presetBank.getProgramName (slot); }
bool ParamController::hasPresetNamed (const juce::String& name) { return presetBank.hasPresetNamed (name); }
int ParamController::getFirstFreeUserSlot() { return presetBank.getFirstFreeUserSlot(); }
void ParamController::selectPreset (int slot) { presetBank.selectPreset (slot); }
void ParamController::selectPresetIfSelectable (int slot) { presetBank.selectPresetIfSelectable (slot); }
bool ParamController::selectPreviousPreset() { return presetBank.selectPreviousPreset(); }
bool ParamController::selectNextPreset() { return presetBank.selectNextPreset(); }
void ParamController::renamePreset (int slot, const juce::String& name) { presetBank.renamePreset (slot, name); }
void ParamController::renameCurrentPreset (const juce::String& name) { presetBank.renameCurrentPreset (name); }
void ParamController::resetCurrentPreset() { presetBank.resetCurrentPreset(); }
bool ParamController::storeUserPreset (int slot, const juce::String& name) { return presetBank.storeUserPreset (slot, name); }
bool ParamController::saveCurrentPreset() { return presetBank.saveCurrentPreset(); }
bool ParamController::renameAndSaveCurrentPreset (const juce::String& name) { return presetBank.renameAndSaveCurrentPreset (name); }
bool ParamController::deleteCurrentUserPreset() { return presetBank.deleteCurrentUserPreset(); }
bool ParamController::saveAsDefaultState() { return presetBank.saveAsDefaultState(); }
bool ParamController::revertDefaultState() { return presetBank.revertDefaultState(); }
