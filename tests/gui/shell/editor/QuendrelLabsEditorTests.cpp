/*
 * Checks the editor's frame around the product's body: the scale and frame rate from the settings,
 * the toolbar's layout, the banner, overlay and dialog it can show, the help regions and the
 * default look. Settings are read when an editor opens, so those tests write the setting first and
 * open a new editor for each value. setUiScale() settles the scale, writes it back and passes it
 * on to the toolbar and the open pages. Pages ask to be closed by a change message, which takes
 * effect once the pending messages are dispatched.
 */
#include "EditorHarness.h"

#include "gui/shell/overlays/DynamicHelpOverlay.h"

namespace
{
using Settings = QuendrelLabsEditor::Settings;

/** A dialog page of a fixed size at each scale, as the preset pages are. */
struct TestPage : WindowOverlay
{
    explicit TestPage (const juce::String& pageTitle = "TEST PAGE")
        : WindowOverlay (pageTitle)
    {
    }

    // The base takes the scale first, then the size is cut to whole pixels: at 1.25 it is 450.625
    // by 175.625, so 450 by 175.
    void setScale (float newScale) override
    {
        WindowOverlay::setScale (newScale);
        setSize ((int) (360.5f * newScale), (int) (140.5f * newScale));
    }
};

// Rounds halves up, unlike the cut in TestPage: px (3, 1.25) is floor (4.25) = 4 and px (3, 1.5)
// is floor (5.0) = 5.
int px (float nominal, float scale)
{
    return (int) std::floor (nominal * scale + 0.5f);
}
} // namespace

TEST_F (EditorTest, FreshSettingsGetScaleAndFrameRate)
{
    auto& e = openStill (false);

    // Opening the editor writes both defaults into the settings. The scale is written as 1.0 here,
    // while setUiScale() writes two decimals, as in 1.00.
    EXPECT_EQ (setting (Settings::uiScaleSection, Settings::uiScaleKey), "1.0");
    EXPECT_EQ (setting (Settings::refreshRateSection, Settings::refreshRateKey), "25");
    EXPECT_EQ (e.getUiScale(), 1.0f);
    EXPECT_EQ (e.getToolbarHeight(), 28);
    EXPECT_EQ (e.getFrameRate(), 25);
    EXPECT_EQ (e.timerThread.getPeriodMs(), 40);
}

TEST_F (EditorTest, StoredScaleIsReadAndSettledByTheProduct)
{
    struct Case
    {
        const char* stored;
        // read is the scale on opening, limited to 1.0 to 1.5; settled is what setUiScale() makes
        // of it. So 1.3 is within the range and is read as it is, but it is no step of the product
        // and settles at 1.0, while 3 is limited to 1.5 and stays there.
        float read, settled;
        const char* written;
    };

    const Case cases[] = {
        { "1,25", 1.25f, 1.25f, "1.25" },
        { "1.3", 1.3f, 1.0f, "1.00" },
        { "1.5", 1.5f, 1.5f, "1.50" },
        { "3", 1.5f, 1.5f, "1.50" },
        { "abc", 1.0f, 1.0f, "1.00" },
        { "nan", 1.0f, 1.0f, "1.00" },
        { "0.5", 1.0f, 1.0f, "1.00" },
    };

    processor = makeProcessor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        setSetting (Settings::uiScaleSection, Settings::uiScaleKey, c.stored);

        auto& e = openStill (false);
        EXPECT_FLOAT_EQ (e.getUiScale(), c.read);

        // Setting the value the editor already has still runs the settling and writes the setting.
        e.setUiScale (e.getUiScale());
        EXPECT_EQ (e.getUiScale(), c.settled);
        EXPECT_EQ (setting (Settings::uiScaleSection, Settings::uiScaleKey), c.written);
        editor.reset();
    }
}

TEST_F (EditorTest, FrameRateFromTheSettings)
{
    struct Case
    {
        const char* stored;
        // Rates are kept within 5 to 100 and the period is the whole part of 1000 / rate: 30 gives
        // 33 ms and 60 gives 16. Text that is no number ends at the lower bound, whereas -1 gives
        // the upper one.
        int rate, periodMs;
    };

    const Case cases[] = { { "3", 5, 200 }, { "250", 100, 10 }, { "-1", 100, 10 }, { "30", 30, 33 }, { "abc", 5, 200 }, { "60", 60, 16 } };

    processor = makeProcessor();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        setSetting (Settings::refreshRateSection, Settings::refreshRateKey, c.stored);

        // open(), not openStill(), because the timer thread has to be running for the check below.
        auto& e = open();
        EXPECT_EQ (e.getFrameRate(), c.rate);
        EXPECT_EQ (e.timerThread.getPeriodMs(), c.periodMs);
        EXPECT_TRUE (e.timerThread.isThreadRunning());
        // A rate out of range is corrected in use alone; the stored text stays as it was.
        EXPECT_EQ (setting (Settings::refreshRateSection, Settings::refreshRateKey), c.stored);
        editor.reset();
        dispatchPendingMessages();
    }
}

TEST_F (EditorTest, ToolbarLayoutAtTheThreeScales)
{
    struct Case
    {
        float scale;
        // The sizes at 1.0 times the scale, halves up: the button height 22 * 1.25 = 27.5 gives
        // 28, the box 214 * 1.25 = 267.5 gives 268, and the gap stays 1 at 1.25 but is 2 at 1.5.
        int toolbar, buttonWidth, buttonHeight, gap, box;
        const char* written;
    };

    const Case cases[] = {
        { 1.0f, 28, 24, 22, 1, 214, "1.00" },
        { 1.25f, 35, 30, 28, 1, 268, "1.25" },
        { 1.5f, 42, 36, 33, 2, 321, "1.50" },
    };

    auto& e = openStill();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        e.setUiScale (c.scale);

        EXPECT_EQ (e.getToolbarHeight(), c.toolbar);
        EXPECT_EQ (e.getWidth(), px (TestEditor::bodyWidth, c.scale));
        EXPECT_EQ (e.getHeight(), px (TestEditor::bodyHeight, c.scale) + c.toolbar);
        EXPECT_EQ (setting (Settings::uiScaleSection, Settings::uiScaleKey), c.written);

        for (auto* button : { &e.undoButton, &e.redoButton, &e.helpButton, &e.settingsButton, &e.productPageButton })
        {
            EXPECT_EQ (button->getWidth(), c.buttonWidth);
            EXPECT_EQ (button->getHeight(), c.buttonHeight);
            EXPECT_EQ (button->getY(), px (3, c.scale));
        }

        EXPECT_EQ (e.redoButton.getX() - e.undoButton.getRight(), c.gap);
        EXPECT_EQ (e.settingsButton.getX() - e.helpButton.getRight(), c.gap);
        // The right margin is one gap more than 3 nominal px: 1 + 3 = 4 at 1.0, 1 + 4 = 5 at 1.25
        // and 2 + 5 = 7 at 1.5.
        EXPECT_EQ (e.getWidth() - e.productPageButton.getRight(), c.gap + px (3, c.scale));
        EXPECT_EQ (e.presetBox.getWidth(), c.box);
        EXPECT_EQ (e.presetBox.getScale(), c.scale);
        EXPECT_EQ (e.presetBox.menuLook.scale, c.scale);
        EXPECT_EQ (e.previousPresetButton.getX(), e.presetBox.getRight() + c.gap);
        EXPECT_EQ (e.nextPresetButton.getY(), e.previousPresetButton.getBottom());

        // Each pair shares one place.
        EXPECT_EQ (e.stateAButton.getBounds(), e.stateBButton.getBounds());
        EXPECT_EQ (e.copyAToBButton.getBounds(), e.copyBToAButton.getBounds());
        EXPECT_EQ (e.copyAToBButton.getX(), e.stateAButton.getRight() + c.gap);
        EXPECT_EQ (e.stateAButton.getWidth(), px (36, c.scale));
    }

    // No rounding to the nearest step.
    e.setUiScale (1.3f);
    // 1.25 is the nearest step to 1.3, yet a scale that is no step falls back to 1.0.
    EXPECT_EQ (e.getUiScale(), 1.0f);
    EXPECT_EQ (setting (Settings::uiScaleSection, Settings::uiScaleKey), "1.00");
}

TEST_F (EditorTest, PresetBoxTakesTheSpaceLeftOrItsOwnWidth)
{
    auto& e = openStill (true, 400);
    // What remains from the redo button to the right end of the help button after five spaces of
    // 14, two places of 36 and one of 24, which is 70 + 72 + 24 = 166 px. The result is less than
    // the 214 the box takes when there is room.
    const auto spaceLeft = e.helpButton.getRight() + 1 - e.redoButton.getRight() - 5 * 14 - 2 * 36 - 24;

    EXPECT_EQ (spaceLeft, 129);
    EXPECT_EQ (e.presetBox.getWidth(), spaceLeft);
    EXPECT_EQ (e.presetBox.getX(), e.redoButton.getRight() + 14);

    e.presetBoxWidth = 100;
    // The new width takes effect at the next layout. 100 is used as given, though 129 px are free.
    e.resized();
    EXPECT_EQ (e.presetBox.getWidth(), 100);

    // Narrower than the buttons around it: the box has no width, not a negative one.
    e.presetBoxWidth = -1;
    // setSize() lays out again by itself. The 166 px of fixed parts exceed the 150 px of the whole
    // editor, so the space left is negative and has to end at 0.
    e.setSize (150, e.getHeight());
    EXPECT_EQ (e.presetBox.getWidth(), 0);
}

TEST_F (EditorTest, ToolbarButtonsAsBuilt)
{
    auto& e = openStill();

    struct Case
    {
        juce::ToggleButton* button;
        juce::String text, tooltip;
        bool toggles;
    };

    // As built, undo has no tooltip; after a parameter change and a tick it has one, which
    // NoTooltipWhileAnOverlayShows relies on. The help button is the one that stays down when
    // clicked.
    const Case cases[] = {
        { &e.undoButton, juce::String::charToString (0xf060), {}, false },
        { &e.redoButton, juce::String::charToString (0xf061), {}, false },
        { &e.helpButton, juce::String::charToString (0xf128), {}, true },
        { &e.settingsButton, juce::String::charToString (0xf013), {}, false },
        { &e.productPageButton, juce::String::charToString (0xf13e), {}, false },
        { &e.stateAButton, {}, "State A", false },
        { &e.stateBButton, {}, "State B", false },
        { &e.copyAToBButton, "A > B", "Copy A to B", false },
        { &e.copyBToAButton, "A < B", "Copy B to A", false },
        { &e.previousPresetButton, juce::String::charToString (0xf0d8), {}, false },
        { &e.nextPresetButton, juce::String::charToString (0xf0d7), {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip + c.text);
        EXPECT_EQ (c.button->getParentComponent(), &e);
        EXPECT_EQ (c.button->getButtonText(), c.text);
        EXPECT_EQ (c.button->getTooltip(), c.tooltip);
        EXPECT_EQ (c.button->getClickingTogglesState(), c.toggles);
        EXPECT_TRUE (c.button->getName().isEmpty());
    }

    EXPECT_EQ (e.helpButton.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffffa500));
    EXPECT_NE (dynamic_cast<LookAndFeelToolbarAB*> (&e.stateAButton.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<LookAndFeelToolbarBA*> (&e.stateBButton.getLookAndFeel()), nullptr);
    EXPECT_NE (dynamic_cast<LookAndFeelToolbarSymbol*> (&e.undoButton.getLookAndFeel()), nullptr);
    EXPECT_TRUE (e.isOpaque());
    EXPECT_FALSE (e.tooltipWindow.isOpaque());
}

TEST_F (EditorTest, SecondBannerOrDialogReplacesTheFirst)
{
    auto& e = openStill();

    e.showBanner (juce::Colours::red, "first", {}, 0, false);
    // Turns to null when the banner is deleted, so the check below tells a deleted banner from one
    // that is merely covered.
    const juce::Component::SafePointer<InfoBanner> first (e.getBanner());
    e.showBanner (juce::Colours::green, "second", "action", 0, true);

    EXPECT_EQ (first, nullptr);
    ASSERT_NE (e.getBanner(), nullptr);
    EXPECT_EQ (e.getBanner()->getText(), "second");
    EXPECT_EQ (e.getBanner()->getBounds(), juce::Rectangle<int> (0, 0, e.getWidth(), e.getToolbarHeight()));
    EXPECT_GT (e.getIndexOfChildComponent (e.getBanner()), e.getIndexOfChildComponent (&e.productPageButton)) << "over the toolbar";

    e.showDialog (std::make_unique<TestPage> ("FIRST"));
    const juce::Component::SafePointer<QVNDialog> firstDialog (e.getDialog());
    auto* secondPage = new TestPage ("SECOND");
    e.showDialog (std::unique_ptr<WindowOverlay> (secondPage));

    EXPECT_EQ (firstDialog, nullptr);
    ASSERT_NE (e.getDialog(), nullptr);
    EXPECT_EQ (e.getDialogPage(), secondPage);
    EXPECT_EQ (e.getDialog()->getName(), "SECOND");
    EXPECT_EQ (e.getDialog()->getContentComponent(), secondPage);
    // The dialog gets the look of its editor and does not rely on the desktop's default, which a
    // second editor may have replaced.
    EXPECT_EQ (&e.getDialog()->getLookAndFeel(), &e.defaultLook);
}

TEST_F (EditorTest, ChangeMessagesCloseBannerOverlayAndDialog)
{
    auto& e = openStill();

    // A banner's change message closes it and the open dialog.
    e.showDialog (std::make_unique<TestPage>());
    e.showBanner (juce::Colours::red, "banner", {}, 0, false);
    e.getBanner()->sendChangeMessage();
    // sendChangeMessage() only posts. The banner goes when the message is delivered and not inside
    // its own call, so the dispatch has to come before the checks.
    dispatchPendingMessages();
    EXPECT_EQ (e.getBanner(), nullptr);
    EXPECT_EQ (e.getDialog(), nullptr);
    EXPECT_EQ (e.getDialogPage(), nullptr);

    // The overlay's closes it and the dialog, and the tooltips come back.
    e.showDialog (std::make_unique<TestPage>());
    e.showOverlay (std::make_unique<AbstractOverlay>());
    EXPECT_FALSE (e.tooltipWindow.isEnabled());
    EXPECT_EQ (e.getOverlay()->getBounds(), e.getLocalBounds());
    e.getOverlay()->sendChangeMessage();
    dispatchPendingMessages();
    EXPECT_EQ (e.getOverlay(), nullptr);
    EXPECT_EQ (e.getDialog(), nullptr);
    EXPECT_TRUE (e.tooltipWindow.isEnabled());

    // A page closes its own dialog; the banner stays.
    e.showBanner (juce::Colours::red, "banner", {}, 0, false);
    e.showDialog (std::make_unique<TestPage>());
    e.getDialogPage()->sendChangeMessage();
    dispatchPendingMessages();
    EXPECT_EQ (e.getDialog(), nullptr);
    EXPECT_NE (e.getBanner(), nullptr);

    // The dialog's close button.
    e.showDialog (std::make_unique<TestPage>());
    e.getDialog()->closeButtonPressed();
    // No dispatch here: the close button closes the dialog within the call.
    EXPECT_EQ (e.getDialog(), nullptr);
    EXPECT_EQ (e.getDialogPage(), nullptr);
}

TEST_F (EditorTest, NoTooltipWhileAnOverlayShows)
{
    auto& e = openStill();
    // Gives the editor something to undo; after the tick the undo button has the tip that the
    // checks below need.
    processor->getParamController().setParameterFromEditor (TestProcessor::gain, 0.8f);
    tick();

    // Shown as a host shows it, and in front, so that JUCE hands out tooltips at all.
    juce::Component window;
    window.setBounds (100, 100, e.getWidth(), e.getHeight());
    window.addAndMakeVisible (e);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    // The window system brings the process to the front in its own time, so messages run until it
    // has.
    runMessagesUntil ([]
                      { return juce::Process::isForegroundProcess(); });
    ASSERT_TRUE (juce::Process::isForegroundProcess());

    const auto tip = e.tooltipWindow.getTipFor (e.undoButton);
    EXPECT_TRUE (tip.isNotEmpty());

    e.showOverlay (std::make_unique<AbstractOverlay>());
    EXPECT_EQ (e.tooltipWindow.getTipFor (e.undoButton), juce::String());

    e.closeOverlay();
    EXPECT_EQ (e.tooltipWindow.getTipFor (e.undoButton), tip);
    window.removeChildComponent (&e);
}

TEST_F (EditorTest, OpenPagesFollowTheScale)
{
    auto& e = openStill();
    e.showBanner (juce::Colours::red, "banner", {}, 0, false);
    e.showOverlay (std::make_unique<AbstractOverlay>());
    e.showDialog (std::make_unique<TestPage>());

    e.setUiScale (1.5f);

    EXPECT_EQ (e.getBanner()->getScale(), 1.5f);
    EXPECT_EQ (e.getBanner()->getHeight(), 42);
    EXPECT_EQ (e.getOverlay()->getScale(), 1.5f);
    EXPECT_EQ (e.getOverlay()->getBounds(), e.getLocalBounds());
    EXPECT_EQ (e.getDialog()->getScale(), 1.5f);
    EXPECT_EQ (e.getDialogPage()->getScale(), 1.5f);
    EXPECT_EQ (e.defaultLook.scale, 1.5f);
    EXPECT_EQ (e.presetBox.getScale(), 1.5f);
}

TEST_F (EditorTest, HelpRegionsCoverTheToolbar)
{
    auto& e = openStill();
    tick();

    auto help = std::make_unique<DynamicHelpOverlay> (processor->getProductInfo().name);
    e.registerHelpRegions (*help);

    const auto& regions = help->getRegions();
    ASSERT_EQ (regions.size(), 6);

    // In the order of registration, which the index below relies on. The A and the A > B buttons
    // stand for their pairs, since the two buttons of a pair share one place.
    const std::pair<const char*, juce::Rectangle<int>> expected[] = {
        { "undoRedo", e.undoButton.getBounds().getUnion (e.redoButton.getBounds()) },
        { "presetManagement", e.presetBox.getBounds().getUnion (e.previousPresetButton.getBounds()).getUnion (e.nextPresetButton.getBounds()) },
        { "abStates", e.stateAButton.getBounds().getUnion (e.copyAToBButton.getBounds()) },
        { "settings", e.settingsButton.getBounds() },
        { "vmEdition", e.productPageButton.getBounds() },
        { "help", e.helpButton.getBounds() },
    };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (expected[i].first);
        EXPECT_EQ (regions[i].key, expected[i].first);
        EXPECT_EQ (regions[i].area, expected[i].second);
        EXPECT_EQ (regions[i].side, HelpRegion::below);
    }

    // An empty preset box stands aside in the union.
    e.presetBoxWidth = 0;
    e.resized();
    // Registering replaces the regions from before: were the new ones appended, index 1 would
    // still hold the area with the full box.
    e.registerHelpRegions (*help);
    EXPECT_EQ (help->getRegions()[1].area, e.previousPresetButton.getBounds().getUnion (e.nextPresetButton.getBounds()));

    // While the hover help is open, every tick registers the regions again.
    e.showOverlay (std::move (help));
    auto& shown = dynamic_cast<DynamicHelpOverlay&> (*e.getOverlay());
    shown.clearRegions();
    // A single wrong region; after the tick all six have to be back and this one gone.
    shown.addRegion ({ 0, 0, 5, 5 }, "stale");
    tick();
    ASSERT_EQ (shown.getRegions().size(), 6);
    EXPECT_EQ (shown.getRegions()[0].key, "undoRedo");
}

TEST_F (EditorTest, ControlParameterIndex)
{
    auto& e = openStill();
    BetterSlider slider;
    // The slider is never added to the editor: its binding alone gives the index. The plain label
    // has no binding and is found through its entry in extraControls.
    slider.bindToParameter (processor->getParamController(), TestProcessor::width);
    juce::Label extra, unknown;
    e.addAndMakeVisible (extra);
    e.extraControls.emplace_back (&extra, TestProcessor::gain);

    EXPECT_EQ (e.getControlParameterIndex (slider), TestProcessor::width);
    EXPECT_EQ (e.getControlParameterIndex (unknown), -1);

    // Extra controls count only while they show.
    juce::Component window;
    // JUCE counts a component as showing only under a visible window on the desktop, so the editor
    // needs one before the extra control is found.
    window.addToDesktop (0);
    window.setVisible (true);
    window.addAndMakeVisible (e);
    EXPECT_EQ (e.getControlParameterIndex (extra), TestProcessor::gain);
    extra.setVisible (false);
    EXPECT_EQ (e.getControlParameterIndex (extra), -1);
    window.removeChildComponent (&e);
    e.removeChildComponent (&extra);
}

TEST_F (EditorTest, DefaultLookPassesToALiveEditor)
{
    auto& desktop = juce::Desktop::getInstance();
    processor = makeProcessor();
    auto otherProcessor = makeProcessor();

    auto& first = openStill();
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &first.defaultLook);

    // Each editor makes its look the desktop's default when it opens, so the newest one holds it.
    auto second = std::make_unique<TestEditor> (*otherProcessor);
    second->stopClock();
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &second->defaultLook);

    // A dialog draws with its own editor's look and scale, whichever look is the default.
    first.setUiScale (1.25f);
    first.showDialog (std::make_unique<TestPage>());
    EXPECT_EQ (&first.getDialog()->getLookAndFeel(), &first.defaultLook);
    EXPECT_EQ (first.defaultLook.scale, 1.25f);

    // The default's editor goes: the other editor's look takes over, not JUCE's own.
    second.reset();
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &first.defaultLook);

    // An editor whose look is not the default leaves the default alone.
    second = std::make_unique<TestEditor> (*otherProcessor);
    second->stopClock();
    auto* secondLook = &second->defaultLook;
    editor.reset();
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), secondLook);

    // After the last one JUCE's own look is back.
    second.reset();
    EXPECT_EQ (dynamic_cast<LookAndFeelOverlay*> (&desktop.getDefaultLookAndFeel()), nullptr);
    otherProcessor.reset();
}

TEST_F (EditorTest, ScaleCommandsAndUnknownIds)
{
    auto& e = openStill();

    // The rows run on one editor, so their order matters: 22, 21 and 20 set a scale, while 0, the
    // result of a dismissed menu, and the unknown 57 have to keep the one from the row before.
    for (const auto& [id, scale] : { std::pair { 22, 1.5f }, std::pair { 0, 1.5f }, std::pair { 21, 1.25f }, std::pair { 57, 1.25f }, std::pair { 20, 1.0f } })
    {
        e.performAction (id);
        EXPECT_EQ (e.getUiScale(), scale) << id;
    }
}
