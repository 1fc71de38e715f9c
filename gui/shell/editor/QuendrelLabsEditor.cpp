/*
 * Runs a plug-in editor's toolbar, overlay, dialog and banner, and a periodic tick that pulls the
 * processor's state into them. A clock thread posts a message that carries the editor's serial
 * number; on the message thread the message looks the editor up in a process-wide set, runs
 * timerTick and then releases the clock for its next period. The constructor must enter the editor
 * in that set before the clock starts, and the destructor stops the clock before taking it out.
 * The scale lives in the shared settings, so a change made in one editor reaches the others
 * through their own ticks.
 */
#include "gui/shell/editor/QuendrelLabsEditor.h"
#include "gui/shell/editor/ProcessExit.h"

#include "framework/settings/SettingsStore.h"
#include "gui/shell/network/UpdateCheck.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"
#include "gui/toolkit/components/WindowStacking.h"

#include <cmath>
#include <map>
#include <new>

namespace
{
/** The editors between the end of their construction and the start of their destruction,
    by serial number, and the lock that also guards their busy counts' changes.
*/
struct LiveEditors
{
    // Held for the lookup and the count change together, but not while a tick runs, so a long tick
    // in one editor doesn't keep others from being found.
    juce::CriticalSection lock;
    std::map<juce::uint64, QuendrelLabsEditor*> editors;
    juce::uint64 lastSerial = 0;
};

LiveEditors& getLiveEditors()
{
    // Never destroyed: a host may exit with an editor open, and a tick still queued or a
    // clock thread still running looks the editor up while exit() destroys the statics. Made
    // in static storage, not on the heap: a plug-in unloaded with no editor open leaves
    // nothing behind.
    alignas (LiveEditors) static unsigned char storage[sizeof (LiveEditors)];
    // The initialisation of a local static runs once even when several threads arrive together. As
    // the static is only a reference, no destructor is registered for the object behind it.
    static auto& live = *new (storage) LiveEditors();
    return live;
}

// Serials start at 1 and are not reused, so a late message for a deleted editor can't find a newer
// editor that happens to have the same address.
juce::uint64 takeSerial()
{
    auto& live = getLiveEditors();
    const juce::ScopedLock sl (live.lock);
    return ++live.lastSerial;
}

// The millisecond counter at which the last tick of any editor of the process ended.
std::atomic<juce::uint32> lastTickEndMs { 0 };

constexpr int busyWaitStepMs = 10;
constexpr int latencyBannerVstMs = 2000;
constexpr int latencyBannerRestartMs = 6000;
constexpr juce::uint32 updateBannerColour = 0xff9acd32;
constexpr const char* updateBannerAction = "updateNotificationBanner_download";

// greenyellow at half saturation: 0xffcdff80
juce::Colour latencyBannerColour()
{
    return juce::Colour (0xffadff2f).withSaturation (0.5f);
}

juce::String glyph (juce::juce_wchar codePoint)
{
    return juce::String::charToString (codePoint);
}

/** The scale text of the settings ("1,25" counts as "1.25"); a text that is no finite number reads as 0. */
float readScaleText (const juce::String& text)
{
    // getFloatValue gives 0 for text that doesn't start with a number. The callers clamp the
    // result to at least 1.0, so damaged text ends as normal size.
    const auto value = text.replaceCharacter (',', '.').getFloatValue();
    // A NaN would pass through the callers' jlimit unchanged, because each of its comparisons
    // would be false.
    return std::isfinite (value) ? value : 0.0f;
}

/** The union of two areas, an empty one (below one pixel across) standing aside. */
juce::Rectangle<int> unite (juce::Rectangle<int> a, juce::Rectangle<int> b)
{
    // A control not yet laid out has the bounds 0, 0, 0, 0. getUnion would count that corner:
    // joined with a button at 100, 3 of 24 by 22 it would give 0, 0, 124, 25 instead of the button
    // alone.
    const auto isEmpty = [] (juce::Rectangle<int> r)
    { return r.getWidth() < 1 || r.getHeight() < 1; };

    if (isEmpty (a))
        return b;

    if (isEmpty (b))
        return a;

    return a.getUnion (b);
}
} // namespace

//==============================================================================
QuendrelLabsEditor::TimerThread::TimerThread()
    : juce::Thread (juce::String())
{
}

// One pass is one period: sleep, post a tick, wait until it has run. A busy message thread
// therefore stretches the period instead of collecting queued ticks. The wait is bounded by
// maxWaitSteps times waitStepMs; after that the loop goes on even if the message is still queued.
void QuendrelLabsEditor::TimerThread::run()
{
    while (! threadShouldExit())
    {
        // stopThread wakes this wait early, which a plain sleep would not allow; hence the exit
        // test straight after it.
        wait (periodMs);

        if (threadShouldExit() || ProcessExit::hasBegun())
            return;

        // Editors of one process take turns: a tick that ended just now gets a little room.
        const auto now = juce::Time::getMillisecondCounter();
        // If another editor's tick ended at 99 and the counter now reads 99 or 100, this thread
        // waits 2 ms more; an older stamp lets it pass at once. The unsigned sum stays right when
        // the counter wraps to 0.
        const auto last = lastTickEndMs.load();

        if (now == last || now == last + 1)
        {
            wait (2);

            if (threadShouldExit())
                return;
        }

        // Both this thread and the message queue hold a reference. If the thread stops waiting and
        // ends, the message and its done event live on until the queue lets go of them.
        const juce::ReferenceCountedObjectPtr<TimerThreadMessage> message (new TimerThreadMessage (ownerSerial));

        // Counted before the post: the message thread may run the tick before post() returns.
        ++messagesPosted;

        // When the queue refuses the message no tick will come, so the count is taken back and the
        // clock ends. It stays stopped until setFrameRate starts it again.
        if (! message->post())
        {
            --messagesPosted;
            return;
        }

        // Waits in slices because stopThread doesn't signal this event: a stop request is noticed
        // once the current slice of waitStepMs ends.
        for (int step = 0; step < maxWaitSteps && ! threadShouldExit(); ++step)
            if (message->done.wait (waitStepMs))
                break;

        if (threadShouldExit())
            return;

        lastTickEndMs.exchange (juce::Time::getMillisecondCounter());
    }
}

QuendrelLabsEditor::TimerThreadMessage::TimerThreadMessage (juce::uint64 serial)
    : editorSerial (serial)
{
}

// Usually delivered twice per period. The first delivery sets tickRun, runs the tick and posts the
// same object again; the second finds tickRun set and only signals done. When the editor is gone
// or the second post fails, the first delivery signals by itself, so the clock isn't left to run
// out its whole wait.
void QuendrelLabsEditor::TimerThreadMessage::messageCallback()
{
    if (! tickRun)
    {
        tickRun = true;

        if (auto* editor = tryBeginTick (editorSerial))
        {
            // The tick may end in this editor's own destruction, so the pointer can be stale after
            // this call. That is why endTick gets the serial number and not the pointer.
            editor->timerTick();
            endTick (editorSerial);

            // Queued again behind what the tick posted (a moved play head, say), so the next
            // period starts once they have run too. Follow-ups that outlast the period would
            // otherwise keep the queue from ever running dry, and JUCE delivers a queue to the
            // end before it hands the thread back: the host's own loop would stop.
            if (post())
                return;
        }
    }

    done.signal();
}

// A null result means that no tick may run and no endTick is due. Any other result must be matched
// by endTick with the same serial, or a destructor on another thread would wait forever for
// busyCount to reach 0.
QuendrelLabsEditor* QuendrelLabsEditor::tryBeginTick (juce::uint64 editorSerial)
{
    // Once the process exits, the statics a tick uses go one by one.
    if (ProcessExit::hasBegun())
        return nullptr;

    auto& live = getLiveEditors();
    const juce::ScopedLock sl (live.lock);
    const auto found = live.editors.find (editorSerial);

    if (found == live.editors.end())
        return nullptr;

    ++found->second->busyCount;
    return found->second;
}

void QuendrelLabsEditor::endTick (juce::uint64 editorSerial)
{
    // An editor destroyed inside its own tick has left the set: nothing of it is touched.
    auto& live = getLiveEditors();
    const juce::ScopedLock sl (live.lock);
    const auto found = live.editors.find (editorSerial);

    if (found != live.editors.end())
        --found->second->busyCount;
}

// Only compares addresses and never follows the argument, so a pointer to a deleted editor can be
// asked about. A new editor at the same address would count as live.
bool QuendrelLabsEditor::isLive (const QuendrelLabsEditor* editor)
{
    auto& live = getLiveEditors();
    const juce::ScopedLock sl (live.lock);

    for (const auto& entry : live.editors)
        if (entry.second == editor)
            return true;

    return false;
}

// An empty tip shows nothing. showOverlay disables this window, which silences the toolbar's tips
// until closeOverlay enables it again.
juce::String QuendrelLabsEditor::TooltipWindow::getTipFor (juce::Component& component)
{
    return isEnabled() ? juce::TooltipWindow::getTipFor (component) : juce::String();
}

//==============================================================================
QuendrelLabsEditor::QuendrelLabsEditor (QuendrelLabsAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit)
    , labsProcessor (processorToEdit)
    , paramController (processorToEdit.getParamController())
    , serial (takeSerial())
{
    // A host may end the process from here on, with this editor open.
    ProcessExit::watch();

    // Set first as the fallback: readVersionBookkeeping replaces it only when it has a non-empty
    // stored version.
    latestVersion = labsProcessor.getProductInfo().version;
    updateAvailable = false;
    readVersionBookkeeping();

    setOpaque (true);
    updateRequest.addListener (this);
    toolbarHeight = px (28.0f);
    readStoredScale();
    installDefaultLook();

    tooltipWindow.setLookAndFeel (&toolbarLook);
    tooltipWindow.setOpaque (false);

    setUpButton (undoButton, toolbarSymbolLook, glyph (0xf060), {});
    setUpButton (redoButton, toolbarSymbolLook, glyph (0xf061), {});
    setUpButton (helpButton, toolbarSymbolLook, glyph (0xf128), {});
    // Has to follow setUpButton, which turns click toggling off for each button it gets.
    helpButton.setClickingTogglesState (true);
    helpButton.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffa500));
    setUpButton (settingsButton, toolbarSymbolLook, glyph (0xf013), {});
    setUpButton (productPageButton, toolbarSymbolLook, glyph (0xf13e), {});
    setUpButton (stateAButton, toolbarLookAB, {}, "State A");
    setUpButton (stateBButton, toolbarLookBA, {}, "State B");
    setUpButton (copyAToBButton, toolbarLook, "A > B", "Copy A to B");
    setUpButton (copyBToAButton, toolbarLook, "A < B", "Copy B to A");

    presetBox.setLookAndFeel (&toolbarLook);
    presetBox.setEditableText (false);
    presetBox.setJustificationType (juce::Justification::centredLeft);
    fillPresetBox();
    presetBox.addListener (this);
    addAndMakeVisible (presetBox);

    setUpButton (previousPresetButton, toolbarSymbolLook, glyph (0xf0d8), {});
    setUpButton (nextPresetButton, toolbarSymbolLook, glyph (0xf0d7), {});

    // Stays in front of controls that are added after it, and so covers them until runStartUp
    // removes it.
    curtain.setAlwaysOnTop (true);
    addAndMakeVisible (curtain);

    addKeyListener (this);
    paramController.markAllForEditor();
    labsProcessor.clearRestarted();
    // The result isn't needed here. The call brings settingsGeneration up to date, so that
    // followSharedSettings reacts to later changes and not to what was read above.
    settingsGenerationChanged (settingsGeneration);

    {
        // Must come before setFrameRate below, which starts the clock: a tick whose serial isn't
        // in the set is skipped.
        auto& live = getLiveEditors();
        const juce::ScopedLock sl (live.lock);
        live.editors[serial] = this;
    }

    setOpaque (true);

    // The focused component is looked up across the whole process, so it may belong to another
    // editor.
    if (juce::Component::getCurrentlyFocusedComponent() != nullptr)
        juce::Component::unfocusAllComponents();

    juce::String fps;

    if (paramController.getSetting (Settings::refreshRateSection, Settings::refreshRateKey, fps))
    {
        // Text without a number reads as 0, which setFrameRate raises to its minimum before
        // dividing by it.
        setFrameRate (fps.getIntValue());
    }
    else
    {
        paramController.setSetting (Settings::refreshRateSection, Settings::refreshRateKey, juce::String (defaultFrameRate));
        setFrameRate (defaultFrameRate);
    }
}

// The order matters: the clock stops so that no new ticks are posted, a tick on another thread is
// waited for, and the editor leaves the set. A message still queued then finds no editor and
// merely signals. Only after that are the listeners, windows and looks taken down.
QuendrelLabsEditor::~QuendrelLabsEditor()
{
    // On the message thread the clock may be waiting for a message that can't be delivered while
    // this call blocks. It gets out through its own exit test, so clockStopWaitMs must be longer
    // than one waitStepMs.
    timerThread.stopThread (clockStopWaitMs);

    // Ticks run on the message thread. There, a tick under way is this editor's own, which is
    // destroying it (a host told of a new latency may do that): it must not be waited for, and
    // it touches nothing of the editor once it returns.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        while (busyCount > 0)
            juce::Thread::sleep (busyWaitStepMs);

    {
        auto& live = getLiveEditors();
        const juce::ScopedLock sl (live.lock);
        live.editors.erase (serial);
    }

    // An open preset menu draws with presetBox.menuLook, which goes with this editor, so the menu
    // has to close first. The call also closes popup menus of the process's other editors.
    juce::PopupMenu::dismissAllActiveMenus();

    if (updateRequest.isBusy())
        updateRequest.stop (AsyncUrl::stopWaitMs);

    updateRequest.removeListener (this);
    closeDialog();
    closeOverlay();
    closeBanner();
    removeKeyListener (this);
    // Comes after the erase above, so this editor can't be picked as the successor to its own
    // look.
    handDefaultLookOn();

    // Components don't own their looks, and JUCE asserts when a look is destroyed while a
    // component still refers to it. Each one lets go here, before the members are destroyed.
    tooltipWindow.setLookAndFeel (nullptr);
    presetBox.setLookAndFeel (nullptr);

    for (auto* button : { &undoButton, &redoButton, &copyAToBButton, &copyBToAButton, &helpButton, &settingsButton, &stateAButton, &stateBButton, &previousPresetButton, &nextPresetButton, &productPageButton })
        button->setLookAndFeel (nullptr);
}

// The look is only referred to, so it must outlive its use by the button; the destructor detaches
// it. With click toggling off, a click reaches the listener without changing the button's toggle
// state.
void QuendrelLabsEditor::setUpButton (juce::ToggleButton& button, juce::LookAndFeel& look, const juce::String& text, const juce::String& tooltip)
{
    button.setLookAndFeel (&look);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    button.setClickingTogglesState (false);
    button.addListener (this);
    addAndMakeVisible (button);
}

// Item ids are slot + 1, because a juce::ComboBox keeps id 0 for no selection. User slots follow
// the factory slots without a gap: with 10 factory and 5 user slots they are slots 10 to 14, ids
// 11 to 15. Unused user slots are listed but disabled. The lock is held throughout, so names,
// counts and selection belong to one state.
void QuendrelLabsEditor::fillPresetBox()
{
    const juce::ScopedLock sl (paramController.getLock());
    auto& manager = paramController.getManager();
    const auto factoryCount = manager.getFactoryPresetCount();
    const auto userCount = paramController.getUserSlotCount();

    for (int slot = 0; slot < factoryCount; ++slot)
        presetBox.addItem (paramController.getProgramName (slot), slot + 1);

    if (userCount > 0)
    {
        presetBox.addSeparator();

        for (int slot = factoryCount; slot < factoryCount + userCount && manager.isValidSlot (slot); ++slot)
        {
            presetBox.addItem (paramController.getProgramName (slot), slot + 1);
            presetBox.setItemEnabled (slot + 1, manager.getSlot (slot).used);
        }
    }

    presetBox.setSelectedId (manager.getCurrentPreset() + 1, juce::dontSendNotification);
}

void QuendrelLabsEditor::readStoredScale()
{
    juce::String text;

    // A missing or empty entry is written back as 1.0, and scale keeps the value it was
    // initialised with.
    if (! paramController.getSetting (Settings::uiScaleSection, Settings::uiScaleKey, text) || text.isEmpty())
    {
        paramController.setSetting (Settings::uiScaleSection, Settings::uiScaleKey, "1.0");
        return;
    }

    // Kept as read; the product editor's setUiScale settles it on one of the three steps.
    scale = juce::jlimit (1.0f, 1.5f, readScaleText (text));
}

void QuendrelLabsEditor::installDefaultLook()
{
    // The default look is one per process, so the editor opened last supplies it until it closes
    // and handDefaultLookOn passes it on.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&defaultLook);

    // JUCE caches the typefaces of fonts without one by name, not by look.
    juce::Typeface::clearTypefaceCache();
}

void QuendrelLabsEditor::handDefaultLookOn()
{
    // JUCE holds the default look weakly: deleted, it would fall back to its stock look under
    // the other editors' dialogs and alert boxes. The newest live editor's look takes over.
    auto& desktop = juce::Desktop::getInstance();

    // Another look has become the default since, for instance a newer editor's, and must stay in
    // place.
    if (&desktop.getDefaultLookAndFeel() != &defaultLook)
        return;

    QuendrelLabsEditor* next = nullptr;

    {
        auto& live = getLiveEditors();
        const juce::ScopedLock sl (live.lock);

        // The map is ordered by serial and serials only grow, so its last entry is the newest
        // editor. With no editor left, the null pointer passed below returns JUCE to its stock
        // look.
        if (! live.editors.empty())
            next = live.editors.rbegin()->second;
    }

    desktop.setDefaultLookAndFeel (next != nullptr ? &next->defaultLook : nullptr);
    juce::Typeface::clearTypefaceCache();
}

// Rounds to the nearest pixel, with halves going up: 3.0 at scale 1.25 is 3.75 and gives 4, and at
// 1.5 it is 4.5 and gives 5.
int QuendrelLabsEditor::px (float nominal) const noexcept
{
    return (int) std::floor (nominal * scale + 0.5f);
}

//==============================================================================
void QuendrelLabsEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff000000));
}

// Works inwards from both edges: product page, settings and help from the right, undo and redo
// from the left. The preset box takes its width from the room between them, and the arrows and A/B
// buttons are then placed one after another from its right edge, so the order of these lines
// matters.
void QuendrelLabsEditor::resized()
{
    const auto width = getWidth(), height = getHeight();
    const auto d = px (3.0f), bh = px (22.0f), hh = px (11.0f), bw = px (24.0f), aw = px (36.0f), g = px (1.0f), u = px (14.0f);

    curtain.setBounds (0, 0, width, height);

    productPageButton.setBounds (width - toolbarRightInset - g - bw - d, d, bw, bh);
    settingsButton.setBounds (productPageButton.getX() - g - bw, d, bw, bh);
    helpButton.setBounds (settingsButton.getX() - g - bw, d, bw, bh);

    undoButton.setBounds (d + toolbarLeftInset, d, bw, bh);
    redoButton.setBounds (undoButton.getRight() + g, d, bw, bh);

    const auto preferred = presetBoxWidth == -1 ? px (214.0f) : presetBoxWidth;
    // The room left for the preset box after the arrows, two A/B buttons and the gaps. At scale 1
    // with both insets 0 and a width of 400 it is 129, so the box gets 129 instead of the
    // preferred 214; at 600 it is 329 and the box gets 214. A very narrow editor makes it
    // negative, which the jmax below turns into 0.
    const auto available = helpButton.getX() + helpButton.getWidth() + g - redoButton.getX() - redoButton.getWidth() - 5 * u - 2 * aw - bw;

    if (presetBox.getScale() != scale)
        presetBox.setScale (scale);

    presetBox.setBounds (redoButton.getRight() + u, d, juce::jmax (0, juce::jmin (preferred, available)), bh);

    previousPresetButton.setBounds (presetBox.getRight() + g, d, bw, hh);
    nextPresetButton.setBounds (previousPresetButton.getX(), previousPresetButton.getBottom(), bw, hh);

    for (auto* button : { &stateAButton, &stateBButton })
        button->setBounds (previousPresetButton.getRight() + u, d, aw, bh);

    for (auto* button : { &copyAToBButton, &copyBToAButton })
        button->setBounds (stateAButton.getRight() + g, d, aw, bh);

    if (overlay != nullptr)
    {
        overlay->setBounds (0, 0, width, height);
        overlay->repaint();
    }

    if (banner != nullptr)
        banner->setBounds (0, 0, width, toolbarHeight);
}

// Lets a host ask which parameter lies under a component. A ParamManagerComponent answers for
// itself; anything else is searched for in extraControls, where an entry counts only while its
// component is showing. A component found in neither gives -1.
int QuendrelLabsEditor::getControlParameterIndex (juce::Component& component)
{
    if (auto* bound = dynamic_cast<ParamManagerComponent*> (&component))
        return bound->getParameterIndex();

    return findControlParameterIndex (component);
}

int QuendrelLabsEditor::findControlParameterIndex (juce::Component& component) const
{
    for (const auto& [control, index] : extraControls)
        if (control == &component && component.isShowing())
            return index;

    return -1;
}

//==============================================================================
void QuendrelLabsEditor::setUiScale (float newScale)
{
    settleUiScale (newScale);
    repaint();
}

// Comparing floats exactly works here because 1.25 and 1.5 have exact binary forms and the setting
// is written with two decimals, so "1.25" reads back as the same value. Anything between the
// steps, such as 1.3, becomes 1.0.
void QuendrelLabsEditor::settleUiScale (float newScale)
{
    if (newScale == 1.25f)
        scale = 1.25f;
    else if (newScale == 1.5f)
        scale = 1.5f;
    else
        scale = 1.0f;

    // The toolbar height and the controls' scale are set before setBounds, since a change of size
    // calls resized at once and that already lays out with them.
    toolbarHeight = px (28.0f);
    applyScaleToControls();
    // The product area and the toolbar are rounded separately and then added: a base of 600 by 400
    // at 1.25 gives 750 by 500 + 35.
    setBounds (getX(), getY(), px ((float) baseWidth), px ((float) baseHeight) + toolbarHeight);

    // Every editor of the process follows this at its next tick.
    paramController.setSetting (Settings::uiScaleSection, Settings::uiScaleKey, juce::String (scale, 2));

    if (overlay != nullptr)
        overlay->setScale (scale);

    if (banner != nullptr)
        banner->setScale (scale);

    if (dialog != nullptr)
    {
        dialog->setScale (scale);

        if (dialogPage != nullptr)
            dialogPage->setScale (scale);
    }
}

void QuendrelLabsEditor::applyScaleToControls()
{
    for (auto* look : std::initializer_list<juce::ScalableLookAndFeel*> { &toolbarLook, &toolbarLookAB, &toolbarLookBA, &toolbarSymbolLook, &defaultLook, &contextMenuLook })
        look->scale = scale;

    for (auto* slider : controls)
    {
        // A slider already at this scale is left alone, so repeated calls with the same scale cost
        // no new layout.
        if (slider->scale == scale)
            continue;

        slider->scale = scale;

        if (auto& ruler = slider->getRuler(); ruler.scale != scale)
        {
            ruler.scale = scale;
            ruler.resized();
        }

        slider->resized();
    }
}

// JUCE counts drag sensitivity in pixels for the full range, so a smaller number moves faster. A
// sensitivity of 0 gives 950 pixels and a velocity factor of 0.6, 100 gives 550 and 1.35, and 200
// gives 150 and 2.1. Velocity mode needs sliderMode 0 and an incrementMode other than 1. The false
// argument means that holding the modifier keys doesn't swap between the two drag modes.
void QuendrelLabsEditor::setSliderMouseMode (int sliderMode, int sensitivity, int incrementMode)
{
    const auto amount = (float) sensitivity / 200.0f;

    for (auto* slider : controls)
    {
        slider->setVelocityBasedMode (sliderMode == 0 && incrementMode != 1);
        slider->setMouseDragSensitivity (150 + (int) ((1.0f - amount) * 800.0f));
        slider->setVelocityModeParameters (0.6f + 1.5f * amount, 1, 0.02, false, (juce::ModifierKeys::Flags) (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier));
        slider->invertButtons = incrementMode == 1;
    }
}

void QuendrelLabsEditor::makeTextBoxesReadOnly()
{
    // setTextBoxStyle sets everything at once, so the present position and size are passed back to
    // change nothing but the read-only flag.
    for (auto* slider : controls)
        slider->setTextBoxStyle (slider->getTextBoxPosition(), true, slider->getTextBoxWidth(), slider->getTextBoxHeight());
}

void QuendrelLabsEditor::registerHelpRegions (DynamicHelpOverlay& help)
{
    // timerTick calls this on each tick while the help is open, so the old regions must go before
    // the current bounds are added. The A buttons stand for the B buttons too, as each pair shares
    // its place.
    help.clearRegions();
    help.addRegion (unite (undoButton.getBounds(), redoButton.getBounds()), "undoRedo", HelpRegion::below);
    help.addRegion (unite (unite (previousPresetButton.getBounds(), nextPresetButton.getBounds()), presetBox.getBounds()), "presetManagement", HelpRegion::below);
    help.addRegion (unite (stateAButton.getBounds(), copyAToBButton.getBounds()), "abStates", HelpRegion::below);
    help.addRegion (settingsButton.getBounds(), "settings", HelpRegion::below);
    help.addRegion (productPageButton.getBounds(), "vmEdition", HelpRegion::below);
    help.addRegion (helpButton.getBounds(), "help", HelpRegion::below);
}

//==============================================================================
void QuendrelLabsEditor::showOverlay (std::unique_ptr<AbstractOverlay> newOverlay)
{
    // At most one overlay exists. The old one goes even when newOverlay is null, so passing null
    // simply closes it.
    closeOverlay();

    if (newOverlay == nullptr)
        return;

    overlay = std::move (newOverlay);
    overlay->addChangeListener (this);
    overlay->addActionListener (this);
    overlay->setScale (scale);
    overlay->setBounds (getLocalBounds());
    addAndMakeVisible (*overlay);
    tooltipWindow.setEnabled (false);
}

void QuendrelLabsEditor::closeOverlay()
{
    if (overlay == nullptr)
        return;

    removeChildComponent (overlay.get());
    overlay.reset();
    tooltipWindow.setEnabled (true);
}

void QuendrelLabsEditor::showDialog (std::unique_ptr<WindowOverlay> page)
{
    closeDialog();

    if (page == nullptr)
        return;

    // A plain pointer kept for later scale changes, taken before ownership moves into the dialog.
    // closeDialog clears it before the dialog and its page go.
    dialogPage = page.get();
    page->addChangeListener (this);
    page->addActionListener (this);

    // Read into a local first, because the page pointer is empty once it has been moved into the
    // dialog.
    const auto title = page->getTitle();
    dialog = std::make_unique<QVNDialog> (title, std::move (page), scale);

    // Its own editor's look and scale, whichever editor's look is the desktop's default.
    dialog->setLookAndFeel (&defaultLook);
    dialog->centreAroundComponent (this, dialog->getWidth(), dialog->getHeight());
    dialog->addListener (this);

    // The dialog holds the editor modal: a click on the editor must not let the window
    // manager raise the host's window over it.
    WindowStacking::keepAbove (*dialog, *this);
}

void QuendrelLabsEditor::closeDialog()
{
    dialogPage = nullptr;

    if (dialog != nullptr)
    {
        dialog->setLookAndFeel (nullptr);
        dialog.reset();
    }
}

void QuendrelLabsEditor::showBanner (juce::Colour colour, const juce::String& text, const juce::String& actionString, int timeoutMs, bool closesOnRestart)
{
    auto newBanner = std::make_unique<InfoBanner> (colour, text, actionString, timeoutMs);
    newBanner->setBounds (0, 0, getWidth(), toolbarHeight);
    closeBanner();

    banner = std::move (newBanner);
    banner->addChangeListener (this);
    banner->addActionListener (this);
    // Written for each banner, so that a flag left by an earlier one can't let a playback restart
    // close this one.
    bannerClosesOnRestart = closesOnRestart;
    banner->setScale (scale);
    banner->resized();
    addAndMakeVisible (*banner);
}

void QuendrelLabsEditor::closeBanner()
{
    if (banner == nullptr)
        return;

    removeChildComponent (banner.get());
    banner->setLookAndFeel (nullptr);
    banner.reset();
}

void QuendrelLabsEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != nullptr && source == banner.get())
        closeBanner();
    else if (source != nullptr && source == overlay.get())
        closeOverlay();

    closeDialog();
}

void QuendrelLabsEditor::dialogClosed (QVNDialog* closed)
{
    // A call from a dialog that has been replaced in the meantime doesn't match and leaves its
    // successor open.
    if (closed == dialog.get())
        closeDialog();
}

//==============================================================================
void QuendrelLabsEditor::setFrameRate (int fps)
{
    // Compared unsigned, so that a negative rate counts as above the maximum.
    const auto rate = (unsigned int) fps;

    // For example -1 becomes 4294967295 and ends at maximumFrameRate, while 0 ends at
    // minimumFrameRate. The minimum must be at least 1, because the period below divides by the
    // result.
    if (rate < (unsigned int) minimumFrameRate)
        fps = minimumFrameRate;
    else if (rate > (unsigned int) maximumFrameRate)
        fps = maximumFrameRate;

    frameRate = fps;
    // The clock is stopped before its serial and period are written, since run reads both on its
    // own thread. The period is a whole number of milliseconds, rounded down: 60 frames give 16 ms
    // and 30 give 33 ms.
    timerThread.stopThread (clockStopWaitMs);
    timerThread.ownerSerial = serial;
    timerThread.periodMs = 1000 / fps;
    timerThread.startThread();
}

//==============================================================================
void QuendrelLabsEditor::timerTick()
{
    // Turns null when the editor is deleted. Steps below can reach the host or other listeners,
    // which may close this editor within the call. The tests after them must stay, because
    // touching a member of a deleted editor would be undefined behaviour.
    const juce::Component::SafePointer<QuendrelLabsEditor> alive (this);

    runStartUp();
    followSharedSettings();
    dispatchPendingParameterChanges();

    if (alive == nullptr)
        return;

    labsProcessor.getGlobalSettings().poll();
    applySliderSettings();
    refreshHeader();
    updateControlStates();

    if (alive == nullptr)
        return;

    closeBannerOnRestart();
    showLatencyChange();

    if (alive == nullptr)
        return;

    tellUnsavedSettings();
    offerUpdate();

    // The hover help follows the layout while it is open.
    if (auto* help = dynamic_cast<DynamicHelpOverlay*> (overlay.get()))
        registerHelpRegions (*help);

    refreshChangedDefaults();
    labsProcessor.sendRequests();
}

void QuendrelLabsEditor::runStartUp()
{
    // The count stops at tickCountLimit. That limit must lie above updateCheckTick, or the
    // equality test at the end would hold on each later tick and start a check every time.
    if (tickCount < tickCountLimit)
        ++tickCount;

    if (tickCount == 3)
        curtain.setAlpha (0.5f);
    else if (tickCount == 4)
        removeChildComponent (&curtain);

    if (tickCount == updateCheckTick
        && labsProcessor.getGlobalSettings().getParameter (GlobalParamList::checkForUpdate).getValueAsInt() == 1)
        checkForUpdate();
}

void QuendrelLabsEditor::followSharedSettings()
{
    // The file is looked at once a second for what another process wrote; the generation
    // tells of what any instance of this process wrote or reloaded.
    const auto now = juce::Time::currentTimeMillis();

    // The first condition covers a system clock that was set back: otherwise no reload would
    // happen until the clock had passed the old time again.
    if (now < lastSettingsReloadMs || now - lastSettingsReloadMs >= settingsReloadIntervalMs)
    {
        lastSettingsReloadMs = now;
        paramController.reloadSettingsIfChanged();
    }

    // Returning here matters, because setUiScale below sets the bounds, repaints and writes the
    // setting, which would otherwise happen on each tick.
    if (! settingsGenerationChanged (settingsGeneration))
        return;

    juce::String text;
    auto storedScale = 1.0f;

    if (paramController.getSetting (Settings::uiScaleSection, Settings::uiScaleKey, text))
        storedScale = juce::jlimit (1.0f, 2.0f, readScaleText (text));

    setUiScale (storedScale);
}

void QuendrelLabsEditor::dispatchPendingParameterChanges()
{
    // The scan only looks at the flags and stops at the first one set, so an idle tick doesn't
    // compete for the callback lock at all.
    bool pending = false;

    for (int index = 0; index < paramController.getNumParameters() && ! pending; ++index)
        pending = paramController.getParameter (index).hasChangeFlags (Parameter::changeDispatch);

    if (! pending)
        return;

    // Only tried: the audio thread holds it for a whole block, and it dispatches these itself.
    auto& callbackLock = labsProcessor.getCallbackLock();

    // Nothing is lost when the lock is taken: the flags haven't been cleared here, so the next
    // tick or the audio thread picks the changes up.
    if (callbackLock.tryEnter())
    {
        labsProcessor.dispatchParameterChanges();
        callbackLock.exit();
    }
}

void QuendrelLabsEditor::applySliderSettings()
{
    auto& globals = labsProcessor.getGlobalSettings();
    auto& sliderMode = globals.getParameter (GlobalParamList::sliderMode);
    auto& sensitivity = globals.getParameter (GlobalParamList::mouseSensitivity);

    // The second test is skipped when the first one succeeds. If both parameters changed, the
    // sensitivity's flag survives and the next tick applies the same settings once more.
    const auto changed = sliderMode.testAndClearChangeFlags (Parameter::changeEditor)
                         || sensitivity.testAndClearChangeFlags (Parameter::changeEditor);

    if (! changed && ! sliderSettingsDirty)
        return;

    // Stays empty when the setting is missing and then reads as 0, which leaves the choice of
    // velocity mode to sliderMode alone.
    juce::String incrementMode;
    paramController.getSetting (Settings::sliderIncrementSection, Settings::sliderIncrementKey, incrementMode);
    setSliderMouseMode (sliderMode.getValueAsInt(), sensitivity.getValueAsInt(), incrementMode.getIntValue());
    sliderSettingsDirty = false;
}

void QuendrelLabsEditor::refreshHeader()
{
    refreshToolbar();
    refreshHistoryTooltips();
    refreshPresetNames();
    refreshPresetSelection();
}

// Collects everything under the parameter lock and touches the components only after releasing it.
// All buttons therefore show the same moment, and no component code runs while other threads wait
// for the lock.
void QuendrelLabsEditor::refreshToolbar()
{
    struct State
    {
        bool canUndo, canRedo, copyEnabled, toggleEnabled, bActive;
        bool presetModified, currentIsUser, currentUsed, hasUserSlots, defaultStored, hasPrevious, hasNext;
    };

    State state {};

    {
        const juce::ScopedLock sl (paramController.getLock());
        auto& history = paramController.getHistory();
        auto& manager = paramController.getManager();
        const auto current = manager.getCurrentPreset();

        state.canUndo = history.isEnabled() && history.canUndo();
        state.canRedo = history.isEnabled() && history.canRedo();
        // Copying is on while A and B differ, and also while they are linked; switching between
        // them is off while they are linked.
        state.copyEnabled = ! paramController.isABEqual() || manager.isLinked();
        state.toggleEnabled = ! manager.isLinked();
        state.bActive = manager.isBActive();
        state.presetModified = paramController.isPresetModified();
        // Slots are numbered with the factory presets first: with 10 of them, slot 9 is the last
        // factory slot and slot 10 the first user slot.
        state.currentIsUser = current >= manager.getFactoryPresetCount();
        state.currentUsed = manager.isValidSlot (current) && manager.getSlot (current).used;
        state.hasUserSlots = paramController.getUserSlotCount() > 0;
        state.defaultStored = manager.isValidSlot (0) && manager.getSlot (0).used;
        state.hasPrevious = manager.previousSelectablePreset() != -1;
        state.hasNext = manager.nextSelectablePreset() != -1;
    }

    // JUCE ignores setEnabled and setVisible when the value is unchanged, so calling them on each
    // tick causes no repaints.
    undoButton.setEnabled (state.canUndo);
    redoButton.setEnabled (state.canRedo);
    copyAToBButton.setEnabled (state.copyEnabled);
    copyBToAButton.setEnabled (state.copyEnabled);
    stateAButton.setEnabled (state.toggleEnabled);
    stateBButton.setEnabled (state.toggleEnabled);

    // One of each pair shows, in the place the two share.
    stateAButton.setVisible (! state.bActive);
    copyAToBButton.setVisible (! state.bActive);
    stateBButton.setVisible (state.bActive);
    copyBToAButton.setVisible (state.bActive);

    presetBox.resetEnabled = state.presetModified;
    presetBox.currentIsUser = state.currentIsUser;
    presetBox.deleteEnabled = state.currentIsUser && state.currentUsed;
    presetBox.hasUserSlots = state.hasUserSlots;
    presetBox.revertDefaultEnabled = state.defaultStored;

    previousPresetButton.setEnabled (state.hasPrevious);
    nextPresetButton.setEnabled (state.hasNext);
}

void QuendrelLabsEditor::refreshHistoryTooltips()
{
    // The descriptions are fetched only after the history has changed, unlike the enabled states,
    // which refreshToolbar reads on each tick.
    if (! paramController.takeHistoryChanged())
        return;

    bool canUndo = false, canRedo = false;

    {
        const juce::ScopedLock sl (paramController.getLock());
        auto& history = paramController.getHistory();
        canUndo = history.isEnabled() && history.canUndo();
        canRedo = history.isEnabled() && history.canRedo();
    }

    undoButton.setTooltip (canUndo ? paramController.getUndoDescription() : juce::String());
    redoButton.setTooltip (canRedo ? paramController.getRedoDescription() : juce::String());
}

void QuendrelLabsEditor::refreshPresetNames()
{
    const juce::ScopedLock sl (paramController.getLock());
    auto& manager = paramController.getManager();

    if (! manager.takePresetNamesChanged())
        return;

    for (int slot = 0; slot < manager.getNumPresets(); ++slot)
    {
        // A slot that fillPresetBox didn't list has no item to rename.
        if (presetBox.indexOfItemId (slot + 1) < 0)
            continue;

        presetBox.changeItemText (slot + 1, paramController.getProgramName (slot));
        presetBox.setItemEnabled (slot + 1, slot < manager.getFactoryPresetCount() || manager.getSlot (slot).used);
    }

    // changeItemText alters the list but not the text the box is showing, so a renamed current
    // preset needs this line. Without a notification the listener doesn't take it for a user's
    // choice.
    presetBox.setText (paramController.getCurrentPresetName(), juce::dontSendNotification);
}

void QuendrelLabsEditor::refreshPresetSelection()
{
    // -1 stands for no change, which lets the selection be set after the lock has been released.
    auto current = -1;

    {
        const juce::ScopedLock sl (paramController.getLock());
        auto& manager = paramController.getManager();

        if (manager.takePresetChanged())
            current = manager.getCurrentPreset();
    }

    if (current >= 0)
        presetBox.setSelectedId (current + 1, juce::dontSendNotification);
}

void QuendrelLabsEditor::closeBannerOnRestart()
{
    // takeRestarted stands first so that it is called on each tick, whatever the banner's flag
    // says. A restart from before a banner appeared is then not kept and held against it.
    if (labsProcessor.takeRestarted() && bannerClosesOnRestart)
        closeBanner();
}

void QuendrelLabsEditor::showLatencyChange()
{
    if (! labsProcessor.takePendingLatencyChange (true))
        return;

    const auto requested = labsProcessor.getRequestedLatency();

    // The host already has this latency, for instance after a change that was undone before this
    // tick. Nothing needs telling, and a banner still showing is closed.
    if (requested == labsProcessor.getLatencySamples())
    {
        closeBanner();
        return;
    }

    const auto text = "The plugin latency has been changed to " + juce::String (requested) + " samples.";
    const auto format = labsProcessor.wrapperType;

    if (format != juce::AudioProcessor::wrapperType_VST && format != juce::AudioProcessor::wrapperType_VST3)
    {
        // These hosts take a new latency only when playback is prepared again.
        showBanner (latencyBannerColour(), text + " Please restart playback to refresh DAW latency compensation.", {}, latencyBannerRestartMs, true);
        return;
    }

    // Shown before setLatencySamples, because that call informs the host, which may close this
    // editter before it returns. After it, members may be used only once alive has been tested.
    showBanner (latencyBannerColour(), text, {}, latencyBannerVstMs, false);

    const juce::Component::SafePointer<QuendrelLabsEditor> alive (this);
    labsProcessor.setLatencySamples (requested);

    if (alive != nullptr)
        labsProcessor.flushAndUpdateHostDisplay();
}

void QuendrelLabsEditor::tellUnsavedSettings()
{
    // Waits for a free place, so that it hides no other news; told by one editor of the process.
    juce::String text;

    // The banner test must come first: it keeps takeUntoldFailure from being called, and its text
    // from being used up, while another banner is in the way.
    if (banner == nullptr && SettingsSaveStatus::takeUntoldFailure (text))
        showBanner (juce::Colour (failureBannerColour), text, {}, 0, false);
}

void QuendrelLabsEditor::offerUpdate()
{
    // Advances on each tick whatever the tests below decide, so they can pass at most once in
    // popupCycleTicks ticks. popupTestTick must be smaller than that number or no banner would
    // ever show.
    popupCounter = (popupCounter + 1) % popupCycleTicks;

    if (! updateAvailable || banner != nullptr || overlay != nullptr || popupCounter != popupTestTick)
        return;

    if (labsProcessor.getGlobalSettings().getParameter (GlobalParamList::showUpdateNotifications).getValueAsInt() != 1)
        return;

    // Shared by every editor of the product: one banner a day over all of them.
    juce::String lastText;
    paramController.getSetting (Settings::lastCheckSection, Settings::lastPopupKey, lastText);
    const auto now = juce::Time::currentTimeMillis();

    // An entry that was never written reads as 0, which is far older than the interval, so the
    // first offer isn't held back.
    if (lastText.getLargeIntValue() >= now - updateBannerIntervalMs)
        return;

    // Stored before the banner is shown, so that other editors find the new time when they reach
    // their own test.
    paramController.setSetting (Settings::lastCheckSection, Settings::lastPopupKey, juce::String (now));
    showBanner (juce::Colour (updateBannerColour), "Version " + latestVersion + " now available! Click here to open the product page.", updateBannerAction, 0, false);
    // One offer per finding: this editor stays quiet until compareWithLatestVersion finds a newer
    // version again.
    updateAvailable = false;
}

void QuendrelLabsEditor::refreshChangedDefaults()
{
    for (auto* slider : controls)
        if (auto* parameter = slider->getBoundParameter(); parameter != nullptr && parameter->testAndClearChangeFlags (Parameter::changeDefault))
            slider->refreshFromParameter();
}

//==============================================================================
juce::String QuendrelLabsEditor::getUpdateServiceAddress()
{
    juce::String address;

    // A missing entry is filled with the default and so appears in the settings. An entry that
    // exists is returned as it stands, even when it is empty.
    if (! paramController.getSetting (Settings::updateServiceSection, Settings::updateServiceKey, address))
    {
        address = UpdateCheck::defaultServiceAddress;
        paramController.setSetting (Settings::updateServiceSection, Settings::updateServiceKey, address);
    }

    return address;
}

void QuendrelLabsEditor::checkForUpdate()
{
    const auto url = UpdateCheck::makeRequestUrl (getUpdateServiceAddress(), labsProcessor.getProductInfo().name);

    // No request starts in this case, so neither textReceived nor requestFailed would ever be
    // called; the status has to be reported here.
    if (url.isEmpty())
    {
        updateStatusChanged (UpdateCheck::unusableAddressText);
        return;
    }

    updateRequest.startTextRequest (url);
}

void QuendrelLabsEditor::textReceived (AsyncUrl* source, const juce::String& reply)
{
    if (source != &updateRequest)
        return;

    const auto version = reply.trim();

    // This answer and an unreadable one only withdraw the offer. The version stored by an earlier
    // check stays as it was.
    if (version.startsWith ("Unknown"))
    {
        updateAvailable = false;
        updateStatusChanged ({}); // a page that shows "Searching..." goes back to what is stored
        return;
    }

    if (! UpdateCheck::isVersionText (version))
    {
        updateAvailable = false;
        updateStatusChanged (UpdateCheck::unreadableAnswerText);
        return;
    }

    // Must be stored before compareWithLatestVersion, which takes no argument and reads the
    // version back from the settings.
    paramController.setSetting (Settings::lastCheckSection, Settings::versionKey, version);
    paramController.setSetting (Settings::lastCheckSection, Settings::timeKey, juce::String (juce::Time::currentTimeMillis()));
    compareWithLatestVersion();
    updateStatusChanged ({});
}

void QuendrelLabsEditor::requestFailed (AsyncUrl* source, const juce::String&)
{
    // updateAvailable keeps its value, because a failed request says nothing about versions.
    if (source == &updateRequest)
        updateStatusChanged (UpdateCheck::describeFailure (updateRequest.getFailure(), updateRequest.getStatusCode()));
}

// The entry is tested on reading as well as before writing, since another process can change the
// settings file. Text that is no version counts as nothing stored and gives an empty string.
juce::String QuendrelLabsEditor::getStoredLatestVersion()
{
    juce::String stored;
    paramController.getSetting (Settings::lastCheckSection, Settings::versionKey, stored);
    stored = stored.trim();
    return UpdateCheck::isVersionText (stored) ? stored : juce::String();
}

void QuendrelLabsEditor::compareWithLatestVersion()
{
    const auto& builtIn = labsProcessor.getProductInfo().version;
    const auto latest = getStoredLatestVersion();
    const auto order = UpdateCheck::compareVersions (latest, builtIn);

    // When both compare as equal the product's own text is used. With 1.4.0 built in and 1.5.0
    // stored the order is positive, so 1.5.0 becomes latestVersion and is offered; an older stored
    // version is never offered.
    latestVersion = order == 0 ? builtIn : latest;
    updateAvailable = order > 0;
}

// Only settles which version text to show. updateAvailable isn't touched, so even a newer version
// already stored is not offered until a check has been answered.
void QuendrelLabsEditor::readVersionBookkeeping()
{
    const auto& builtIn = labsProcessor.getProductInfo().version;
    auto stored = getStoredLatestVersion();
    juce::String lastRun;
    paramController.getSetting (Settings::currentVersionSection, Settings::versionKey, lastRun);

    // A first run, or another version installed: what the service said before is forgotten.
    if (lastRun != builtIn)
    {
        paramController.setSetting (Settings::currentVersionSection, Settings::versionKey, builtIn);
        paramController.setSetting (Settings::lastCheckSection, Settings::versionKey, builtIn);
        stored = builtIn;
    }

    // Empty when the stored text was unusable and the version hasn't changed since the last run;
    // the constructor's built-in version then stays.
    if (stored.isNotEmpty())
        latestVersion = stored;
}
