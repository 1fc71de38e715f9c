#pragma once

#include "framework/history/ABStates.h"
#include "framework/history/ParamHistory.h"
#include "framework/history/UndoRedo.h"
#include "framework/parameters/ControllerStatus.h"
#include "framework/parameters/ParamManager.h"
#include "framework/parameters/Smoother.h"
#include "framework/presets/PresetBank.h"
#include "framework/settings/SettingsFile.h"

#include <atomic>
#include <memory>

/** The one way to the parameters for the processor, its base and the editor.

    It owns the ParamManager and guards it, the history and its flags with one re-entrant lock.
    Its command parts, the preset bank, undo and redo and the A/B states, are members built on
    the manager, the history, that lock and the status they report to.
    The read accessors by index take no lock: they read the parameters' own atomic fields, so the
    audio thread reads values and change bits without ever waiting on this lock. A bad index reads
    the shared invalid parameter and is ignored by the setters.

    Lock order: this lock, then the settings store's lock, then the settings file lock.
*/
class ParamController
{
public:
    /** Smoother ramp time in seconds. */
    static constexpr double smootherTime = 0.1;

    ParamController (std::unique_ptr<ParamManager> managerToOwn, const juce::String& settingsFileName);
    ~ParamController();

    juce::CriticalSection& getLock() noexcept { return lock; }

    /** The manager; hold the lock while using it. */
    ParamManager& getManager() noexcept { return *manager; }
    const ParamManager& getManager() const noexcept { return *manager; }

    //==============================================================================
    int getNumParameters() const noexcept { return manager->getNumParameters(); }
    bool isValidIndex (int index) const noexcept { return manager->isValidIndex (index); }
    Parameter& getParameter (int index) const noexcept { return manager->getParameter (index); }

    /** The index of a parameter id, -1 when no parameter has it. */
    int getIndexForID (const juce::String& parameterID) const;

    float getNormalisedValue (int index) const noexcept { return getParameter (index).getNormalisedValue(); }
    int getValueAsInt (int index) const noexcept { return getParameter (index).getValueAsInt(); }
    bool getValueAsBool (int index) const noexcept { return getParameter (index).getValueAsBool(); }
    double getDspValue (int index) const noexcept { return getParameter (index).getDspValue(); }
    int getMinimumAsInt (int index) const noexcept { return getParameter (index).getMinimumAsInt(); }
    int getMaximumAsInt (int index) const noexcept { return getParameter (index).getMaximumAsInt(); }
    juce::String getCurrentValueText (int index) const { return getParameter (index).getCurrentValueText(); }
    juce::String getParameterName (int index) const { return getParameter (index).getName(); }
    juce::String getTextForValue (int index, double x) const { return getParameter (index).getTextForValue (x); }

    /** False when the text cannot be read; normalised is then left alone. */
    bool getNormalisedForText (int index, const juce::String& text, float& normalised) const;

    /** Makes the processor dispatch the parameter again. */
    void markChanged (int index) noexcept { getParameter (index).setChangeFlags (Parameter::changeDispatch); }
    bool testAndClearChangeBits (int index, juce::uint32 bits) noexcept { return getParameter (index).testAndClearChangeFlags (bits); }
    void markAllForEditor() noexcept;

    //==============================================================================
    /** The editor's path: records history unless a gesture runs, and forces every change bit. */
    void setParameterFromEditor (int index, float normalised);

    /** The host's automation, which may arrive on the audio thread: no history and no lock, every
        change bit forced as for the editor's path. A value that means what the parameter holds
        (see Parameter::meansTheSameAs) is stored and changes nothing else: hosts write every
        parameter before every block. True when the value changed what the parameter means.
    */
    bool setParameterFromHost (int index, float normalised) noexcept;
    /** Sets a changed value with every change bit but the dispatch bit; an equal value changes nothing. */
    void setParameterWithoutHistory (int index, float normalised);

    void setParameters (const std::vector<std::pair<int, float>>& indexedValues);

    bool isGestureActive (int index) const { return undoRedo.isGestureActive (index); }

    //==============================================================================
    /** A copy, taken under the lock. */
    juce::String getProperty (const juce::String& key) const;

    /** Writes the keys whose values differ; with history they form one step (merged with a property
        step younger than 50 ms).
    */
    void applyChangesWithHistory (const PropertyMap& changes, bool withHistory);
    void setProperty (const juce::String& key, const juce::String& value);

    //==============================================================================
    bool getSetting (const juce::String& section, const juce::String& key, juce::String& value);
    void setSetting (const juce::String& section, const juce::String& key, const juce::String& value);
    void reloadSettingsIfChanged();

    /** Frees the process-wide settings store; the processor base does this when its last
        instance goes.
    */
    static void releaseSettingsStore();
    const juce::String& getSettingsFileName() const noexcept { return settings.getFileName(); }
    juce::String getSettingsFilePath() const { return settings.getFullPath(); }

    /** Applies the snap spec stored in section "snap" under the parameter's id, or the
        given default when there is none or the stored one yields no usable snap list.
    */
    void loadSnapSpec (int index, const juce::String& defaultSpec);

    //==============================================================================
    /** The processor's state restore: the bank back to its stored content, slot 0 applied, A and B linked. */
    void resetToStoredPresets();

    /** The user slots as the settings file now holds them, for files replaced underneath: the
        live values and properties, the selected slot (its name and content too, listed only
        when the file holds it), the history and A and B stay as they are.
    */
    void reloadStoredUserPresets();

    //==============================================================================
    /** The host maps are set while the processor is built, before any host thread reads them
        without the lock. A list that is not a permutation of the indices is refused.
    */
    void setHostOrder (const std::vector<int>& parameterIndices);
    int getHostPosition (int index) const noexcept;
    int getIndexForHostPosition (int position) const noexcept;
    void setHostScale (int index, float scale);
    float toHostNormalised (int index, float value) const;
    float fromHostNormalised (int index, float value) const;

    //==============================================================================
    /** Called from prepare: re-rates the smoothers and re-dispatches the rate-dependent parameters. */
    void setSmootherSampleRate (double sampleRate);
    void resetSmoothers();
    double getSmootherSampleRate() const noexcept { return smootherRate; }
    const Smoother& getSmoother (int index) const { return smoothers[(size_t) index]; }

    //==============================================================================
    /** Read by the processor base's dispatch, possibly on the audio thread; it clears the word
        afterwards (see ControllerStatus::StateFlag).
    */
    juce::uint32 getStateFlags() const noexcept { return status.getStateFlags(); }
    void clearStateFlags() noexcept { status.clearStateFlags(); }
    void addStateFlags (juce::uint32 flags) noexcept { status.addStateFlags (flags); }

    bool takeHistoryChanged();
    bool isABEqual() const noexcept { return status.isABEqual(); }
    bool isPresetModified() const noexcept { return status.isPresetModified(); }
    bool isHistoryEnabled() const noexcept { return history.isEnabled(); }

    ParamHistory& getHistory() noexcept { return history; }
    ControllerStatus& getStatus() noexcept { return status; }
    PresetBank& getPresetBank() noexcept { return presetBank; }
    UndoRedo& getUndoRedo() noexcept { return undoRedo; }
    ABStates& getABStates() noexcept { return abStates; }

    void setGestureActive (int index, bool isActive) { undoRedo.setGestureActive (index, isActive); }

    /** The present values and properties as a preset element, under the lock. */
    void writeStateElement (juce::XmlElement& element);

    //==============================================================================
    // The commands of the parts, by the names the editor calls them: undo and redo (UndoRedo).
    bool undo();
    bool redo();
    juce::String getUndoDescription();
    juce::String getRedoDescription();
    juce::String describeHistoryEntry (const HistoryEntry& entry);
    void beginGesture (int index);
    void collapseLastValueChange (int index);
    HistoryEntry captureInverse (const HistoryEntry& step);
    void applyHistoryEntry (const HistoryEntry& step);

    // A/B states (ABStates).
    void switchToA();
    void switchToB();
    void copyAToB();
    void copyBToA();

    // Presets and the host's program names (PresetBank).
    juce::String getCurrentPresetName();
    juce::String getProgramName (int slot);
    bool hasPresetNamed (const juce::String& name);
    int getFirstFreeUserSlot();
    int getUserSlotCount() const noexcept { return manager->getUserPresetCount(); }
    void selectPreset (int slot);
    void selectPresetIfSelectable (int slot);
    bool selectPreviousPreset();
    bool selectNextPreset();
    void renamePreset (int slot, const juce::String& name);
    void renameCurrentPreset (const juce::String& name);
    void resetCurrentPreset();
    bool storeUserPreset (int slot, const juce::String& name);
    bool saveCurrentPreset();
    bool renameAndSaveCurrentPreset (const juce::String& name);
    bool deleteCurrentUserPreset();
    bool saveAsDefaultState();
    bool revertDefaultState();

private:
    /** The user presets of the settings file into the bank; the stored bank keeps them empty. */
    void readStoredUserPresets();

    std::unique_ptr<ParamManager> manager;
    juce::CriticalSection lock;
    juce::HashMap<juce::String, int> idToIndex;
    SettingsFile settings;
    ControllerStatus status;
    double smootherRate = 0.0;
    std::vector<Smoother> smoothers;
    ParamHistory history;
    PresetBank presetBank;
    UndoRedo undoRedo;
    ABStates abStates;
    bool hostOrderSet = false;
    std::vector<int> hostOrder;
    std::vector<int> hostPositionOf;
    std::map<int, float> hostScale;

    JUCE_DECLARE_NON_COPYABLE (ParamController)
};
