/*
 * Exercises the inspection page as a whole, from its child controls and settings to its timer,
 * play head and host transport. PageFixture owns the processor, the page and a hand-driven clock
 * and modifier state, and the Page test class gives a test a fresh set of them. Most tests act on
 * a control or call the page, run dispatchPendingMessages() so that queued clicks and moves
 * arrive, and then read the page, its microscope or the settings store. Time-dependent behaviour
 * advances through tick(), which moves the clock and runs the timer callback by hand. Expected
 * numbers are mostly derived from small made-up records, so changing a helper such as spiral()
 * changes the expected values in several tests.
 */
#include <gtest/gtest.h>

#include "FakeReaper.h"
#include "common/ButtonText.h"
#include "common/MessageLoop.h"
#include "common/MouseEvents.h"
#include "common/RecordingGraphicsContext.h"
#include "common/TemporaryHome.h"
#include "gui/inspection/page/InspectionPage.h"
#include "gui/inspection/page/InspectionViewSettings.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace
{
/** The page as the editor holds it: on the product processor, 1096 x 664 at scale 1, with the
    clock and the modifier keys in the test's hands. With reaper set, the processor runs in a
    host whose transport the page can move.
*/
struct PageFixture
{
    // The host application is set before the page gets its bounds, clock and modifier source, and
    // only when asked for. Without it there is no transport, so the groove mode's Write button
    // stays disabled.
    explicit PageFixture (bool inReaper = false)
    {
        if (inReaper)
            processor.setIHostApplication (&context);

        // Applies with and without the host: the condition above covers a single statement.
        processor.setPlayHead (nullptr);
        page.setBounds (0, 28, 1096, 664);
        // The page asks this function for the time, so nothing time-dependent moves until a test
        // changes nowMs. The lambdas capture this, which is sound because the page is a member and
        // goes before the rest of the fixture.
        page.setClock ([this]
                       { return nowMs; });
        page.setModifierSource ([this]
                                { return modifiers; });
    }

    ~PageFixture()
    {
        // Runs before any member is destroyed, so messages still queued by the page find the page,
        // the processor and the settings alive.
        dispatchPendingMessages();
    }

    void store (bool groove, const juce::String& key, const juce::String& value)
    {
        // Writes directly to the settings section of the mode, past the page. A test that wants
        // the page to pick the value up has to store it before setMode(), since that is when the
        // page restores.
        params.setSetting (InspectionViewSettings::sectionFor (groove), key, value);
    }

    juce::String stored (bool groove, const juce::String& key)
    {
        juce::String value;
        // A key with no value reads as "(none)", which lets a test tell "was not written" from any
        // text the page could have stored.
        return params.getSetting (InspectionViewSettings::sectionFor (groove), key, value) ? value : "(none)";
    }

    void setChoice (int index, int choice)
    {
        // Parameters are set in normalised form, so the choice index goes through the parameter's
        // own conversion first.
        params.setParameterFromEditor (index, params.getParameter (index).valueToNormalised (choice));
    }

    /** A timer tick ms after the last one. */
    void tick (double ms)
    {
        // The clock moves before the callback, so the callback sees the full step. The page's own
        // timer is running as well, but should it fire in between it reads the same nowMs and
        // finds that no time has passed.
        nowMs += ms;
        page.timerCallback();
    }

    /** Waveform audio of that many seconds at that rate, from a host time of offset. */
    void loadAudio (double seconds, double rate, double offset = 0.0, int channels = 2)
    {
        // The length is cut to whole samples, 3 s at 400 giving 1200, and the samples are silence:
        // the tests that use this need the length, rate and offset, not the signal. The buffer is
        // a fixture member declared before the page, so it outlives it.
        audio.setSize (channels, (int) (seconds * rate));
        audio.clear();
        page.setCapturedAudio (audio, rate, offset);
    }

    // The order of these members matters, as they are built from top to bottom and destroyed in
    // reverse. The temporary home exists before the processor and goes after it, the host context
    // refers to reaper, and params refers into the processor.
    TemporaryHome home;
    FakeReaper reaper;
    FakeReaper::HostContext context { reaper, true };
    QvnCorvantaVmAudioProcessor processor;
    ParamController& params { processor.getParamController() };
    double nowMs = 1000.0;
    juce::ModifierKeys modifiers;
    juce::AudioBuffer<float> audio;
    // Last, so that it is destroyed first, while the processor, the settings and the variables its
    // lambdas read still exist.
    InspectionPage page { params, processor };
};

// GoogleTest builds a new object of this type for each TEST_F, so no settings or page state pass
// from one test to the next. It uses the fixture's default, without a host; tests that need a host
// or several fixtures create PageFixture themselves.
struct Page : ::testing::Test,
              PageFixture
{
};

// Writes each callback as a line of text with the listener's name in front. Several listeners can
// share one log, so the log shows the order between them as well as the calls.
struct ListenerLog : InspectionPage::Listener
{
    ListenerLog (std::vector<juce::String>& l, juce::String n)
        : log (l)
        , name (std::move (n))
    {
    }

    void closePage() override { log.push_back (name + " close"); }
    void refreshDiscStatistics() override { log.push_back (name + " refresh"); }
    void projectNameChanged (juce::TextEditor& editor) override { log.push_back (name + " name " + editor.getText()); }
    void showContextMenu (const juce::MouseEvent&) override { log.push_back (name + " menu"); }

    // A reference to the test's vector, which therefore has to outlive the listener.
    std::vector<juce::String>& log;
    juce::String name;
};

/** Groove records spiralling inwards 0.1 mm a record, the groove widening 10 um a record and
    its centre drifting out by half that.
*/
std::vector<GrooveRecord> spiral (int count)
{
    std::vector<GrooveRecord> records;

    for (int i = 0; i < count; ++i)
    {
        const auto base = 0.1 - 1e-4 * i;
        // Lengths are in metres. Record 3 has its base at 0.0997, the inner wall 30 um inside it
        // and the outer wall 60 um outside: a diameter of 199.4 mm, a width of 90 um and a centre
        // 15 um from the base.
        records.push_back ({ base - 3e-5, base + 3e-5 + 1e-5 * i, 0.01 * i, base });
    }

    return records;
}

// Builds a tracker of largest or smallest values from (value, record index) pairs. The index
// divided by the rate given to setStats() becomes the time of the position: index 400 at 400 a
// second is 1.0 s.
ExtremaTracker trackerAt (bool maximum, std::initializer_list<std::pair<double, int64_t>> entries)
{
    ExtremaTracker tracker (maximum);

    for (const auto& [value, index] : entries)
        tracker.update (value, index, 1);

    return tracker;
}

/** The brightest pixel of the button as it paints itself over black, in a state: its text, or
    its glyph, which lies over a darker body.
*/
float brightestPixel (juce::Button& button, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    // The state is set by hand, without a pointer, and put back to normal after painting so that
    // the next measurement starts from rest.
    button.setState (state);
    RecordingCanvas canvas (button.getWidth(), button.getHeight());
    canvas.g.fillAll (juce::Colours::black);
    // Passing false keeps the component's own alpha in the result, so a button dimmed through its
    // alpha also measures darker.
    button.paintEntireComponent (canvas.g, false);
    button.setState (juce::Button::buttonNormal);

    float brightest = 0.0f;

    for (int y = 0; y < canvas.image.getHeight(); ++y)
        for (int x = 0; x < canvas.image.getWidth(); ++x)
            brightest = std::max (brightest, canvas.image.getPixelAt (x, y).getBrightness());

    return brightest;
}

// Lists the item texts in menu order. The ID of a ticked item goes to ticked, which keeps its
// previous value if no item is ticked; with several, the last one wins.
juce::StringArray menuTexts (const juce::PopupMenu& menu, int* ticked = nullptr)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        texts.add (it.getItem().text);

        if (ticked != nullptr && it.getItem().isTicked)
            *ticked = it.getItem().itemID;
    }

    return texts;
}
} // namespace

//==============================================================================
TEST_F (Page, ConstructionState)
{
    // These are the values before any setMode(): no mode has been entered, so the title is empty
    // and no settings are restored. They differ from the defaults a mode brings, for example
    // marker choice 3 here against 1 in groove mode and 2 in disc mode.
    EXPECT_TRUE (page.isGrooveMode());
    EXPECT_TRUE (page.zoomModeButton.getToggleState());
    EXPECT_FALSE (page.dollyModeButton.getToggleState());
    EXPECT_EQ (page.markerCombo.getSelectedId(), 3);
    EXPECT_EQ (page.meshQualityCombo.getSelectedId(), 1);
    EXPECT_EQ (page.viewZoomSlider.getValue(), 32.0);
    EXPECT_EQ (page.camAngleSlider.getValue(), 90.0);
    EXPECT_EQ (page.getPreroll (true), 0);
    EXPECT_EQ (page.getPreroll (false), 0);
    EXPECT_FALSE (page.flySpeedSlider.isVisible());
    EXPECT_FALSE (page.flySpeedIcon.isVisible());
    EXPECT_TRUE (page.isTimerRunning());
    EXPECT_EQ (page.titleLabel.getText(), "");

    for (auto* button : { &page.excursionButton, &page.widthButton, &page.velocityButton, &page.landButton, &page.playheadReadGrooveButton, &page.playheadWriteGrooveButton })
        EXPECT_FALSE (button->getToggleState()) << button->getButtonText();

    EXPECT_EQ (page.statsRows[0]->getText (StatsRow::head), "Head");
    EXPECT_EQ (page.statsRows[5]->getUnitLabel().getText(), juce::String::fromUTF8 ("\xce\xbcm"));

    // The light slider's one announced value arrives once construction is over: 90 - 40.
    EXPECT_EQ (page.getMicroscope().getCamera().lightAngle.getUserValue(), 0.0);
    // The slider's value change is queued during construction. Before this call the camera still
    // holds 0, after it 50.
    dispatchPendingMessages();
    EXPECT_EQ (page.lightAngleSlider.getValue(), 40.0);
    EXPECT_EQ (page.getMicroscope().getCamera().lightAngle.getUserValue(), 50.0);
    EXPECT_EQ (page.lightIllustration.getLightAngle(), 50.0f);
}

TEST_F (Page, ChildrenLieWhereTheScaleSaysAndTheLooksFollow)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> microscope;
        int width, height;
    };

    // The bounds at scale 1 are multiplied and rounded to the nearest pixel, halves upwards. At
    // 1.25, x is 8.75 and becomes 9, y is 7.5 and becomes 8, and the height is 598.75 and becomes
    // 599.
    const Case cases[] = {
        { 1.0f, { 7, 6, 548, 479 }, 1096, 664 },
        { 1.25f, { 9, 8, 685, 599 }, 1370, 830 },
        { 1.5f, { 11, 9, 822, 719 }, 1644, 996 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        // The page's size and scale are separate settings, and both have to change together, as
        // 1096 x 1.25 = 1370, for the children to fit the page.
        page.setSize (c.width, c.height);
        page.setScale (c.scale);
        EXPECT_EQ (page.getMicroscope().getBounds(), c.microscope);
        EXPECT_EQ (page.getMicroscope().getUiScale(), c.scale);
        EXPECT_EQ (page.statsRows[1]->getScale(), c.scale);
        EXPECT_EQ (page.lightIllustration.scale, c.scale);

        // Each mode's Read and Write share a place; Write overlaps Read by about a pixel.
        EXPECT_EQ (page.playheadReadGrooveButton.getBounds(), page.playheadReadCoarseButton.getBounds());
        // The cast drops the fraction, so the overlap is 1 pixel at scale 1 (1.5), and 2 pixels at
        // both 1.25 (2.0) and 1.5 (2.5).
        EXPECT_EQ (page.playheadWriteGrooveButton.getX(), page.playheadReadGrooveButton.getRight() - (int) (2.0f * c.scale - 0.5f));
        // The rulers share the waveform's left, top and width; only the height may differ, which
        // is why it is replaced before the comparison.
        EXPECT_EQ (page.waveformRulers.getBounds().withHeight (page.waveform.getHeight()), page.waveform.getBounds());
    }
}

// The project name's text grows with the scale as the field does: a quarter and a half again
// as tall at 125 and 150 %, give or take the pixel grid.
TEST_F (Page, TheProjectNameGrowsWithTheScale)
{
    // The rows the text's ink covers: pixels far from the field's most frequent colour.
    const auto inkHeight = [this]
    {
        auto& field = page.projectNameEditor;
        const auto shot = field.createComponentSnapshot (field.getLocalBounds(), true, 1.0f);
        std::map<juce::uint32, int> counts;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                ++counts[shot.getPixelAt (x, y).getARGB()];

        // The background is found by counting instead of being named, so the measurement does not
        // depend on the look's colours. It holds as long as the background covers more pixels than
        // any single text colour.
        const auto ground = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b)
                                                            { return a.second < b.second; })
                                              ->first);
        // Start values that any ink pixel replaces. Without ink the result is -1 - height + 1, a
        // negative number, which the check for more than 8 rows at scale 1 catches.
        int top = shot.getHeight(), bottom = -1;

        for (int y = 0; y < shot.getHeight(); ++y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (std::abs (shot.getPixelAt (x, y).getPerceivedBrightness() - ground.getPerceivedBrightness()) > 0.25f)
                {
                    top = std::min (top, y);
                    bottom = std::max (bottom, y);
                }

        return bottom - top + 1;
    };

    const std::pair<float, juce::Rectangle<int>> sizes[] = { { 1.0f, { 1096, 664 } }, { 1.25f, { 1370, 830 } }, { 1.5f, { 1644, 996 } } };
    std::map<float, int> heights;
    page.setMode (false);
    // "H" reaches up and "g" reaches below the baseline, so the ink covers nearly the full height
    // of the font. The project name field belongs to disc mode, hence the mode change before it.
    page.projectNameEditor.setText ("Hg Side", juce::dontSendNotification);

    for (const auto& [scale, size] : sizes)
    {
        page.setSize (size.getWidth(), size.getHeight());
        page.setScale (scale);
        heights[scale] = inkHeight();
    }

    // Keeps the tolerance below meaningful. With 9 rows at scale 1, a text that did not grow would
    // miss 1.25 x 9 = 11.25 by 2.25, more than the 1.5 allowed; with very small text it could
    // pass.
    ASSERT_GT (heights[1.0f], 8);
    EXPECT_NEAR (heights[1.25f], 1.25 * heights[1.0f], 1.5);
    EXPECT_NEAR (heights[1.5f], 1.5 * heights[1.0f], 1.5);
}

TEST_F (Page, ClicksPassWhereNoVisibleChildLies)
{
    EXPECT_TRUE (page.hitTest (100, 100)); // the microscope
    EXPECT_FALSE (page.hitTest (1085, 300)); // right of the cutter
    EXPECT_FALSE (page.hitTest (672, 300)); // between the controls and the statistics

    // The "Disc Side" text shows only with the disc statistics.
    page.setMode (false);
    // The same point is tested in both modes, so the answer depends on whether the label there is
    // visible and not on its bounds.
    EXPECT_TRUE (page.hitTest (700, 66));
    page.setMode (true);
    EXPECT_FALSE (page.hitTest (700, 66)) << "a hidden child takes no click";
}

TEST_F (Page, EachModeShowsItsOwnChildren)
{
    // A child with the modes in which it is visible; both flags are set for children that the
    // modes share.
    struct Case
    {
        juce::Component* child;
        bool groove, disc;
    };

    const Case cases[] = {
        { &page.excursionButton, false, true },
        { &page.landButton, false, true },
        { &page.heatMapLabel, false, true },
        { &page.legendBox, false, true },
        { &page.wireframeButton, true, false },
        { &page.meshQualityCombo, true, false },
        { &page.lightAngleSlider, true, false },
        { &page.lightIllustration, true, false },
        { &page.cutterIllustration, true, false },
        { &page.projectNameEditor, false, true },
        { &page.reportExportButton, false, true },
        { &page.coarseModelRefreshButton, false, true },
        { &page.discSideLabel, false, true },
        { &page.playheadReadGrooveButton, true, false },
        { &page.playheadWriteCoarseButton, false, true },
        { &page.markerCombo, true, true },
        { &page.waveform, true, true },
    };

    // Disc mode comes twice, so that it is checked both on first entry and on return from groove
    // mode, when children hidden in between have to come back.
    for (const auto mode : { false, true, false })
    {
        page.setMode (mode);
        dispatchPendingMessages();
        EXPECT_EQ (page.titleLabel.getText(), mode ? "Groove Microscope" : "Disc Statistics");

        for (const auto& c : cases)
            EXPECT_EQ (c.child->isVisible(), mode ? c.groove : c.disc) << c.child->getName() << (mode ? " groove" : " disc");

        // The editor shows the side indicators of the sides that exist, in disc mode only.
        if (mode)
        {
            EXPECT_FALSE (page.discSideButtons[1].isVisible());
        }

        // Groove mode shows every quantity's values; disc mode greys all but the heat map's.
        auto& excursionRow = *page.statsRows[InspectionPage::excursionRow];
        auto& widthRow = *page.statsRows[InspectionPage::widthRow];
        const auto white = juce::Colour (0xffffffff), grey = juce::Colour (0xff848484);
        EXPECT_EQ (widthRow.getValueLabel (StatsRow::head).findColour (juce::Label::textColourId), mode ? white : grey);
        EXPECT_EQ (excursionRow.getValueLabel (StatsRow::head).findColour (juce::Label::textColourId), white);
    }
}

// "Back to Lathe" and the page's other buttons that act once per click rest as controls that
// can be clicked: brighter than they are while disabled, and than a toggle that is off, as
// bright as each other, and brighter again under the pointer.
TEST_F (Page, PushButtonsRestLitWhileTheyCanBeClicked)
{
    // A difference in brightness, on a scale from 0 to 1, large enough not to come from rounding
    // or antialiasing.
    constexpr float clearly = 0.1f;
    // The wireframe button serves as the example of a toggle that is off. The assertion after it
    // makes sure that the reference really was measured in that state.
    const auto offToggle = brightestPixel (page.wireframeButton);
    ASSERT_FALSE (page.wireframeButton.getToggleState());
    const auto backText = paintedTextColour (page.microscopeCloseButton);

    const std::initializer_list<juce::TextButton*> pushButtons = {
        &page.microscopeCloseButton,
        &page.projectReportButton,
        &page.viewZoomBButton,
        &page.viewZoomCButton,
        &page.viewAngleAButton,
        &page.viewAngleBButton,
        &page.viewAngleCButton,
        &page.viewZoomAButton,
        &page.coarseModelRefreshButton,
        &page.reportExportButton,
        &page.jumpToPrevGrooveButton,
        &page.jumpToNextGrooveButton,
        &page.jumpToStartButton,
        &page.jumpToEndButton,
    };

    for (auto* button : pushButtons)
    {
        SCOPED_TRACE (button->getButtonText());
        // What divides this list from the one in the next test: a button here does something once
        // and has no state to show.
        ASSERT_FALSE (button->isToggleable());
        const auto resting = brightestPixel (*button);
        EXPECT_GT (resting, offToggle + clearly);
        EXPECT_EQ (paintedTextColour (*button), backText);
        EXPECT_GT (brightestPixel (*button, juce::Button::buttonOver), resting + clearly);

        // Enabled again right after the measurement, because the page and its buttons are shared
        // by all rounds of the loop.
        button->setEnabled (false);
        EXPECT_LT (brightestPixel (*button), resting - clearly);
        button->setEnabled (true);
    }
}

// The page's buttons that show a state draw it as they always have while it is off: dim at
// rest and brighter under the pointer, so that the side or mode not chosen stands apart from
// the chosen one. They tell their state to assistive software too.
TEST_F (Page, ButtonsShowingAStateRestDimWhileOff)
{
    const std::initializer_list<std::pair<const char*, juce::TextButton*>> stateButtons = {
        { "side A", &page.discSideButtons[0] },
        { "side B", &page.discSideButtons[1] },
        { "Wireframe", &page.wireframeButton },
        { "Zoom", &page.zoomModeButton },
        { "Dolly", &page.dollyModeButton },
        { "Excursion", &page.excursionButton },
        { "Width", &page.widthButton },
        { "Velocity", &page.velocityButton },
        { "Land", &page.landButton },
        { "Read (disc)", &page.playheadReadCoarseButton },
        { "Write (disc)", &page.playheadWriteCoarseButton },
        { "Read (groove)", &page.playheadReadGrooveButton },
        { "Write (groove)", &page.playheadWriteGrooveButton },
    };

    for (const auto& [name, button] : stateButtons)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (button->isToggleable());
        ASSERT_FALSE (button->getBounds().isEmpty());
        // Without a transport a Write button is disabled and would be drawn in its disabled look,
        // so the test enables it to measure the off state alone.
        button->setEnabled (true);
        // No notification is sent, so the page does not react by choosing another mode, side or
        // heat map while its buttons are being measured.
        button->setToggleState (false, juce::dontSendNotification);

        const auto off = button->findColour (juce::TextButton::textColourOffId);
        // The off colour is kept and only its alpha changes: 0x59 is 89 of 255, about 35 %, at
        // rest, and 0xe6 is 230 of 255, about 90 %, under the pointer.
        EXPECT_EQ (paintedTextColour (*button), off.withAlpha ((juce::uint8) 0x59));
        EXPECT_EQ (paintedTextColour (*button, juce::Button::buttonOver), off.withAlpha ((juce::uint8) 0xe6));
    }
}

TEST_F (Page, ListenersHearFromTheLastAddedToTheFirstAndOnlyOnce)
{
    std::vector<juce::String> log;
    ListenerLog first (log, "a"), second (log, "b");
    page.addListener (&first);
    page.addListener (&second);
    // Adding a listener again neither doubles its calls nor moves it to the end. If it moved, "a"
    // would come before "b" in the log.
    page.addListener (&first);

    page.microscopeCloseButton.triggerClick();
    // triggerClick() posts the click as a message, so the listeners hear nothing until the queue
    // is run. Running it after each action also keeps the order of the log fixed.
    dispatchPendingMessages();
    page.projectNameEditor.setText ("Side", juce::sendNotification);
    dispatchPendingMessages();
    page.microscopeMouseDown (MouseEvents::make (page.getMicroscope(), { 5.0f, 5.0f }, juce::ModifierKeys::rightButtonModifier));

    page.setMode (false);
    page.coarseModelRefreshButton.triggerClick();
    dispatchPendingMessages();

    const std::vector<juce::String> expected { "b close", "a close", "b name Side", "a name Side", "b menu", "a menu", "b refresh", "a refresh" };
    EXPECT_EQ (log, expected);
    // The listeners are locals and the page belongs to the fixture, so they have to be removed
    // before they go out of scope, or the page would be left with dangling pointers.
    page.removeListener (&first);
    page.removeListener (&second);
}

//==============================================================================
TEST_F (Page, PrerollMenuNamesRevolutionsInSecondsAndStoresTheChoice)
{
    // At 45 RPM a revolution takes 60 / 45 = 1.333 s. The menu shows multiples rounded to one
    // decimal: 1.3, 2.7, 4.0 and 5.3.
    setChoice (discSpeedRPMIndex, 1); // 45 RPM
    page.setMode (true);

    int ticked = 0;
    const auto texts = menuTexts (page.createPrerollMenu(), &ticked);
    const juce::StringArray expected { "No pre-roll", "Pre-roll 1 revolution (1.3 seconds)", "Pre-roll 2 revolutions (2.7 seconds)", "Pre-roll 3 revolutions (4.0 seconds)", "Pre-roll 4 revolutions (5.3 seconds)" };
    EXPECT_EQ (texts, expected);
    EXPECT_EQ (ticked, 1);

    struct Case
    {
        bool groove;
        int item;
        int groovePreroll, discPreroll;
    };

    // Item IDs start at 1 for no pre-roll, so item 3 means 2 revolutions. ID 0 is what a menu
    // returns when it closes without a choice, and it changes nothing. A choice goes to the
    // current mode and leaves the other mode's value alone.
    const Case cases[] = {
        { true, 3, 2, 0 },
        { true, 0, 2, 0 }, // dismissed
        { false, 5, 2, 4 },
        { false, 1, 2, 0 },
    };

    for (const auto& c : cases)
    {
        page.setMode (c.groove);
        page.prerollChosen (c.item);
        EXPECT_EQ (page.getPreroll (true), c.groovePreroll);
        EXPECT_EQ (page.getPreroll (false), c.discPreroll);
    }

    EXPECT_EQ (stored (true, "prerollGroove"), "2");
    EXPECT_EQ (stored (false, "prerollCoarse"), "0");

    // The menu reflects the current mode. The last case left disc mode without pre-roll, so item 1
    // is ticked although groove mode still holds 2 revolutions.
    menuTexts (page.createPrerollMenu(), &ticked);
    EXPECT_EQ (ticked, 1);
}

TEST_F (Page, OnlyARightClickOnTheSyncTextOpensThePrerollMenu)
{
    // On the desktop the page gets a native window, through which real mouse events can be sent
    // further down. An open popup menu counts as one more desktop component, which is how the test
    // detects it.
    page.addToDesktop (0);
    page.setVisible (true);
    const auto onText = page.dawSyncLabel.getBounds().getCentre().toFloat();
    const auto countWindows = []
    { return juce::Desktop::getInstance().getNumComponents(); };
    const auto before = countWindows();

    // Two near misses: the left button on the text, and the right button 200 pixels above it.
    // Neither may open a window.
    page.mouseDown (MouseEvents::make (page, onText));
    page.mouseDown (MouseEvents::make (page, onText.translated (0.0f, -200.0f), juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (countWindows(), before);

    // The menu's window opens at once; asked no later, a loaded machine cannot close it first.
    // A real press finds its way to the page through the text, also where the editor has the
    // page let clicks on itself through.
    page.setInterceptsMouseClicks (false, true);
    auto* peer = page.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto press = [peer, onText] (juce::ModifierKeys mods)
    { peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, onText, mods, juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis()); };

    press (juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (countWindows(), before + 1);
    // An event with no buttons held is the release. It ends the press, so that the mouse source
    // does not carry a held button into later tests.
    press ({});

    // Closing the menu from outside counts as no choice, which is why the pre-roll is still 0
    // afterwards.
    juce::PopupMenu::dismissAllActiveMenus();
    dispatchPendingMessages();
    EXPECT_EQ (page.getPreroll (true), 0);
    page.removeFromDesktop();
}

// Uses its own fixtures, because the write and sync settings of one case must not reach the next
// and because the page needs a host here.
TEST (PageInReaper, WriteMovesTheHostByTheOffsetLessThePrerollOnlyForTheUsersMoves)
{
    struct Case
    {
        int reason;
        bool write, sync;
        double cursor; // -1: the host stays
    };

    // The host goes to offset + play head - pre-roll. A revolution at 33 1/3 RPM lasts 1.8 s, so
    // two take 3.6 s: 100 + 1.0 - 3.6 = 97.4, and from the start 100 + 0 - 3.6 = 96.4. A move made
    // by the editor, or with Write or sync off, leaves the host alone.
    const Case cases[] = {
        { InspectionPage::byStatistic, true, true, 97.4 }, // 100 + 1.0 - 2 x 60 / 33 1/3
        { InspectionPage::byEditor, true, true, -1.0 },
        { InspectionPage::byStart, true, true, 96.4 },
        { InspectionPage::byStatistic, false, true, -1.0 },
        { InspectionPage::byStatistic, true, false, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.reason) + (c.write ? " write" : "") + (c.sync ? " sync" : ""));
        PageFixture f (true);
        f.setChoice (hostPlayHeadSyncIndex, c.sync ? 1 : 0);
        f.page.setMode (true);
        ASSERT_TRUE (f.page.playheadWriteGrooveButton.isEnabled());
        // The notification is what makes the page store the setting. In the case without Write the
        // button is off already, so nothing changes and nothing is stored, hence "(none)".
        f.page.playheadWriteGrooveButton.setToggleState (c.write, juce::sendNotification);
        f.page.prerollChosen (3);
        f.loadAudio (5.0, 400.0, 100.0);
        // Set after the preparation and right before the move under test, so that an earlier move
        // of the host cannot be taken for this one.
        f.reaper.editCursor = -1.0;

        f.page.setPlayheadTime (c.reason == InspectionPage::byStart ? 0.0 : 1.0, c.reason);
        dispatchPendingMessages();
        EXPECT_NEAR (f.reaper.editCursor, c.cursor, 1e-9);
        EXPECT_EQ (f.stored (true, "writeGroove"), c.write ? "1" : "(none)");
    }
}

TEST_F (Page, HeatMapButtonsKeepExactlyOneOn)
{
    page.setMode (false);
    dispatchPendingMessages();
    ASSERT_TRUE (page.excursionButton.getToggleState());

    // The second round clicks the button that is already on. It has to stay on, where a plain
    // toggle would switch off and leave no heat map chosen.
    for (int click = 0; click < 2; ++click)
    {
        page.widthButton.triggerClick();
        dispatchPendingMessages();
        EXPECT_TRUE (page.widthButton.getToggleState());
        EXPECT_FALSE (page.excursionButton.getToggleState());
        EXPECT_FALSE (page.velocityButton.getToggleState());
        EXPECT_FALSE (page.landButton.getToggleState());
        EXPECT_EQ (page.getMicroscope().getHeatMapMode(), 1);
        EXPECT_EQ (page.waveform.getDisplayChannel(), 1);
    }
}

TEST_F (Page, ZoomModeLooksStraightDownAndDollyGivesTheAngleBack)
{
    page.setMode (true); // dolly on by default
    dispatchPendingMessages();
    ASSERT_TRUE (page.dollyModeButton.getToggleState());
    page.camAngleSlider.setValue (40.0, juce::sendNotificationSync);
    // The camera's angle is the slider's value minus 90 degrees, in radians: 40 - 90 = -50
    // degrees. The slider's 90 is therefore angle 0, straight down.
    EXPECT_FLOAT_EQ ((float) page.getMicroscope().getCamera().viewAngle.getTarget(), (float) (-50.0 * juce::MathConstants<double>::pi / 180.0));

    // The two buttons act as one switch: the zoom mode looks straight down and greys the angle.
    page.zoomModeButton.triggerClick();
    dispatchPendingMessages();

    EXPECT_TRUE (page.zoomModeButton.getToggleState());
    EXPECT_FALSE (page.dollyModeButton.getToggleState());
    EXPECT_FALSE (page.getMicroscope().isDollyMode());
    EXPECT_EQ (page.camAngleSlider.getValue(), 90.0);
    EXPECT_FALSE (page.camAngleSlider.isEnabled());

    for (auto* control : std::initializer_list<juce::Component*> { &page.camAngleSlider, &page.viewAngleAButton, &page.viewAngleCButton, &page.camAngleLabel })
        EXPECT_NEAR (control->getAlpha(), 0.3f, 0.01f);

    page.dollyModeButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_TRUE (page.getMicroscope().isDollyMode());
    EXPECT_FALSE (page.zoomModeButton.getToggleState());
    // The angle set before the switch to zoom mode comes back, so the 90 shown meanwhile did not
    // overwrite it.
    EXPECT_EQ (page.camAngleSlider.getValue(), 40.0);
    EXPECT_TRUE (page.viewAngleBButton.isEnabled());
    EXPECT_EQ (page.camAngleLabel.getAlpha(), 1.0f);

    page.viewAngleBButton.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (page.camAngleSlider.getValue(), 15.0);
}

TEST_F (Page, MagnificationButtonsSetTheZoomAndTheSliderFollowsInOneTick)
{
    auto& microscope = page.getMicroscope();
    microscope.setDiscDiameter (300.0f);

    // The expected zoom is a function so that the microscope works it out at the time of the
    // comparison, after the click.
    struct Case
    {
        juce::Button* button;
        std::function<float()> zoom;
    };

    const Case cases[] = {
        { &page.viewZoomBButton, []
          { return 700.0f; } },
        { &page.viewZoomAButton, [&]
          { return microscope.fitZoom(); } },
        { &page.viewZoomCButton, [&]
          { return microscope.zoomForMagnification (203.0f); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getButtonText());
        c.button->triggerClick();
        dispatchPendingMessages();
        EXPECT_FLOAT_EQ (microscope.getZoom(), c.zoom());
        // The buttons set the microscope's zoom, and the slider catches up on the page's next
        // timer tick.
        tick (50.0);
        EXPECT_FLOAT_EQ ((float) page.viewZoomSlider.getValue(), microscope.getZoom());
    }

    // The slider drives the zoom, kept in its range.
    page.viewZoomSlider.setValue (2000.0, juce::sendNotificationSync);
    EXPECT_EQ (microscope.getZoom(), 2000.0f);
}

TEST_F (Page, LightSliderRunsBackwardsAndDimsWhileTheWholeDiscShows)
{
    auto& microscope = page.getMicroscope();
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (700.0f);

    // The light's angle is 90 minus the slider, so 10 gives 80. The user value is what was asked
    // for and the target is what the light moves to; they agree while the zoom is close enough to
    // use the slider's light.
    page.lightAngleSlider.setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (microscope.getCamera().lightAngle.getUserValue(), 80.0);
    EXPECT_EQ (microscope.getCamera().lightAngle.getTarget(), 80.0);
    EXPECT_EQ (page.lightIllustration.getLightAngle(), 80.0f);
    tick (50.0);
    EXPECT_EQ (page.lightAngleSlider.getAlpha(), 1.0f);

    // At the zoom that fits the whole disc the slider still stores the wish, 90 - 30 = 60, but the
    // target does not follow. The dimming arrives with a timer tick, as the page looks at the zoom
    // there.
    microscope.setZoom (microscope.fitZoom());
    tick (50.0);
    EXPECT_NEAR (page.lightAngleSlider.getAlpha(), 0.3f, 0.01f);
    page.lightAngleSlider.setValue (30.0, juce::sendNotificationSync);
    EXPECT_EQ (microscope.getCamera().lightAngle.getUserValue(), 60.0);
    EXPECT_NE (microscope.getCamera().lightAngle.getTarget(), 60.0) << "the whole disc keeps its fixed light";
}

TEST_F (Page, ShiftFliesTheCameraAtTheFlySpeedOnTheClock)
{
    auto& microscope = page.getMicroscope();
    // 800 records at 400 a second are 2 s of groove, the same length as the audio loaded below, so
    // the play head and the camera cover the same range.
    const auto groove = spiral (800);
    microscope.setRpm (6000.0);
    microscope.setSampleRate (400.0);
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    page.setMode (true);
    loadAudio (2.0, 400.0);
    dispatchPendingMessages();
    // Runs the timer callback once without moving the clock, so the page has settled in groove
    // mode before Shift is held.
    tick (0.0);

    modifiers = juce::ModifierKeys::shiftModifier;
    page.setPlayheadTime (1.0, InspectionPage::byOverlayDrag);
    dispatchPendingMessages();
    ASSERT_TRUE (page.isFlying());
    EXPECT_EQ (microscope.getViewTime(), 0.0) << "the camera stays until the fly moves it";

    // 0.001 s of groove per second: 1 s of groove takes 1000 ticks of a second each.
    for (int i = 0; i < 999; ++i)
        tick (1000.0);

    // After 999 ticks of 0.001 s the camera stands at 0.999, still short of its goal of 1.0. The
    // play head follows the camera during the flight and does not wait at the goal.
    EXPECT_TRUE (page.isFlying());
    EXPECT_TRUE (page.flySpeedSlider.isVisible());
    EXPECT_NEAR (microscope.getViewTime(), 0.999, 1e-9);
    EXPECT_NEAR (page.getPlayheadTime(), 0.999, 1e-9);

    tick (1000.0);
    // The thousandth tick covers the rest of the way and this one leaves room for the fly to
    // notice its arrival. The speed slider and its icon are checked after one more tick, since
    // they are shown and hidden by the timer.
    tick (1000.0);
    EXPECT_FALSE (page.isFlying());
    tick (50.0);
    EXPECT_FALSE (page.flySpeedSlider.isVisible());
    EXPECT_FALSE (page.flySpeedIcon.isVisible());

    // A gap of five seconds moves one second's worth at most.
    page.setPlayheadTime (0.0, InspectionPage::byOverlayPress);
    dispatchPendingMessages();
    ASSERT_TRUE (page.isFlying());
    const auto from = microscope.getViewTime();
    // Flying back from 1.0 towards 0.0, an uncapped step of 5 s would move 0.005; the cap holds it
    // to 0.001. A stalled timer therefore does not make the camera leap.
    tick (5000.0);
    EXPECT_NEAR (microscope.getViewTime(), from - 0.001, 1e-9);

    // Without Shift the camera jumps, and the fly stops.
    modifiers = {};
    page.setPlayheadTime (0.5, InspectionPage::byOverlayPress);
    dispatchPendingMessages();
    EXPECT_FALSE (page.isFlying());
    EXPECT_NEAR (microscope.getViewTime(), 0.5, 1e-9);

    // A page tick between a click and its delivery must not turn the click into the fly's place.
    modifiers = juce::ModifierKeys::shiftModifier;
    // The camera stands at 0.5 and one tick takes it to 0.501. The click on 0.25 is then still
    // waiting when another tick arrives, and the position clicked has to win over the fly's next
    // place, about 0.502.
    page.setPlayheadTime (1.5, InspectionPage::byOverlayPress);
    dispatchPendingMessages();
    tick (1000.0);
    ASSERT_TRUE (page.isFlying());
    modifiers = {};
    page.setPlayheadTime (0.25, InspectionPage::byOverlayPress);
    tick (1000.0);
    dispatchPendingMessages();
    EXPECT_FALSE (page.isFlying());
    EXPECT_NEAR (microscope.getViewTime(), 0.25, 1e-9);
    EXPECT_NEAR (page.getPlayheadTime(), 0.25, 1e-9);
}

TEST_F (Page, APositionClickedRepeatedlyVisitsEachOccurrence)
{
    loadAudio (4.0, 400.0);
    const ExtremaTracker none (true);
    // The three narrowest places lie at records 400, 800 and 1200, which at 400 a second are 1, 2
    // and 3 s. The third argument of setStats() supplies the width row's minimum.
    const auto narrowest = trackerAt (false, { { 5e-5, 400 }, { 6e-5, 800 }, { 7e-5, 1200 } });
    page.setStats (none, none, narrowest, none, none, 400.0);

    auto& row = *page.statsRows[InspectionPage::widthRow];
    EXPECT_EQ (row.getPositions (StatsRow::min), (juce::Array<double> { 1.0, 2.0, 3.0 }));

    // Each click goes to the position after the one the play head stands on, and after the last
    // comes the first again. The fourth click shows the return to 1.0.
    for (const auto expected : { 1.0, 2.0, 3.0, 1.0 })
    {
        page.statsRowPositionClicked (row, row.getPositions (StatsRow::min));
        dispatchPendingMessages();
        EXPECT_EQ (page.getPlayheadTime(), expected);
    }
}

TEST_F (Page, ARowClickChoosesItsHeatMapOnlyInDiscMode)
{
    page.setMode (true);
    // In groove mode the click leaves both the buttons and the microscope's heat map as they were;
    // mode 0 is still the excursion.
    page.statsRowClicked (*page.statsRows[InspectionPage::widthRow]);
    dispatchPendingMessages();
    EXPECT_FALSE (page.widthButton.getToggleState());
    EXPECT_EQ (page.getMicroscope().getHeatMapMode(), 0);

    page.setMode (false);
    dispatchPendingMessages();
    page.setWidthLegendRange (0.0000734, 0.0000751, 0.0000799);
    page.statsRowClicked (*page.statsRows[InspectionPage::widthRow]);
    dispatchPendingMessages();

    EXPECT_TRUE (page.widthButton.getToggleState());
    EXPECT_FALSE (page.excursionButton.getToggleState());
    EXPECT_EQ (page.getMicroscope().getHeatMapMode(), 1);
    EXPECT_EQ (page.waveform.getDisplayChannel(), 1);
    // The widest value given, 79.9 um, is rounded up to the next 10 um for the end of the scale.
    EXPECT_EQ (page.legendBox.getRamp().high2, 0.00008f);

    const auto white = juce::Colour (0xffffffff), grey = juce::Colour (0xff848484);
    const auto colour = [this] (int row, StatsRow::Column column)
    { return page.statsRows[row]->getValueLabel (column).findColour (juce::Label::textColourId); };
    const auto caption = [this] (int row)
    { return page.statsRows[row]->getCaptionLabel().findColour (juce::Label::textColourId); };

    // The chosen quantity keeps its caption and values white and the others turn grey. The
    // diameter row's play head value stays white too, although its caption is grey.
    EXPECT_EQ (caption (InspectionPage::widthRow), white);
    EXPECT_EQ (colour (InspectionPage::widthRow, StatsRow::max), white);
    EXPECT_EQ (caption (InspectionPage::diameterRow), grey);
    EXPECT_EQ (colour (InspectionPage::diameterRow, StatsRow::head), white);
    EXPECT_EQ (caption (InspectionPage::excursionRow), grey);
    EXPECT_EQ (colour (InspectionPage::landRow, StatsRow::min), grey);

    // The Diameter row has no heat map.
    page.statsRowClicked (*page.statsRows[InspectionPage::diameterRow]);
    dispatchPendingMessages();
    EXPECT_TRUE (page.widthButton.getToggleState());
}

//==============================================================================
TEST_F (Page, HeadValuesAtThePlayHeadInBothModes)
{
    auto& microscope = page.getMicroscope();
    auto& rows = page.statsRows;

    // Four records a revolution: the land needs a revolution behind it.
    const auto groove = spiral (6);
    microscope.setRpm (6000.0);
    microscope.setSampleRate (400.0);
    microscope.setGrooveData (groove.data(), (int) groove.size(), 0.0);
    page.setMode (true);
    loadAudio (6.0 / 400.0, 400.0);

    struct Case
    {
        double seconds;
        const char *diameter, *excursion, *width, *velocity, *land;
    };

    // The land is the gap between this groove's outer wall and the inner wall one revolution
    // earlier. Record 4: 99.97 mm of record 0 less 99.67 mm gives 300 um; record 5: 99.87 mm less
    // 99.58 mm gives 290 um. Before record 4 there is no earlier groove and the text is "...".
    const Case grooveCases[] = {
        { 0.0, "200.0", "0.0", "60.0", "0.0", "..." },
        { 0.0075, "199.4", "15.0", "90.0", "4.0", "..." }, // record 3: a revolution not yet behind
        { 0.01, "199.2", "20.0", "100.0", "4.0", "300.0" }, // record 4
        { 1.0, "199.0", "25.0", "110.0", "4.0", "290.0" }, // clamped to the last record
    };

    const auto check = [&] (const Case& c)
    {
        SCOPED_TRACE (c.seconds);
        page.setPlayheadTime (c.seconds);
        dispatchPendingMessages();
        EXPECT_EQ (rows[InspectionPage::diameterRow]->getText (StatsRow::head), c.diameter);
        EXPECT_EQ (rows[InspectionPage::excursionRow]->getText (StatsRow::head), c.excursion);
        EXPECT_EQ (rows[InspectionPage::widthRow]->getText (StatsRow::head), c.width);
        EXPECT_EQ (rows[InspectionPage::velocityRow]->getText (StatsRow::head), c.velocity);
        EXPECT_EQ (rows[InspectionPage::landRow]->getText (StatsRow::head), c.land);
    };

    for (const auto& c : grooveCases)
        check (c);

    EXPECT_DOUBLE_EQ (page.cutterIllustration.getGrooveWidth(), groove.back().outerWall - groove.back().innerWall);
    // The illustration gets the same last record: the centre between its walls lies 5 x 5 um = 25
    // um from the base.
    EXPECT_NEAR (page.cutterIllustration.getExcursion(), 2.5e-5, 1e-12);

    // The disc model: the larger wall excursion; a land of -1 is none.
    std::vector<CoarseRecord> coarse { { 0.14, -3e-5, 2e-5, 7e-5, 0.12, 1.5e-5 }, { 0.13, 1e-5, -4e-5, 8e-5, 0.2, CoarseRecord::noLand } };
    page.setMode (false);
    microscope.setSampleRate (195.0);
    microscope.setCoarseData (coarse.data(), (int) coarse.size());
    loadAudio (2.0 / 195.0, 195.0, 0.0, 4);

    // The first record's walls move by 30 and 20 um, so the excursion is 30, and 0.12 m/s reads
    // 12.0 cm/s. The time 1.0 lies past the two records, so it is held at the last one, where the
    // larger excursion is 40.
    for (const auto& c : { Case { 0.0, "280.0", "30.0", "70.0", "12.0", "15.0" }, Case { 1.0, "260.0", "40.0", "80.0", "20.0", "..." } })
        check (c);

    // No records: zeros, and no land.
    microscope.setCoarseData (nullptr, 0);
    check ({ 0.0, "0.0", "0.0", "0.0", "0.0", "..." });
}

TEST_F (Page, PlayHeadStaysOnTheWaveformAndShowsHostTime)
{
    // The offset is added for display alone: the play head runs from 0 to 3 s while the labels
    // show 100 to 103 s. The revolution count is 103 / 1.8 = 57.2.
    loadAudio (3.0, 400.0, 100.0);
    EXPECT_EQ (page.positionEndLabel.getText(), "/  01:43.000");
    EXPECT_EQ (page.revolutionEndLabel.getText(), "/  57.2"); // 103 s at 33 1/3 RPM

    struct Case
    {
        double requested, playhead;
        const char* position;
    };

    for (const auto& c : { Case { -3.0, 0.0, "01:40.000" }, Case { 1.5, 1.5, "01:41.500" }, Case { 7.0, 3.0, "01:43.000" } })
    {
        // Emptied first, because the clamped case may set the play head to the 0 it already has.
        // The label has to be written again even then.
        page.positionValueLabel.setText ({}, juce::dontSendNotification);
        page.setPlayheadTime (c.requested);
        EXPECT_EQ (page.getPlayheadTime(), c.playhead);
        dispatchPendingMessages(); // the page hears of every move, clamped or not
        EXPECT_EQ (page.positionValueLabel.getText(), c.position);
    }

    // The jump buttons: a revolution (1.8 s) either way, the start and the end.
    page.setPlayheadTime (1.0);
    dispatchPendingMessages();

    // The buttons run one after another from 1.0: a revolution later is 2.8, a revolution earlier
    // is 1.0 again. jumpToPrevGrooveButton is the one that goes later in time and
    // jumpToNextGrooveButton the one that goes earlier.
    for (const auto& [button, expected] : { std::pair { &page.jumpToPrevGrooveButton, 2.8 }, std::pair { &page.jumpToNextGrooveButton, 1.0 }, std::pair { &page.jumpToEndButton, 3.0 }, std::pair { &page.jumpToStartButton, 0.0 } })
    {
        button->triggerClick();
        dispatchPendingMessages();
        EXPECT_NEAR (page.getPlayheadTime(), expected, 1e-9);
    }

    // An empty capture: the play head stays at 0 and the end shows the offset.
    loadAudio (0.0, 400.0, 12.0);
    page.setPlayheadTime (2.0);
    EXPECT_EQ (page.getPlayheadTime(), 0.0);
    // With no samples the zoom slider still gets a range of 1 to 2, so its minimum and maximum do
    // not coincide.
    EXPECT_EQ (page.waveformZoomSlider.getMinimum(), 1.0);
    EXPECT_EQ (page.waveformZoomSlider.getMaximum(), 2.0);
}

TEST_F (Page, MicroscopeDragMovesThePlayHeadBySecondsPerPixel)
{
    auto& microscope = page.getMicroscope();
    microscope.setDiscDiameter (300.0f);
    microscope.setZoom (700.0f);
    loadAudio (10.0, 400.0);
    page.setPlayheadTime (5.0);
    dispatchPendingMessages();

    // Rounded to float before use, as the page's own scale is. Without the cast, forty pixels'
    // worth of rounding difference could exceed the 1e-9 allowed.
    const auto perPixel = (double) (float) (microscope.secondsInView() / microscope.getHeight());
    page.microscopeMouseDown (MouseEvents::make (microscope, { 100.0f, 100.0f }));
    // The drag is measured from the press, which noted the play head at 5.0. Dragging down by 40
    // pixels moves 40 steps later, and dragging up moves earlier.
    page.microscopeMouseDrag (MouseEvents::make (microscope, { 100.0f, 140.0f }, {}, true));
    EXPECT_NEAR (page.getPlayheadTime(), 5.0 + 40.0 * perPixel, 1e-9);

    // Far past the start: clamped.
    page.microscopeMouseDrag (MouseEvents::make (microscope, { 100.0f, -1.0e6f }, {}, true));
    EXPECT_EQ (page.getPlayheadTime(), 0.0);

    // A view with no height has no scale: nothing moves.
    page.setPlayheadTime (5.0);
    // Seconds per pixel divide by the height, so a height of 0 must leave the play head where it
    // is and not produce an infinite or undefined time.
    microscope.setSize (548, 0);
    page.microscopeMouseDrag (MouseEvents::make (microscope, { 100.0f, 300.0f }, {}, true));
    EXPECT_EQ (page.getPlayheadTime(), 5.0);
}

//==============================================================================
TEST_F (Page, FirstUseRestoresEachModesDefaults)
{
    // Entering a mode restores its settings. With nothing stored, each mode falls back to its own
    // defaults: markers 1 and Read off in groove mode, markers 2 and Read on in disc mode.
    page.setMode (true);
    dispatchPendingMessages();
    auto& microscope = page.getMicroscope();
    EXPECT_EQ (microscope.getZoom(), 32.0f);
    EXPECT_EQ (page.camAngleSlider.getValue(), 90.0);
    EXPECT_TRUE (page.dollyModeButton.getToggleState());
    EXPECT_TRUE (microscope.isDollyMode());
    EXPECT_EQ (page.markerCombo.getSelectedId(), 1);
    EXPECT_EQ (microscope.getReticleMode(), 1);
    EXPECT_EQ (page.lightAngleSlider.getValue(), 40.0);
    EXPECT_EQ (page.lightIllustration.getColourMode(), 0);
    EXPECT_FALSE (page.wireframeButton.getToggleState());
    EXPECT_EQ (page.meshQualityCombo.getSelectedId(), 1);
    EXPECT_FALSE (page.isReadOn());
    EXPECT_FALSE (page.isWriteOn());
    EXPECT_FALSE (page.playheadWriteGrooveButton.isEnabled()) << "no transport to write to";
    EXPECT_EQ (page.getPreroll (true), 0);
    EXPECT_TRUE (page.haveSettingsBeenRestored());

    page.setMode (false);
    dispatchPendingMessages();
    EXPECT_EQ (page.markerCombo.getSelectedId(), 2);
    EXPECT_TRUE (page.excursionButton.getToggleState());
    EXPECT_TRUE (page.isReadOn());
    EXPECT_FALSE (page.isWriteOn());

    // Restoring writes nothing back.
    EXPECT_EQ (stored (true, "viewZoom"), "(none)");
    EXPECT_EQ (stored (false, "markers"), "(none)");
}

TEST (PageSettings, StoredValuesAreAppliedOrFallBack)
{
    struct Case
    {
        bool groove;
        const char *key, *value;
        // Receives the page after the setting was stored, the mode entered and the messages
        // delivered.
        std::function<void (InspectionPage&)> check;
    };

    // Out-of-range or unreadable values lead to different results by key. Markers, mesh detail and
    // zoom fall back to the mode's default, a pre-roll of 99 is limited to 4, a heat map of 7
    // leaves all buttons off, and Write is refused without a transport. The stored mesh detail
    // counts from 1 and the microscope's from 0, so 4 becomes 3.
    const Case cases[] = {
        { true, "markers", "0", [] (InspectionPage& p)
          { EXPECT_EQ (p.markerCombo.getSelectedId(), 1); } },
        { true, "markers", "x", [] (InspectionPage& p)
          { EXPECT_EQ (p.markerCombo.getSelectedId(), 1); } },
        { false, "markers", "0", [] (InspectionPage& p)
          { EXPECT_EQ (p.markerCombo.getSelectedId(), 2); } },
        { true, "markers", "3", [] (InspectionPage& p)
          { EXPECT_EQ (p.getMicroscope().getReticleMode(), 3); } },
        { true, "meshDetail", "0", [] (InspectionPage& p)
          { EXPECT_EQ (p.meshQualityCombo.getSelectedId(), 1); } },
        { true, "meshDetail", "4", [] (InspectionPage& p)
          { EXPECT_EQ (p.getMicroscope().getMeshDetail(), 3); } },
        { true, "viewMagMode", "1.0", [] (InspectionPage& p)
          {
              EXPECT_TRUE (p.zoomModeButton.getToggleState());
              EXPECT_FALSE (p.getMicroscope().isDollyMode());
          } },
        { false, "heatMapMode", "7", [] (InspectionPage& p)
          {
              for (auto* b : { &p.excursionButton, &p.widthButton, &p.velocityButton, &p.landButton })
                  EXPECT_FALSE (b->getToggleState());
          } },
        { false, "heatMapMode", "3", [] (InspectionPage& p)
          { EXPECT_EQ (p.getMicroscope().getHeatMapMode(), 3); } },
        { true, "writeGroove", "1", [] (InspectionPage& p)
          {
              EXPECT_FALSE (p.playheadWriteGrooveButton.getToggleState());
              EXPECT_FALSE (p.playheadWriteGrooveButton.isEnabled());
          } },
        { true, "readGroove", "1", [] (InspectionPage& p)
          { EXPECT_TRUE (p.isReadOn()); } },
        { true, "viewZoom", "nan", [] (InspectionPage& p)
          { EXPECT_EQ (p.getMicroscope().getZoom(), 32.0f); } },
        { true, "viewZoom", "123.5", [] (InspectionPage& p)
          { EXPECT_EQ (p.getMicroscope().getZoom(), 123.5f); } },
        { true, "prerollGroove", "99", [] (InspectionPage& p)
          { EXPECT_EQ (p.getPreroll (true), 4); } },
        { true, "lightPos", "20", [] (InspectionPage& p)
          { EXPECT_EQ (p.getMicroscope().getCamera().lightAngle.getUserValue(), 70.0); } },
        { true, "lightColour", "2", [] (InspectionPage& p)
          { EXPECT_EQ (p.lightIllustration.getColourMode(), 2); } },
        { true, "wireframe", "1", [] (InspectionPage& p)
          { EXPECT_TRUE (p.getMicroscope().isWireframe()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + " = " + c.value + (c.groove ? " (groove)" : " (disc)"));
        // A new fixture per case, because a mode's settings are read when it is entered and a
        // value from one case would otherwise still be in place for the next.
        PageFixture f;
        f.store (c.groove, c.key, c.value);
        f.page.setMode (c.groove);
        dispatchPendingMessages();
        c.check (f.page);
    }
}

TEST_F (Page, LeavingSavesTheViewOfTheModeOnly)
{
    page.setMode (false);
    dispatchPendingMessages();
    page.getMicroscope().setZoom (250.0f);
    page.landButton.triggerClick();
    dispatchPendingMessages();
    // The close button saves the current mode's view. The groove section stays empty, and the
    // light's position is missing from the disc section because disc mode has no light slider.
    page.microscopeCloseButton.triggerClick();
    dispatchPendingMessages();

    EXPECT_EQ (stored (false, "viewZoom"), "250.0");
    EXPECT_EQ (stored (false, "heatMapMode"), "3");
    EXPECT_EQ (stored (false, "markers"), "2");
    EXPECT_EQ (stored (false, "viewMagMode"), "1");
    EXPECT_EQ (stored (false, "viewAngle"), "90.0");
    EXPECT_EQ (stored (true, "viewZoom"), "(none)");
    EXPECT_EQ (stored (false, "lightPos"), "(none)");

    page.setMode (true);
    dispatchPendingMessages();
    page.wireframeButton.triggerClick();
    page.lightAngleSlider.setValue (70.0, juce::sendNotificationSync);
    dispatchPendingMessages();
    // Called directly here, in groove mode. The heat map is left out of the groove section because
    // it belongs to the disc.
    page.saveViewSettings();

    for (const auto* key : { "markers", "viewMagMode", "viewZoom", "viewAngle", "lightColour", "lightPos", "wireframe", "meshDetail" })
        EXPECT_NE (stored (true, key), "(none)") << key;

    EXPECT_EQ (stored (true, "wireframe"), "1");
    EXPECT_EQ (stored (true, "lightPos"), "70.0");
    EXPECT_EQ (stored (true, "heatMapMode"), "(none)");
}

TEST_F (Page, LegendFollowsTheQuantityAndTheUnits)
{
    page.setMode (false);
    dispatchPendingMessages();
    page.setWidthLegendRange (0.0000734, 0.0000751, 0.0000799);
    page.setLandLegendRange (0.000002);

    // The ends are rounded outwards to whole tens of micrometres: 73.4 down to 70 and 79.9 up to
    // 80. The middle value stays unrounded as the offset, 75.1.
    const auto width = page.getMicroscope().getHeatRamp (MicroscopeComponent::widthHeat);
    EXPECT_EQ (width.low1, 0.00007f);
    EXPECT_EQ (width.high1, 0.00007f);
    EXPECT_EQ (width.low2, 0.00008f);
    EXPECT_EQ (width.high2, 0.00008f);
    EXPECT_EQ (page.getWidthLegendOffset(), 0.0000751);

    const auto land = page.getMicroscope().getHeatRamp (MicroscopeComponent::landHeat);
    EXPECT_EQ (land.low1, 0.000002f);
    EXPECT_EQ (land.high1, 0.00001f);
    EXPECT_EQ (land.high2, 0.00001f);

    struct Case
    {
        juce::Button* button;
        bool imperial;
        const char* rows;
    };

    // 80 um are 80 / 25.4 = 3.15 mil. The velocity legend keeps cm/s even with imperial units. The
    // bar joins the two rows, and its empty side is the row of the normal range, which has no
    // text.
    const Case cases[] = {
        { &page.widthButton, false, "> 80 \xce\xbcm|" },
        { &page.widthButton, true, "> 3.15 mil|" },
        { &page.velocityButton, true, "> 40.0 cm/s|" },
        { &page.landButton, false, "|< 2 \xce\xbcm" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button->getButtonText() + (c.imperial ? " imperial" : " metric"));
        page.setImperial (c.imperial);
        c.button->triggerClick();
        dispatchPendingMessages();

        // Two rows: the high end over the normal range, or the normal range over the low end.
        const auto rows = page.legendBox.getRows();
        ASSERT_EQ (rows.size(), 2);
        EXPECT_EQ (rows[0].text + "|" + rows[1].text, juce::String::fromUTF8 (c.rows));
    }
}

TEST_F (Page, UnitsSwitchReformatsTheTable)
{
    loadAudio (1.0, 400.0);
    const ExtremaTracker none (true);
    // The second argument supplies the excursion's maximum and the fifth the velocity's. 2.54e-5 m
    // are 25.4 um or 1 mil, and 0.254 m/s are 25.4 cm/s or 10 inches a second, so both rows read
    // 25.4 before the switch. An empty tracker gives "...".
    page.setStats (none, trackerAt (true, { { 2.54e-5, 40 } }), none, none, trackerAt (true, { { 0.254, 80 } }), 400.0);
    auto& excursion = *page.statsRows[InspectionPage::excursionRow];
    auto& velocity = *page.statsRows[InspectionPage::velocityRow];
    EXPECT_EQ (excursion.getText (StatsRow::max), "25.4");
    EXPECT_EQ (velocity.getText (StatsRow::max), "25.4");
    EXPECT_EQ (page.statsRows[InspectionPage::landRow]->getText (StatsRow::min), "...");

    page.setImperial (true);
    EXPECT_EQ (excursion.getText (StatsRow::max), "1.00");
    EXPECT_EQ (excursion.getUnitLabel().getText(), "mil");
    EXPECT_EQ (velocity.getText (StatsRow::max), "10.00");
    EXPECT_EQ (velocity.getUnitLabel().getText(), "IPS");
    EXPECT_EQ (page.statsRows[InspectionPage::diameterRow]->getUnitLabel().getText(), "inch");
}

TEST_F (Page, DiscModeDiameterRunsFromTheLastRecordToTheFirst)
{
    // The radius falls by 10 um a record, so the largest diameter, 2 x 146 = 292 mm, is at time 0
    // and the smallest at record 1949. The trackers are all empty, which shows that the disc's
    // diameter range comes from the records themselves.
    std::vector<CoarseRecord> coarse (1950);

    for (size_t i = 0; i < coarse.size(); ++i)
        coarse[i].centreRadius = 0.146 - 1e-5 * (double) i;

    page.setMode (false);
    page.getMicroscope().setCoarseData (coarse.data(), (int) coarse.size());
    const ExtremaTracker none (true);
    // Sets the row to "-". The play head column still reads "-" at the end, as setStats() fills
    // the minimum and maximum but not that column.
    page.clearStats();
    page.setStats (none, none, none, none, none, 195.0);

    const auto& diameter = *page.statsRows[InspectionPage::diameterRow];
    ASSERT_EQ (diameter.getPositions (StatsRow::min).size(), 1);
    EXPECT_DOUBLE_EQ (diameter.getPositions (StatsRow::min)[0], 1949.0 / 195.0); // 9.994... s
    EXPECT_EQ (diameter.getPositions (StatsRow::max), (juce::Array<double> { 0.0 }));
    EXPECT_EQ (diameter.getText (StatsRow::max), "292.0");
    EXPECT_EQ (diameter.getText (StatsRow::head), "-");

    // Without records both show that there is nothing; groove mode leaves the row alone.
    page.getMicroscope().setCoarseData (nullptr, 0);
    // With the records gone, setStats() also has to clear the position found before, or a click on
    // the row would still jump to it.
    page.setStats (none, none, none, none, none, 195.0);
    EXPECT_EQ (diameter.getText (StatsRow::min), "...");
    EXPECT_TRUE (diameter.getPositions (StatsRow::min).isEmpty());

    page.setMode (true);
    page.clearStats();
    page.setStats (none, none, none, none, none, 195.0);
    EXPECT_EQ (diameter.getText (StatsRow::min), "-");
}

TEST_F (Page, APageSavesItsViewWhenItGoesOnlyIfItWasRestored)
{
    // Two more pages on the same settings as the fixture's page, which is not shown in this test
    // either. Entering a mode is what marks a page as restored.
    auto restored = std::make_unique<InspectionPage> (params, processor);
    auto neverShown = std::make_unique<InspectionPage> (params, processor);
    neverShown->getMicroscope().setZoom (99.0f);
    // The zoom of 99 is dropped: a page that has not read the stored view must not replace it with
    // values of its own when it is destroyed.
    neverShown.reset();
    EXPECT_EQ (stored (false, "viewZoom"), "(none)");

    restored->setMode (false);
    restored->getMicroscope().setZoom (321.0f);
    restored.reset();
    // The page is gone by now, so messages it left in the queue have to be delivered without
    // touching it.
    dispatchPendingMessages();
    EXPECT_EQ (stored (false, "viewZoom"), "321.0");
}
