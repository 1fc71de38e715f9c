#include <gtest/gtest.h>

#include "common/RecordingGraphicsContext.h"
#include "common/Watchdog.h"
#include "gui/inspection/HeatColours.h"
#include "gui/inspection/waveform/ThumbnailComponent.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace
{
/** Channels of a constant level: the waveform fills each lane from -level to +level. */
juce::AudioBuffer<float> levelBuffer (int channels, double seconds, double rate, float level = 1.0f)
{
    juce::AudioBuffer<float> buffer (channels, (int) (seconds * rate));

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, i % 2 == 0 ? level : -level);

    return buffer;
}

/** The union of the waveform's column rectangles drawn in one paint, per lane (split at a gap). */
std::vector<juce::Rectangle<float>> paintedLanes (ThumbnailComponent& view)
{
    RecordingCanvas canvas (view.getWidth(), view.getHeight());
    view.paint (canvas.g);

    std::vector<juce::Rectangle<float>> lanes;

    for (const auto& fill : canvas.context.fills)
    {
        const auto bounds = fill.getBounds();
        auto merged = false;

        for (auto& lane : lanes)
            if (bounds.getY() < lane.getBottom() && lane.getY() < bounds.getBottom())
            {
                lane = lane.getUnion (bounds);
                merged = true;
            }

        if (! merged)
            lanes.push_back (bounds);
    }

    return lanes;
}

struct Stop
{
    double position;
    juce::uint32 argb;

    bool operator== (const Stop& other) const { return std::abs (position - other.position) < 1.0e-6 && argb == other.argb; }
};

std::ostream& operator<< (std::ostream& out, const Stop& stop)
{
    return out << "(" << stop.position << ", " << juce::String::toHexString ((int) stop.argb) << ")";
}

std::vector<Stop> stopsOf (const juce::ColourGradient& gradient)
{
    std::vector<Stop> stops;

    for (int i = 0; i < gradient.getNumColours(); ++i)
        stops.push_back ({ gradient.getColourPosition (i), gradient.getColour (i).getARGB() });

    return stops;
}
} // namespace

TEST (ThumbnailComponent, AnEmptyViewDrawsNothing)
{
    ThumbnailComponent view (1);
    view.setSize (200, 100);
    view.setSolidColour (juce::Colour (0xff8bb9e7));

    RecordingCanvas canvas (200, 100);
    view.paint (canvas.g);
    EXPECT_TRUE (canvas.context.fills.empty());

    // Channels without a single sample are no length either.
    view.loadBuffer (juce::AudioBuffer<float> (2, 0), 48000.0);
    view.paint (canvas.g);
    EXPECT_TRUE (canvas.context.fills.empty());
    EXPECT_EQ (view.getNumChannels(), 2);
}

TEST (ThumbnailComponent, AShortCaptureSpansTenSecondsUnlessItFollowsTheZoom)
{
    ThumbnailComponent view (1);
    view.setSize (100, 40);
    view.loadBuffer (levelBuffer (1, 4.0, 1000.0), 1000.0);
    ASSERT_DOUBLE_EQ (view.getTotalLength(), 4.0);

    auto lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].getX(), 0.0f);
    EXPECT_EQ (lanes[0].getRight(), 40.0f) << "4 s of a 10 s window";

    view.setFollowZoom (true);
    lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].getRight(), 100.0f);

    // Zoomed in twice and scrolled by a second: 2 s in view, starting at 1 s.
    view.setView (2.0, 3.0);
    lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].getRight(), 50.0f) << "the last second fills half the window";
}

TEST (ThumbnailComponent, StereoShowsTwoLanesTenPixelsApartAndAChannelFillsTheHeight)
{
    ThumbnailComponent view (1);
    view.setSize (100, 101); // H / 2 in whole pixels: 50
    view.setFollowZoom (true);
    view.loadBuffer (levelBuffer (2, 1.0, 1000.0), 1000.0);

    auto lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (lanes[0].getY(), 0.0f);
    EXPECT_EQ (lanes[0].getBottom(), 45.0f);
    EXPECT_EQ (lanes[1].getY(), 55.0f);
    EXPECT_EQ (lanes[1].getBottom(), 100.0f);

    view.setDisplayChannel (1);
    lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_NEAR (lanes[0].getY(), 0.0f, 0.5f);
    EXPECT_NEAR (lanes[0].getBottom(), 101.0f, 0.5f);

    // The one-sided level view rises from the bottom edge, where its centre line lies.
    view.setUpperHalfOnly (true);
    view.loadBuffer (levelBuffer (4, 1.0, 195.0, 0.5f), 195.0);
    lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_NEAR (lanes[0].getCentreY(), 101.0f, 0.5f) << "drawn about the bottom edge, the lower half clipped";
    EXPECT_NEAR (lanes[0].getY(), 101.0f - 0.5f * 101.0f, 1.5f);
}

TEST (ThumbnailComponent, ANewBufferReplacesTheContentAndAMonoOneShowsItsOneChannel)
{
    ThumbnailComponent view (1);
    view.setSize (100, 40);
    view.loadBuffer (levelBuffer (2, 3.0, 1000.0), 1000.0);
    view.loadBuffer (levelBuffer (1, 12.0, 500.0), 500.0);

    EXPECT_EQ (view.getNumChannels(), 1);
    EXPECT_DOUBLE_EQ (view.getTotalLength(), 12.0);

    const auto lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 1u);
    EXPECT_EQ (lanes[0].getHeight(), 40.0f);
    EXPECT_EQ (view.getDisplayChannel(), 0) << "one channel is drawn as channel 0";
}

TEST (ThumbnailComponent, ABackgroundLoadArrivesInAFewLargeBlocksAndALaterLoadWins)
{
    const Watchdog watchdog;
    const auto rate = 48000.0;
    auto capture = std::make_shared<juce::AudioBuffer<float>> (levelBuffer (2, 6.0, rate));
    const auto samples = capture->getNumSamples();
    ThumbnailComponent view (1);
    view.setSize (200, 40);
    view.setFollowZoom (true);

    // The length is known at once; the shape then arrives a block of many seconds at a time,
    // not the few milliseconds a turn of the thumbnail's own reader.
    view.loadBufferInBackground (*capture, rate, capture);
    EXPECT_DOUBLE_EQ (view.getTotalLength(), 6.0);

    std::set<juce::int64> partial;

    while (! (view.getThumbnail().getNumSamplesFinished() >= samples))
    {
        partial.insert (view.getThumbnail().getNumSamplesFinished());
        std::this_thread::yield();
    }

    EXPECT_LE (partial.size(), (size_t) (samples / ThumbnailComponent::backgroundBlockSamples + 2));
    EXPECT_EQ (view.getNumChannels(), 2);

    const auto lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_NEAR (lanes[0].getRight(), 200.0f, 1.0f) << "the waveform reaches the right edge";

    // A load made while a background one runs is what stays.
    for (int round = 0; round < 20; ++round)
    {
        view.loadBufferInBackground (*capture, rate, capture);
        view.loadBuffer (levelBuffer (1, 2.0, 1000.0), 1000.0);
        std::this_thread::yield();
        EXPECT_EQ (view.getNumChannels(), 1);
        EXPECT_DOUBLE_EQ (view.getTotalLength(), 2.0);
    }
}

TEST (ThumbnailComponent, ABackgroundLoadFillsAThumbnailOfItsOwnAndHandsItOverWhole)
{
    // Painting locks the thumbnail it draws. A load into that thumbnail would hold its lock
    // while it makes an entry per sample of the capture, and painting would wait for it: at
    // each turn of the load, the view's thumbnail must still be the empty one from before.
    const Watchdog watchdog;
    const auto rate = 48000.0;
    auto capture = std::make_shared<juce::AudioBuffer<float>> (levelBuffer (2, 20.0, rate));
    const auto samples = capture->getNumSamples();
    ThumbnailComponent view (1);
    view.setSize (200, 40);
    view.setFollowZoom (true);

    std::mutex mutex;
    std::condition_variable changed;
    int paused = 0, released = 0;

    view.setBackgroundTurnObserver ([&]
                                    {
                                        std::unique_lock<std::mutex> sl (mutex);
                                        const auto turn = ++paused;
                                        changed.notify_all();
                                        changed.wait (sl, [&]
                                                      { return released >= turn; }); });
    view.loadBufferInBackground (*capture, rate, capture);

    // The set-up of the load's thumbnail, then each block.
    const auto turns = 1 + (samples + ThumbnailComponent::backgroundBlockSamples - 1) / ThumbnailComponent::backgroundBlockSamples;

    for (int turn = 1; turn <= turns; ++turn)
    {
        {
            std::unique_lock<std::mutex> sl (mutex);
            changed.wait (sl, [&]
                          { return paused >= turn; });
        }

        auto& shown = view.getThumbnail();
        EXPECT_EQ (shown.getNumChannels(), 0) << "turn " << turn;
        EXPECT_EQ (shown.getTotalLength(), 0.0) << "turn " << turn;
        EXPECT_EQ (shown.getNumSamplesFinished(), 0) << "turn " << turn;
        EXPECT_TRUE (paintedLanes (view).empty()) << "turn " << turn;

        // What the page lays out by is known from the start.
        EXPECT_EQ (view.getNumChannels(), 2);
        EXPECT_DOUBLE_EQ (view.getTotalLength(), 20.0);

        const std::lock_guard<std::mutex> sl (mutex);
        released = turn;
        changed.notify_all();
    }

    while (view.getThumbnail().getNumSamplesFinished() < samples)
        std::this_thread::yield();

    EXPECT_EQ (paused, turns) << "no turn after the last block";
    EXPECT_EQ (view.getThumbnail().getNumChannels(), 2);
    const auto lanes = paintedLanes (view);
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_NEAR (lanes[0].getRight(), 200.0f, 1.0f) << "the whole waveform, in one step";
}

TEST (ThumbnailComponent, APaintAfterABackgroundLoadHasFinishedDrawsItWithoutItsMessage)
{
    // The load's message may come after a paint (and a repaint asked for inside a paint can be
    // lost): a paint that finds the load finished draws it. No message loop runs here, so
    // without that this waits for the watchdog.
    const Watchdog watchdog;
    const auto rate = 48000.0;
    auto capture = std::make_shared<juce::AudioBuffer<float>> (levelBuffer (2, 2.0, rate));
    ThumbnailComponent view (1);
    view.setSize (200, 40);
    view.setFollowZoom (true);
    view.loadBufferInBackground (*capture, rate, capture);

    auto lanes = paintedLanes (view);

    while (lanes.empty())
    {
        std::this_thread::yield();
        lanes = paintedLanes (view);
    }

    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_NEAR (lanes[0].getRight(), 200.0f, 1.0f);
}

TEST (ThumbnailComponent, TheHeatGradientPlacesTheRampOnTheWaveformsHeight)
{
    const auto light = [] (juce::uint32 argb)
    { return HeatColours::lightened (juce::Colour (argb)).getARGB(); };

    struct Case
    {
        const char* name;
        ColourRamp ramp;
        double scale, offset;
        std::vector<Stop> expected;
    };

    // Width: thresholds 70, 70, 75, 80, 80 um over 75.1 .. 110 um; colours orange, dark, blue.
    // Only 80 um lies above the offset.
    const auto widthRange = 0.00011 - 0.0000751;
    const auto p = [widthRange] (float t)
    { return juce::jlimit (0.0, 1.0, ((double) t - 0.0000751) / widthRange); };

    // A stop at 0 takes the place of the bottom stop (JUCE's rule), so thresholds at or below the
    // offset leave only the last of them there.
    const Case cases[] = {
        { "width",
          { 0.00007f, 0.00007f, 0.00008f, 0.00008f, 0xfffecb8f, 0xff101010, 0xff8bb9e7 },
          0.00011,
          0.0000751,
          { { 0.0, light (0xff101010) },
            { p (0.00008f), light (0xff101010) },
            { p (0.00008f), 0xff8bb9e7 },
            { 1.0, 0xff8bb9e7 } } },
        // Excursion: low and normal colours alike, so values below the range look normal too.
        { "excursion",
          { 0.0f, 0.00005f, 0.00005f, 0.0001f, 0xff101010, 0xff101010, 0xffb98ffe },
          0.0002,
          0.0,
          { { 0.0, light (0xff101010) },
            { 0.25, light (0xff101010) },
            { 0.25, light (0xff101010) },
            { 0.25, light (0xff101010) },
            { 0.5, 0xffb98ffe },
            { 1.0, 0xffb98ffe } } },
        // Land, whose low values are marked: the low colour above the bottom; high and normal
        // colours alike, so the top shows the light colour.
        { "land",
          { 0.000002f, 0.00001f, 0.00001f, 0.00001f, 0xfffe8fb5, 0xff101010, 0xff101010 },
          0.00005,
          0.0,
          { { 0.0, light (0xff101010) },
            { 0.04, 0xfffe8fb5 },
            { 0.2, light (0xff101010) },
            { 0.2, light (0xff101010) },
            { 0.2, light (0xff101010) },
            { 0.2, light (0xff101010) },
            { 1.0, light (0xff101010) } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ThumbnailComponent view (1);
        view.setHeatGradient (c.ramp, 80, c.scale, c.offset);

        const auto& gradient = view.getFillGradient();
        EXPECT_EQ (gradient.point1, juce::Point<float> (0.0f, 80.0f)) << "position 0 is the bottom edge";
        EXPECT_EQ (gradient.point2, juce::Point<float> (0.0f, 0.0f));
        EXPECT_FALSE (gradient.isRadial);

        // Stops of one position may stand in either order: compare them sorted by colour too.
        auto actual = stopsOf (gradient);
        auto expected = c.expected;
        const auto order = [] (const Stop& a, const Stop& b)
        { return a.position < b.position - 1.0e-6 || (std::abs (a.position - b.position) < 1.0e-6 && a.argb < b.argb); };
        std::sort (actual.begin(), actual.end(), order);
        std::sort (expected.begin(), expected.end(), order);
        EXPECT_EQ (actual, expected);
    }
}

TEST (ThumbnailComponent, ASolidColourFillsTheWaveform)
{
    ThumbnailComponent view (1);
    view.setSize (100, 40);
    view.setSolidColour (juce::Colour (0xff8bb9e7));
    view.loadBuffer (levelBuffer (1, 10.0, 100.0), 100.0);

    const auto& gradient = view.getFillGradient();
    ASSERT_EQ (gradient.getNumColours(), 2);
    EXPECT_EQ (gradient.getColour (0), juce::Colour (0xff8bb9e7));
    EXPECT_EQ (gradient.getColour (1), juce::Colour (0xff8bb9e7));
    EXPECT_EQ (gradient.point2, juce::Point<float> (0.0f, 40.0f));

    // A pixel inside the waveform takes the colour.
    const auto picture = view.createComponentSnapshot (view.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (picture.getPixelAt (50, 20), juce::Colour (0xff8bb9e7));
}
