/*
 * Checks the time line of a disc side: how markers split it into sections, what is painted, how
 * the box above it shows the pressed section, and how a double click moves the host's edit cursor.
 * TimeLine joins a bar and its box at one scale and turns times into mouse events; the bar finds
 * the sections under a time and the box paints what the bar found. Unless a test says otherwise
 * the side lasts 60 s with 2 s gaps at 10 s and 30 s, which leaves content at 0 to 10, 12 to 30
 * and 32 to 60 s. ProcessorInHost adds a processor whose host is a fake REAPER or none, for the
 * double click.
 */
#include <gtest/gtest.h>

#include "FakeReaper.h"
#include "common/MouseEvents.h"
#include "common/RecordingGraphicsContext.h"
#include "common/RepaintRecorder.h"
#include "common/TemporaryHome.h"
#include "gui/editor/timeline/PlayheadProgressBar.h"
#include "gui/editor/timeline/PlayheadProgressBarTooltipOverlay.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <vector>

namespace
{
using Fill = RecordingGraphicsContext::Fill;
using Section = juce::Rectangle<float>;

/** The time line and its box as the editor places them at one scale: the bar 510 x 14 at
    scale 1, the box r10 to its left, r530 x r78, reaching 76 s above it.
*/
struct TimeLine
{
    explicit TimeLine (float s = 1.0f, double sideLength = 60.0, MarkerSet markers = { 10.0, 30.0 })
        : scale (s)
    {
        // Rounds halves up, so 510 at scale 1.25 is 637.5 and gives a bar of 638 pixels.
        const auto r = [s] (float n)
        { return (int) std::floor (n * s + 0.5f); };
        bar.setScale (s);
        overlay.setScale (s);
        bar.setBounds (r (18.0f), r (124.0f), r (510.0f), r (14.0f));
        // The offset is negative, so it needs floor(): at 1.25 it is -94.5, which floor() takes to
        // -95 while a plain cast would stop at -94.
        overlay.setBounds (bar.getX() - r (10.0f), bar.getY() + (int) std::floor (0.5f - 76.0f * s), r (530.0f), r (78.0f));
        bar.setTooltipOverlay (&overlay);
        overlay.setProgressBar (&bar);
        bar.setSideLength (sideLength);
        bar.setMarkerLength (2.0);
        bar.setMarkers (markers);
        bar.setVisible (true);
    }

    /** The mouse at a time on the bar. */
    juce::MouseEvent at (double seconds, int clicks = 1)
    {
        // Rounding up keeps the pixel from falling before the wanted time. On a side of 600 s,
        // 598.5 s lies at 508.7 of 510 pixels: pixel 509 is 598.8 s, inside a gap that starts at
        // 598 s, but pixel 508 would be 597.6 s and miss it. The side's length must not be 0.
        const auto x = (float) std::ceil (seconds / bar.getSideLength() * bar.getWidth());
        return MouseEvents::make (bar, { x, 5.0f }, juce::ModifierKeys::leftButtonModifier, false, nullptr, clicks);
    }

    // The caller has to hold on to the canvas for as long as it reads the recorded fills or glyphs
    // by reference.
    std::unique_ptr<RecordingCanvas> paintOverlay()
    {
        auto canvas = std::make_unique<RecordingCanvas> (overlay.getWidth(), overlay.getHeight());
        overlay.paint (canvas->g);
        return canvas;
    }

    float scale;
    PlayheadProgressBar bar;
    PlayheadProgressBarTooltipOverlay overlay;
};

// The expected pairs are a start and a length in seconds, not a start and an end.
void expectSections (const std::vector<Section>& actual, const std::vector<std::pair<float, float>>& expected)
{
    // Guards the indexing below. A failure leaves this helper but not the test that called it.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_FLOAT_EQ (actual[i].getX(), expected[i].first) << i;
        EXPECT_FLOAT_EQ (actual[i].getWidth(), expected[i].second) << i;
    }
}

/** The glyphs of one colour drawn on a baseline, in drawing order. */
juce::Array<int> glyphsOnLine (const RecordingGraphicsContext& context, juce::Colour colour, float baseline)
{
    juce::Array<int> found;

    // The box's title and number share a baseline and differ in colour, so both are compared, with
    // half a pixel of tolerance for the baseline.
    for (const auto& glyph : context.glyphs)
        if (glyph.colour == colour && std::abs (glyph.origin.y - baseline) < 0.5f)
            found.add (glyph.glyph);

    return found;
}
} // namespace

TEST (PlayheadProgressBar, SectionsSplitTheSideAtTheMarkerGaps)
{
    struct Case
    {
        const char* what;
        double sideLength;
        MarkerSet markers;
        std::vector<std::pair<float, float>> content, marker;
    };

    // Content fills what the gaps leave: with gaps at 10 and 30 s the second piece starts at 12
    // and lasts 18 s. Markers 1.5 s apart overlap, so no content lies between them and the next
    // piece starts at 11.5 + 2 = 13.5 s. A gap touching either end of the side leaves no piece of
    // zero length there.
    const Case cases[] = {
        { "no markers", 60.0, {}, { { 0.0f, 60.0f } }, {} },
        { "two markers", 60.0, { 10.0, 30.0 }, { { 0.0f, 10.0f }, { 12.0f, 18.0f }, { 32.0f, 28.0f } }, { { 10.0f, 2.0f }, { 30.0f, 2.0f } } },
        { "a marker at 0", 60.0, { 0.0, 30.0 }, { { 2.0f, 28.0f }, { 32.0f, 28.0f } }, { { 0.0f, 2.0f }, { 30.0f, 2.0f } } },
        { "markers 1.5 s apart", 60.0, { 10.0, 11.5 }, { { 0.0f, 10.0f }, { 13.5f, 46.5f } }, { { 10.0f, 2.0f }, { 11.5f, 2.0f } } },
        { "a marker at the end", 60.0, { 58.0 }, { { 0.0f, 58.0f } }, { { 58.0f, 2.0f } } },
        { "an empty side", 0.0, {}, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TimeLine line (1.0f, c.sideLength, c.markers);
        expectSections (line.bar.getContentSections(), c.content);
        expectSections (line.bar.getMarkerSections(), c.marker);
    }
}

TEST (PlayheadProgressBar, HitTestFindsTheSectionsUnderATimeAndNothingOnAShortSide)
{
    struct Case
    {
        double sideLength, time;
        int marker, content;
    };

    // A section includes its start and excludes its end: 10.0 is in the first gap, 12.0 already in
    // the second content section, and 60.0 in none. -1 stands for no section. A side of exactly 1
    // s still counts as short.
    const Case cases[] = {
        { 60.0, 0.0, -1, 0 },
        { 60.0, 9.99, -1, 0 },
        { 60.0, 10.0, 0, -1 },
        { 60.0, 11.99, 0, -1 },
        { 60.0, 12.0, -1, 1 },
        { 60.0, 31.0, 1, -1 },
        { 60.0, 59.9, -1, 2 },
        { 60.0, 60.0, -1, -1 },
        { 60.0, -0.1, -1, -1 },
        { 1.0, 0.5, -1, -1 },
        { 0.5, 0.1, -1, -1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("side " + juce::String (c.sideLength) + " s, at " + juce::String (c.time) + " s");
        TimeLine line (1.0f, c.sideLength, { 10.0, 30.0 });
        // The result is kept in the bar and read back through the two getters.
        line.bar.findSectionsAt (c.time);
        EXPECT_EQ (line.bar.getHoveredMarkerSection(), c.marker);
        EXPECT_EQ (line.bar.getHoveredContentSection(), c.content);
    }
}

TEST (PlayheadProgressBar, DrawsMarkerGapsAndThePlayHeadOnlyOnASideLongerThanOneSecond)
{
    struct Case
    {
        double sideLength, position;
        juce::uint32 firstMarker;
        bool playHeadInside;
    };

    // The colour in the last case is not compared, because a short side has no marker fills.
    const Case cases[] = {
        { 60.0, 5.0, 0xff444444, true },
        { 60.0, 10.5, 0x4cfecb8f, true }, // the gap being played is lit
        { 60.0, -1.0, 0xff444444, false }, // no host position: just left of the bar
        { 1.0, 0.5, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        TimeLine line (1.5f, c.sideLength, { 10.0, 30.0 });
        line.bar.setPlayPosition (c.position);
        RecordingCanvas canvas (line.bar.getWidth(), line.bar.getHeight());
        line.bar.paint (canvas.g);
        const auto& fills = canvas.context.fills;
        const auto w = (float) line.bar.getWidth();

        ASSERT_FALSE (fills.empty());
        EXPECT_EQ (fills[0].getColour(), juce::Colour (0xff303030));

        if (c.sideLength <= 1.0)
        {
            EXPECT_EQ (fills.size(), 1u);
            continue;
        }

        // In order: the background, the two gaps and the play head, which is painted last and so
        // lies on top.
        ASSERT_EQ (fills.size(), 4u);
        EXPECT_EQ (fills[1].getColour(), juce::Colour (c.firstMarker));
        // At scale 1.5 the bar is 765 pixels wide, so the first gap starts at 127.5 and is 25.5
        // wide.
        EXPECT_FLOAT_EQ (fills[1].getBounds().getX(), 10.0f / 60.0f * w);
        EXPECT_FLOAT_EQ (fills[1].getBounds().getWidth(), 2.0f / 60.0f * w);

        const auto playHead = fills[3].getBounds();
        EXPECT_EQ (fills[3].getColour(), juce::Colour (Palette::orange));
        // At 5 s the head is at 63.75 - 0.75 = 63. At -1 s it starts at -13.5 and, being 2.25
        // wide, ends at -11.25, outside the bar.
        EXPECT_FLOAT_EQ (playHead.getX(), (float) (c.position / 60.0 * w) - 0.75f);
        EXPECT_FLOAT_EQ (playHead.getWidth(), 1.5f * 1.5f);
        EXPECT_EQ (playHead.getRight() > 0.0f, c.playHeadInside);
    }
}

TEST (PlayheadProgressBar, PressShowsTheSectionInTheBoxUntilTheMouseLeaves)
{
    struct Case
    {
        double time;
        const char* title;
        int number;
        const char *start, *end, *duration;
    };

    // Numbers start at 1 and run separately for markers and content: 20 s lies in the second
    // content section, from 12 to 30 s, and the box shows its whole range instead of the time
    // pressed.
    const Case cases[] = {
        { 31.0, "Marker Section", 2, "0:00:30.000", "0:00:32.000", "0:00:02.000" },
        { 10.5, "Marker Section", 1, "0:00:10.000", "0:00:12.000", "0:00:02.000" },
        { 20.0, "Content Section", 2, "0:00:12.000", "0:00:30.000", "0:00:18.000" },
        { 50.0, "Content Section", 3, "0:00:32.000", "0:01:00.000", "0:00:28.000" },
    };

    for (const auto scale : { 1.0f, 1.5f })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.time) + " s at " + juce::String (scale));
            TimeLine line (scale);
            EXPECT_FALSE (line.overlay.isVisible());

            line.bar.mouseDown (line.at (c.time));
            EXPECT_TRUE (line.overlay.isVisible());

            const auto canvas = line.paintOverlay();
            const auto& context = canvas->context;
            // The font's height and the first baseline are both 16 at scale 1 and 24 at scale 1.5.
            const auto font = FontRegistry::getBoldFont ((float) (int) (16.0f * scale + 0.5f));
            const auto firstBaseline = (float) (int) (16.0f * scale + 0.5f);

            EXPECT_EQ (glyphsOnLine (context, juce::Colour (Palette::grey), firstBaseline), RecordingGraphicsContext::glyphsOf (font, c.title));
            EXPECT_EQ (glyphsOnLine (context, juce::Colour (Palette::black), firstBaseline), RecordingGraphicsContext::glyphsOf (font, juce::String (c.number)));

            for (const auto* value : { c.start, c.end, c.duration })
            {
                const auto run = context.findText (value);
                // front() needs at least one glyph, so a missing text ends the test here.
                ASSERT_FALSE (run.empty()) << value;
                EXPECT_EQ (run.front().colour, juce::Colour (Palette::black));
            }

            // Moving without a button and releasing keep the box; leaving hides it.
            line.bar.mouseUp (line.at (c.time));
            line.bar.mouseMove (line.at (5.0));
            EXPECT_TRUE (line.overlay.isVisible());
            line.bar.mouseExit (line.at (5.0));
            EXPECT_FALSE (line.overlay.isVisible());
        }
    }

    // Between no sections (a short side), the box stays empty.
    TimeLine shortSide (1.0f, 1.0, {});
    shortSide.bar.mouseDown (shortSide.at (0.5));
    EXPECT_TRUE (shortSide.paintOverlay()->context.fills.empty());
}

TEST (PlayheadProgressBar, BoxStaysInsideAtBothEndsWhilePointingAtItsSection)
{
    for (const auto scale : { 1.0f, 1.25f, 1.5f })
    {
        // A marker at the very start and one at the very end of a 10-minute side.
        TimeLine line (scale, 600.0, { 0.0, 598.0 });
        const auto r = [scale] (float n)
        { return (float) (int) (n * scale + 0.5f); };

        // The first gap's centre is at 1 s, or 0.85 pixels at scale 1. A box 168 wide and centred
        // there would start about 73 pixels left of the overlay, and the last gap would push it as
        // far out on the right. At 300 s, the middle of the content, it fits without a shift.
        for (const auto time : { 1.0, 598.5, 300.0 })
        {
            SCOPED_TRACE (juce::String (time) + " s at " + juce::String (scale));
            // A drag is enough to show the box; no press comes before it.
            line.bar.mouseDrag (line.at (time));
            const auto canvas = line.paintOverlay();
            const auto& fills = canvas->context.fills;
            ASSERT_GE (fills.size(), 2u);

            // The box is the first fill and its pointer the second.
            const auto box = fills[0].getBounds();
            EXPECT_GE (box.getX(), 0.0f);
            EXPECT_LE (box.getRight(), (float) line.overlay.getWidth() + 0.01f);
            EXPECT_FLOAT_EQ (box.getWidth(), r (168.0f));

            // The pointer's tip: the section's centre on the bar, in the box's coordinates.
            line.bar.findSectionsAt (time);
            // The index -1 means no section of that kind, so the content is taken when no marker
            // is hit. The three times all lie inside a section; with both indices at -1 this would
            // read out of range.
            const auto& section = line.bar.getHoveredMarkerSection() >= 0 ? line.bar.getMarkerSections()[(size_t) line.bar.getHoveredMarkerSection()]
                                                                          : line.bar.getContentSections()[(size_t) line.bar.getHoveredContentSection()];
            const auto centre = (section.getX() + 0.5f * section.getWidth()) * (float) line.bar.getWidth() / 600.0f;
            const auto pointer = fills[1].getBounds();
            EXPECT_NEAR (pointer.getBottom(), r (78.0f), 0.01f);
            // The overlay starts 10 scaled pixels left of the bar, hence the shift. The centre has
            // to fall within the pointer's width, even where the box itself was moved inwards.
            EXPECT_LE (pointer.getX(), centre + r (10.0f) + 0.01f);
            EXPECT_GE (pointer.getRight(), centre + r (10.0f) - 0.01f);
        }
    }
}

TEST (PlayheadProgressBar, SettersIgnoreValuesThatAreNotFiniteAndRepaintOnlyOnChange)
{
    TimeLine line;
    line.bar.setPlayPosition (5.0);
    // Installed after the first position is set, so that change is not counted.
    auto& recorder = RepaintRecorder::installOn (line.bar);

    // NaN compares unequal to everything, itself included, so a test for a changed value alone
    // would let it through.
    for (const auto bad : { NAN, INFINITY, -INFINITY })
    {
        line.bar.setPlayPosition (bad);
        line.bar.setSideLength (bad);
        line.bar.setMarkerLength (bad);
        line.bar.setSideStart (bad);
    }

    // A marker length has to be above zero; these two are ignored. The three calls after them
    // repeat the current values and must not repaint.
    line.bar.setMarkerLength (0.0);
    line.bar.setMarkerLength (-2.0);
    line.bar.setPlayPosition (5.0);
    line.bar.setSideLength (60.0);
    line.bar.setMarkerLength (2.0);

    EXPECT_EQ (recorder.wholeRepaints, 0);
    EXPECT_DOUBLE_EQ (line.bar.getPlayPosition(), 5.0);
    EXPECT_DOUBLE_EQ (line.bar.getSideLength(), 60.0);
    EXPECT_DOUBLE_EQ (line.bar.getMarkerLength(), 2.0);

    line.bar.setPlayPosition (6.0);
    EXPECT_EQ (recorder.wholeRepaints, 1);
}

//==============================================================================
namespace
{
/** The product's processor in a host that may be REAPER, with the play-head wrapper the
    format wrappers install.
*/
struct ProcessorInHost
{
    explicit ProcessorInHost (bool reaperHost)
    {
        // Without this call the processor gets no host context, and the fake stays in place just
        // to show that nothing reached it.
        if (reaperHost)
            processor.setIHostApplication (&context);

        processor.setPlayHead (nullptr);
    }

    void setSync (bool on)
    {
        processor.getParamController().setParameterFromEditor (hostPlayHeadSyncIndex, on ? 1.0f : 0.0f);
    }

    // The order of these members matters: the temporary home exists before the processor is built,
    // the context refers to the fake above it, and the processor comes last so that it is
    // destroyed first.
    TemporaryHome home;
    FakeReaper reaper;
    FakeReaper::HostContext context { reaper, true };
    QvnCorvantaVmAudioProcessor processor;
};
} // namespace

TEST (PlayheadProgressBar, DoubleClickMovesTheHostOnlyWithSyncOnAndTransportControl)
{
    struct Case
    {
        bool reaper, sync;
        double time;
        double cursor; // -1: not moved
    };

    // The cursor goes to the start of the section, not to the time clicked, and the side starts at
    // 100 s: a click at 20 s lies in the content from 12 s and gives 100 + 12 = 112. A click at 5
    // s gives the side's own start.
    const Case cases[] = {
        { true, true, 20.0, 112.0 }, // content section 2 starts at 12 s
        { true, true, 31.0, 130.0 }, // marker section 2 starts at 30 s
        { true, true, 5.0, 100.0 },
        { true, false, 20.0, -1.0 },
        { false, true, 20.0, -1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.time) + (c.reaper ? " in REAPER" : " elsewhere") + (c.sync ? ", sync on" : ", sync off"));
        ProcessorInHost host (c.reaper);
        host.setSync (c.sync);
        // The moves expected here end at 100 or later, so -1 left in place means that the cursor
        // was not touched.
        host.reaper.editCursor = -1.0;

        // Created after the host and so destroyed before it, since the bar is given a pointer to
        // the host's processor.
        TimeLine line;
        line.bar.setSideStart (100.0);
        line.bar.setProcessor (&host.processor);
        // No press comes first, so the double click has to find the section from its own position.
        line.bar.mouseDoubleClick (line.at (c.time, 2));

        EXPECT_DOUBLE_EQ (host.reaper.editCursor, c.cursor);
        // A move takes exactly one call; with sync off or outside REAPER there is none.
        EXPECT_EQ (host.reaper.count ("SetEditCurPos"), c.cursor >= 0.0 ? 1 : 0);
    }
}
