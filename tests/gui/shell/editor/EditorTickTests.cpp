/*
 * Checks what a clock tick does by stopping the editor's own timer thread and calling timerTick()
 * from the test. A test changes something the tick looks at, such as a stored setting, a parameter
 * flag, a settings file or a latency request, then ticks and reads the result off the editor, its
 * sliders or the processor. OtherInstance adds a second editor for what two instances share, and
 * RegisteredSlider puts a bound slider among the editor's controls. Both are locals of a test, so
 * they go before the fixture takes down its own editor and processor.
 */
#include "EditorHarness.h"

#include "common/FailingWrites.h"

#include "framework/settings/SettingsStore.h"

namespace
{
using Settings = QuendrelLabsEditor::Settings;

/** A second processor and editor of the same process: they share the settings store. */
struct OtherInstance
{
    OtherInstance()
        : processor (std::make_unique<TestProcessor>())
        , editor (std::make_unique<TestEditor> (*processor))
    {
        // With its clock stopped, this editor moves on when a test calls its timerTick(), so the
        // test decides which of the two editors looks at the shared store first.
        editor->stopClock();
    }

    // The editor was built on the processor, so it has to go before it.
    ~OtherInstance()
    {
        editor.reset();
        processor.reset();
    }

    // Declared ahead of the editor because members are initialised in this order and the editor's
    // initialiser dereferences the processor.
    std::unique_ptr<TestProcessor> processor;
    std::unique_ptr<TestEditor> editor;
};

/** A slider registered with the editor, as a product editor registers its own. */
struct RegisteredSlider
{
    // Keeps a reference to the editor and puts a pointer to its own slider member into the
    // editor's controls, so the object must not outlive the editor.
    RegisteredSlider (TestEditor& editorToJoin, ParamController& controller, int index)
        : editor (editorToJoin)
    {
        slider.bindToParameter (controller, index);
        editor.addAndMakeVisible (slider);
        editor.controls.add (&slider);
    }

    // Takes the slider out of the controls and the component tree while it is still alive; a later
    // tick would otherwise reach a destroyed slider through the pointer in controls.
    ~RegisteredSlider()
    {
        editor.controls.removeFirstMatchingValue (&slider);
        editor.removeChildComponent (&slider);
    }

    TestEditor& editor;
    BetterSlider slider;
};
} // namespace

// The other instance writes a scale text to the store and a tick here picks it up. "1,25" with a
// comma reads as 1.25, while 3.0 and 1.4 both settle on 1.0. These two come right after the scales
// 1.25 and 1.5, so a result of 1.0 cannot be a value merely left in place.
TEST_F (EditorTest, FollowsAnotherInstancesScale)
{
    auto& e = openStill();
    OtherInstance other;
    tick();

    struct Case
    {
        const char* written;
        float scale;
    };

    // What another instance writes, and the scale this editor settles on at its next tick.
    for (const auto& c : { Case { "1.50", 1.5f }, Case { "1,25", 1.25f }, Case { "3.0", 1.0f }, Case { "1.5", 1.5f }, Case { "1.4", 1.0f } })
    {
        SCOPED_TRACE (c.written);
        other.processor->getParamController().setSetting (Settings::uiScaleSection, Settings::uiScaleKey, c.written);
        tick();
        EXPECT_EQ (e.getUiScale(), c.scale);
        // The scaled body is rounded to the nearest whole pixel before the toolbar is added: at
        // 1.25 it is floor (200 * 1.25 + 0.5) = 250.
        EXPECT_EQ (e.getHeight(), (int) std::floor (TestEditor::bodyHeight * c.scale + 0.5f) + e.getToolbarHeight());
    }

    // One editor's choice reaches the other through the store.
    e.performAction (21);
    // Action 21 has set the first editor to 1.25; the second one learns of it at a tick of its
    // own.
    other.editor->timerTick();
    EXPECT_EQ (other.editor->getUiScale(), 1.25f);
}

TEST_F (EditorTest, PendingChangesWaitForAFreeCallbackLock)
{
    auto& e = openStill();
    tick();
    // Drops whatever the first tick delivered, so that the exact comparisons below see the change
    // to width alone.
    processor->changed.clear();
    processor->getParamController().markChanged (TestProcessor::width);

    {
        // The audio thread inside a block: the tick only tries the lock and goes on.
        const LockHeldElsewhere audioThread (processor->getCallbackLock());
        tick();
        EXPECT_TRUE (processor->changed.empty());
        // The dispatch flag stays up while the lock cannot be had. That is what lets a later tick
        // deliver the change instead of losing it.
        EXPECT_TRUE (processor->getParamController().getParameter (TestProcessor::width).hasChangeFlags (Parameter::changeDispatch));
    }

    // The lock was let go at the end of the scope above. The change now arrives exactly once, and
    // on the thread that ticks, as the two lists of one element show.
    tick();
    EXPECT_EQ (processor->changed, std::vector<int> { TestProcessor::width });
    EXPECT_EQ (processor->changedOnThreads, std::vector<std::thread::id> { std::this_thread::get_id() });
    EXPECT_EQ (e.getTickCount() > 0, true);
}

TEST_F (EditorTest, SettingsFilesAreLookedAtOnceASecond)
{
    auto& e = openStill();
    RegisteredSlider registered (e, processor->getParamController(), TestProcessor::width);
    tick();

    auto& globals = processor->getGlobalSettings();
    const auto firstPoll = globals.getLastPollTimeMs();
    const auto started = juce::Time::currentTimeMillis();
    // The look at the files belongs to the recent past: it may lie a little before the clock
    // reading above, but not more than a second.
    EXPECT_GE (firstPoll, started - 1000);
    EXPECT_TRUE (registered.slider.getVelocityBasedMode());

    // Another process writes both files: linear dragging, and scale 1.5.
    GlobalParamList written;
    // A separate list, saved straight to the default file, leaves the open processor's settings in
    // memory alone. They can then change only by being read back from disk.
    written.createSettings();
    written.getParameter (GlobalParamList::sliderMode).setValue (1.0, true);
    ASSERT_TRUE (written.save (GlobalParamList::defaultFileName));

    const auto settingsFile = home.getMakerFolder().getChildFile (processor->getProductInfo().settingsFileName);
    auto text = settingsFile.loadFileAsString();
    // replace() returns the text unchanged when nothing matches, so without this check a scale
    // written in another form would leave the file as it was and the failure would show up far
    // from its cause.
    ASSERT_TRUE (text.contains ("scale=\"1.00\""));
    ASSERT_TRUE (settingsFile.replaceWithText (text.replace ("scale=\"1.00\"", "scale=\"1.50\"")));

    tick();

    // Within the second of the last look nothing is read again.
    if (juce::Time::currentTimeMillis() - started < 900)
    {
        // A slow machine may have used up the second before this point, and a new look would then
        // be in order. The 900 ms limit leaves these checks out in that case rather than letting
        // them fail.
        EXPECT_EQ (globals.getLastPollTimeMs(), firstPoll);
        EXPECT_EQ (globals.getParameter (GlobalParamList::sliderMode).getValueAsInt(), 0);
        EXPECT_EQ (e.getUiScale(), 1.0f);
    }

    // 1100 ms is longer than the one second between looks, so the next tick is due to read both
    // files.
    juce::Thread::sleep (1100);
    tick();

    EXPECT_GT (globals.getLastPollTimeMs(), firstPoll);
    EXPECT_EQ (globals.getParameter (GlobalParamList::sliderMode).getValueAsInt(), 1);
    EXPECT_FALSE (registered.slider.getVelocityBasedMode()) << "the reloaded setting reaches the sliders";
    EXPECT_EQ (e.getUiScale(), 1.5f);
}

TEST_F (EditorTest, SliderMouseSettings)
{
    auto& e = openStill();
    RegisteredSlider registered (e, processor->getParamController(), TestProcessor::width);
    auto& slider = registered.slider;

    struct Case
    {
        int sliderMode, sensitivity, incrementMode;
        bool velocity;
        int dragPixels;
        double velocitySensitivity;
        bool inverted;
    };

    // The drag distance follows 950 - 4 * sensitivity: 1 gives 946 and 150 gives 350. The velocity
    // sensitivity follows 0.6 + 0.0075 * sensitivity: 1 gives 0.6075 and 150 gives 1.725. Velocity
    // mode needs both sliderMode and incrementMode at 0; an incrementMode of 1 switches it off and
    // inverts the buttons, whatever the sliderMode.
    const Case cases[] = {
        { 0, 100, 0, true, 550, 1.35, false },
        { 1, 100, 0, false, 550, 1.35, false },
        { 0, 0, 0, true, 950, 0.6, false },
        { 0, 1, 0, true, 946, 0.6075, false },
        { 0, 200, 0, true, 150, 2.1, false },
        { 0, 100, 1, false, 550, 1.35, true },
        { 1, 150, 1, false, 350, 1.725, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sliderMode) + " " + juce::String (c.sensitivity) + " " + juce::String (c.incrementMode));
        e.setSliderMouseMode (c.sliderMode, c.sensitivity, c.incrementMode);

        EXPECT_EQ (slider.getVelocityBasedMode(), c.velocity);
        EXPECT_EQ (slider.getMouseDragSensitivity(), c.dragPixels);
        EXPECT_NEAR (slider.getVelocitySensitivity(), c.velocitySensitivity, 1e-5);
        EXPECT_EQ (slider.getVelocityThreshold(), 1);
        EXPECT_NEAR (slider.getVelocityOffset(), 0.02, 1e-12);
        EXPECT_FALSE (slider.getVelocityModeIsSwappable());
        EXPECT_EQ (slider.invertButtons, c.inverted);
    }

    // The tick applies the settings when they are dirty or a global one changed.
    e.setSliderMouseMode (1, 1, 1);
    // The flag has to be up here, or the tick would leave the values just set by hand, 946 pixels
    // and linear dragging. The tick puts the stored settings in their place: 950 - 4 * 100 = 550
    // pixels, with velocity mode on.
    ASSERT_TRUE (e.sliderSettingsDirty);
    tick();
    EXPECT_EQ (slider.getMouseDragSensitivity(), 550);
    EXPECT_TRUE (slider.getVelocityBasedMode());
    EXPECT_FALSE (e.sliderSettingsDirty);

    // The dirty flag is down now, so the changed global setting alone must bring the update: 950 -
    // 4 * 200 = 150.
    setGlobal (GlobalParamList::mouseSensitivity, 200);
    tick();
    EXPECT_EQ (slider.getMouseDragSensitivity(), 150);

    setSetting (Settings::sliderIncrementSection, Settings::sliderIncrementKey, "1");
    // The slider mode was 0 already, but setting it raises its change flag. That makes the tick
    // apply the settings again and with them the increment mode stored just before.
    setGlobal (GlobalParamList::sliderMode, 0);
    tick();
    EXPECT_TRUE (slider.invertButtons);
    EXPECT_FALSE (slider.getVelocityBasedMode());

    // Nothing changed: the sliders keep what they have.
    e.setSliderMouseMode (0, 100, 0);
    // The stored sensitivity is still 200, so a tick that applied the settings again would bring
    // back 150 pixels. Keeping 550 shows that it did not.
    tick();
    EXPECT_EQ (slider.getMouseDragSensitivity(), 550);
}

TEST_F (EditorTest, ToolbarFollowsTheController)
{
    auto& e = openStill();
    auto& controller = processor->getParamController();

    struct Expected
    {
        // copy stands for both copy buttons and toggle for both state buttons. bShown tells which
        // button of each pair is visible, since the ones for A and the ones for B take turns.
        bool undo, redo, copy, toggle, bShown, previous, next;
    };

    // Ticks before it reads, because the buttons catch up with the controller at the tick. The
    // calls below form one sequence: each expects the state that the steps before it left.
    const auto check = [&] (const char* step, Expected x)
    {
        SCOPED_TRACE (step);
        tick();
        EXPECT_EQ (e.undoButton.isEnabled(), x.undo);
        EXPECT_EQ (e.redoButton.isEnabled(), x.redo);
        EXPECT_EQ (e.copyAToBButton.isEnabled(), x.copy);
        EXPECT_EQ (e.copyBToAButton.isEnabled(), x.copy);
        EXPECT_EQ (e.stateAButton.isEnabled(), x.toggle);
        EXPECT_EQ (e.stateBButton.isEnabled(), x.toggle);
        EXPECT_EQ (e.stateAButton.isVisible(), ! x.bShown);
        EXPECT_EQ (e.copyAToBButton.isVisible(), ! x.bShown);
        EXPECT_EQ (e.stateBButton.isVisible(), x.bShown);
        EXPECT_EQ (e.copyBToAButton.isVisible(), x.bShown);
        EXPECT_EQ (e.previousPresetButton.isEnabled(), x.previous);
        EXPECT_EQ (e.nextPresetButton.isEnabled(), x.next);
    };

    check ("fresh: linked A and B, the Default slot", { false, false, true, false, false, false, true });

    controller.setParameterFromEditor (TestProcessor::gain, 0.8f);
    check ("a change to undo", { true, false, true, false, false, false, true });

    controller.undo();
    check ("undone", { false, true, true, false, false, false, true });

    // Copying ends the link, so switching becomes possible, and as both states are equal there is
    // nothing left to copy. The copy can itself be undone, and it clears the redo step that the
    // undo above had left.
    controller.copyAToB();
    check ("A copied to B: equal and unlinked", { true, false, false, true, false, false, true });

    controller.switchToB();
    check ("B active", { true, false, false, true, true, false, true });

    // B is the active state, so the change lands there, A and B differ, and copying is offered
    // again.
    controller.setParameterFromEditor (TestProcessor::width, 0.1f);
    check ("B differs from A", { true, false, true, true, true, false, true });

    // Nothing follows slot 7, so the next button goes off while the previous one comes on. B stays
    // the state shown.
    controller.selectPreset (7);
    check ("the last factory slot", { true, false, true, true, true, true, false });
}

TEST_F (EditorTest, UndoRedoTooltipsDescribeTheHistory)
{
    auto& e = openStill();
    auto& controller = processor->getParamController();
    tick();
    EXPECT_TRUE (e.undoButton.getTooltip().isEmpty());

    controller.setParameterFromEditor (TestProcessor::gain, 0.8f);
    tick();
    // Checked apart from the comparison below, which two empty texts would pass as well.
    EXPECT_TRUE (e.undoButton.getTooltip().isNotEmpty());
    EXPECT_EQ (e.undoButton.getTooltip(), controller.getUndoDescription());
    EXPECT_TRUE (e.redoButton.getTooltip().isEmpty());

    controller.undo();
    tick();
    // The only change has been undone, so nothing is left to undo and the description moves to the
    // redo button.
    EXPECT_TRUE (e.undoButton.getTooltip().isEmpty());
    EXPECT_EQ (e.redoButton.getTooltip(), controller.getRedoDescription());
    EXPECT_TRUE (e.redoButton.getTooltip().isNotEmpty());
}

TEST_F (EditorTest, ChangedDefaultsRebindTheirSliders)
{
    auto& e = openStill();
    RegisteredSlider registered (e, processor->getParamController(), TestProcessor::width);
    tick();

    auto& parameter = processor->getParamController().getParameter (TestProcessor::width);
    // Raises the flag by hand, with no new default behind it. The tick clearing it again is the
    // sign that it was handled.
    parameter.setChangeFlags (Parameter::changeDefault);
    tick();
    EXPECT_FALSE (parameter.hasChangeFlags (Parameter::changeDefault));
}

TEST_F (EditorTest, RestartedFlag)
{
    processor = makeProcessor();
    // Prepared before the editor exists, so that there is a flag for the editor's construction to
    // clear. Left standing, it would close the first banner below at its first tick.
    processor->prepareToPlay (44100.0, 256);
    auto& e = openStill();
    EXPECT_FALSE (processor->takeRestarted()) << "cleared when an editor is built";

    // The last argument makes the banner close on a restart. The tick that follows has no new
    // prepare behind it, so the banner must survive it.
    e.showBanner (juce::Colours::red, "closes on restart", {}, 0, true);
    tick();
    EXPECT_NE (e.getBanner(), nullptr);

    processor->prepareToPlay (44100.0, 256);
    tick();
    EXPECT_EQ (e.getBanner(), nullptr);

    // A banner that does not close on restart stays; the flag is taken all the same.
    e.showBanner (juce::Colours::red, "stays", {}, 0, false);
    processor->prepareToPlay (48000.0, 256);
    tick();
    EXPECT_NE (e.getBanner(), nullptr);
    EXPECT_FALSE (processor->takeRestarted());
}

TEST_F (EditorTest, LatencyBanner)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType format;
        const char* text;
        // latencyAfter is what the processor reports right after the tick: 512 where the change
        // takes effect at once, 0 where the banner asks for a restart first.
        int timeoutMs, latencyAfter;
        bool closesOnRestart;
    };

    const juce::String shortText ("The plugin latency has been changed to 512 samples.");
    const auto restartText = shortText + " Please restart playback to refresh DAW latency compensation.";

    // The rows hold bare pointers into shortText and restartText, so both strings must be named
    // locals that outlive the table and stay unmodified.
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, shortText.toRawUTF8(), 2000, 512, false },
        { juce::AudioProcessor::wrapperType_VST, shortText.toRawUTF8(), 2000, 512, false },
        { juce::AudioProcessor::wrapperType_AudioUnit, restartText.toRawUTF8(), 6000, 0, true },
        { juce::AudioProcessor::wrapperType_Standalone, restartText.toRawUTF8(), 6000, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.format);
        // open() builds a processor of undefined format when there is none, so the one with this
        // row's format has to be in place before the editor is opened.
        processor = makeProcessor (c.format);
        processor->prepareToPlay (44100.0, 512);
        HostRecorder host;
        processor->addListener (&host);
        auto& e = openStill();

        processor->requestLatency (512);
        tick();

        ASSERT_NE (e.getBanner(), nullptr);
        EXPECT_EQ (e.getBanner()->getText(), juce::String (c.text));
        EXPECT_EQ (e.getBanner()->getColour(), juce::Colour (0xffcdff80));
        EXPECT_EQ (e.getBanner()->getActionString(), juce::String());
        EXPECT_EQ (e.getBanner()->getTimerInterval(), c.timeoutMs);
        EXPECT_EQ (processor->getLatencySamples(), c.latencyAfter);
        // The host hears of a change exactly in the rows where the reported latency moved.
        EXPECT_EQ (host.latencyChanged, c.latencyAfter != 0);
        // The tick has used up the request, so the next one will not raise the same banner again.
        EXPECT_FALSE (processor->takePendingLatencyChange (false));

        if (c.closesOnRestart)
        {
            // The restart text closes with the next prepare.
            processor->prepareToPlay (44100.0, 512);
            tick();
            EXPECT_EQ (e.getBanner(), nullptr);
        }
        else
        {
            // A request for the latency in force closes the banner.
            processor->requestLatency (0);
            // Going by way of 0 leaves a change pending although the value ends at the 512 already
            // in force, as the assertion below confirms.
            processor->requestLatency (512);
            ASSERT_TRUE (processor->takePendingLatencyChange (false));
            tick();
            EXPECT_EQ (e.getBanner(), nullptr);
            EXPECT_EQ (processor->getLatencySamples(), 512);
        }

        // The recorder lives for one round of the loop, so it has to leave the processor's
        // listeners before it is destroyed. The editor goes before the processor it was built on.
        editor.reset();
        processor->removeListener (&host);
        processor.reset();
    }
}

TEST_F (EditorTest, UpdateBannerOnceADayAcrossInstances)
{
    auto& e = openStill();
    OtherInstance other;
    setGlobal (GlobalParamList::showUpdateNotifications, 1);
    // Each processor holds global settings of its own in memory, and setGlobal() reaches the
    // fixture's processor only, so the second one is switched on directly.
    other.processor->getGlobalSettings().getParameter (GlobalParamList::showUpdateNotifications).setValue (1.0, true);
    setSetting (Settings::lastCheckSection, Settings::versionKey, "1.0.6");

    for (auto* each : { &e, other.editor.get() })
    {
        each->compareWithLatestVersion();
        ASSERT_TRUE (each->isUpdateAvailable());
        // Starting both counters at 0 makes the tick numbers below exact: 99 ticks show nothing
        // and the next one is the hundredth.
        each->popupCounter = 0;
    }

    // The test runs at the hundredth tick of every two hundred.
    tick (99);
    EXPECT_EQ (e.getBanner(), nullptr);
    // Read just before the tick that shows the banner, as the lower bound for the popup time that
    // this tick stores.
    const auto before = juce::Time::currentTimeMillis();
    tick();

    ASSERT_NE (e.getBanner(), nullptr);
    EXPECT_EQ (e.getBanner()->getText(), "Version 1.0.6 now available! Click here to open the product page.");
    EXPECT_EQ (e.getBanner()->getColour(), juce::Colour (0xff9acd32));
    EXPECT_EQ (e.getBanner()->getActionString(), "updateNotificationBanner_download");
    EXPECT_FALSE (e.getBanner()->isTimerRunning());
    // Showing the banner uses up the offer in this editor.
    EXPECT_FALSE (e.isUpdateAvailable());
    EXPECT_GE (setting (Settings::lastCheckSection, Settings::lastPopupKey).getLargeIntValue(), before);

    // The other instance saw the same version, but one banner a day is all.
    for (int i = 0; i < 100; ++i)
        other.editor->timerTick();

    EXPECT_EQ (other.editor->getBanner(), nullptr);
    // Being held back does not use up the offer: the second editor still knows of the update.
    EXPECT_TRUE (other.editor->isUpdateAvailable());

    struct Case
    {
        juce::int64 agoMs;
        bool notifications, shown;
    };

    // A day has 86,400,000 ms. Ten hours are 36,000,000, which is too soon, and 25 hours are
    // 90,000,000, which is late enough. The middle row shows that the time alone does not suffice
    // when notifications are off.
    const Case cases[] = {
        { 10LL * 3600 * 1000, true, false },
        { 25LL * 3600 * 1000, false, false },
        { 25LL * 3600 * 1000, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.agoMs) + (c.notifications ? " on" : " off"));
        // A banner still in place would hold the next one back, so it is closed first. The
        // comparison after it renews the offer that an earlier banner used up.
        e.closeBanner();
        e.compareWithLatestVersion();
        setGlobal (GlobalParamList::showUpdateNotifications, c.notifications ? 1 : 0);
        setSetting (Settings::lastCheckSection, Settings::lastPopupKey, juce::String (juce::Time::currentTimeMillis() - c.agoMs));

        // Two rounds of two hundred ticks: the test repeats while nothing shows.
        tick (400);
        EXPECT_EQ (e.getBanner() != nullptr, c.shown);
        EXPECT_EQ (e.isUpdateAvailable(), ! c.shown);
    }

    // A banner or an overlay in the way holds the offer back.
    e.closeBanner();
    e.compareWithLatestVersion();
    // A popup time of 0 lies far more than a day back, and notifications are still on from the
    // last row, so the red banner is the one thing left to stop the offer.
    setSetting (Settings::lastCheckSection, Settings::lastPopupKey, "0");
    e.showBanner (juce::Colours::red, "in the way", {}, 0, false);
    // Any 200 ticks in a row contain one test, wherever the counter stands now.
    tick (200);
    EXPECT_EQ (e.getBanner()->getText(), "in the way");
    EXPECT_TRUE (e.isUpdateAvailable());
}

TEST_F (EditorTest, SettingsThatCannotBeSavedAreToldOnce)
{
    auto& e = openStill();
    OtherInstance other;
    tick();
    EXPECT_EQ (e.getBanner(), nullptr);

    // Writes fail only while the lambda runs: its local object ends with the call, so a
    // setSetting() outside it can save again.
    const auto failWrite = [this] (const juce::String& value)
    {
        const FailingWrites failing; // a full disk
        setSetting ("sliderIncrement", "mode", value);
    };

    // Another banner is not replaced: the news waits for the place.
    failWrite ("1");
    e.showBanner (juce::Colours::red, "in the way", {}, 0, false);
    tick();
    EXPECT_EQ (e.getBanner()->getText(), "in the way");
    // Nothing is written between the two ticks, so the banner that now appears must come from the
    // failure remembered above.
    e.closeBanner();
    tick();

    ASSERT_NE (e.getBanner(), nullptr);
    const auto fileName = processor->getParamController().getSettingsFileName();
    EXPECT_EQ (e.getBanner()->getText(), "Settings cannot be saved: \"" + fileName + "\" could not be written (File too large).");
    EXPECT_EQ (e.getBanner()->getColour(), juce::Colour (QuendrelLabsEditor::failureBannerColour));
    EXPECT_FALSE (e.getBanner()->isTimerRunning()); // stays until the user closes it

    // Once for the process: not by the other editor, nor again for the next failed write.
    other.editor->timerTick();
    EXPECT_EQ (other.editor->getBanner(), nullptr);
    e.closeBanner();
    // No save has succeeded since the first failure, so this one counts as the same trouble and
    // raises no banner.
    failWrite ("0");
    tick();
    EXPECT_EQ (e.getBanner(), nullptr);

    // Saved again, then lost again: that is news again.
    setSetting ("sliderIncrement", "mode", "1");
    failWrite ("0");
    tick();
    EXPECT_NE (e.getBanner(), nullptr);
}
