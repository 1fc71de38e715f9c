#include "BuiltPlugin.h"

#include "framework/state/StateChunk.h"

#include <cmath>

namespace
{
constexpr double timingRate = 48000.0;
constexpr int timingBlock = 512;

/** A parameter by display name, set from its display text (VST2 knows no ids). */
struct Setting
{
    const char* name;
    const char* text;
};

void apply (HostedPlugin& plugin, const std::vector<Setting>& settings)
{
    for (const auto& s : settings)
    {
        const auto index = plugin.findParameter (s.name);
        ASSERT_GE (index, 0) << s.name;
        ASSERT_TRUE (plugin.setParameterText (index, s.text)) << s.name << " = " << s.text;
    }
}

/** Runs the input through the plug-in in host blocks; the output has the input's length. */
std::vector<float> render (HostedPlugin& plugin, const std::vector<float>& input)
{
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> block (2, timingBlock);

    for (size_t start = 0; start < input.size(); start += timingBlock)
    {
        const auto n = (int) std::min<size_t> (timingBlock, input.size() - start);
        block.setSize (2, n, false, false, true);

        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input.data() + start, n);

        plugin.process (block);
        std::copy (block.getReadPointer (0), block.getReadPointer (0) + n, output.begin() + (long) start);
    }

    return output;
}

/** The frames by which the output lags the input beyond the reported latency, up to maxLag:
    the lag at which the output best matches a sparse train of clicks of random sign and
    irregular spacing. The signed sum over some thirty clicks stands far above the pickup's
    noise and defects, and no other lag lines up more than one click. */
int measureLag (HostedPlugin& plugin, bool offline, int maxLag)
{
    plugin.setNonRealtime (offline);
    plugin.prepare (timingRate, timingBlock);
    const auto latency = plugin.getLatencySamples();

    constexpr int minLag = -64;
    juce::Random random (7);
    std::vector<std::pair<int, float>> clicks;

    for (int at = (int) (0.5 * timingRate); at < (int) (2.5 * timingRate); at += 2400 + random.nextInt (1200))
        clicks.emplace_back (at, random.nextBool() ? 0.25f : -0.25f);

    std::vector<float> input ((size_t) (clicks.back().first + latency + maxLag + 2000));

    for (const auto& [at, value] : clicks)
        input[(size_t) at] = value;

    const auto output = render (plugin, input);
    int bestLag = minLag;
    double best = 0.0;

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        double sum = 0.0;

        for (const auto& [at, value] : clicks)
            sum += value * output[(size_t) (at + latency + lag)];

        if (std::abs (sum) > best)
        {
            best = std::abs (sum);
            bestLag = lag;
        }
    }

    return bestLag;
}

struct LagCase
{
    const char* name;
    std::vector<Setting> settings;
    bool offline;
    int lookAhead; // in variable pitch; fixed pitch has none
    bool pickupPlays; // the pickup's own group delay comes on top
};
} // namespace

using Timing = EachFormat;

// 48 kHz, "Precise" in real time. In variable pitch the cut looks half a revolution ahead;
// only pickup playback waits for that (0.9 s at 33 1/3 RPM), and the host is not told. Every
// other path, and everything in fixed pitch, comes at the reported latency. The pickup's own
// group delay is the same in both pitch modes, so the variable pitch's lag is the fixed
// pitch's plus the look-ahead.
TEST_P (Timing, OutputLagsTheReportedLatencyByTheLookAheadInPickupPlaybackAlone)
{
    const LagCase cases[] = {
        { "Lathe: Input, offline", { { "Pickup Type", "Lathe: Input" } }, true, 0, false },
        { "Lathe: Input, real time", { { "Pickup Type", "Lathe: Input" } }, false, 0, false },
        { "Lathe Active Off", { { "Lathe Active", "Off" } }, false, 0, false },
        { "Bypass On, Lathe: Input", { { "Bypass", "On" } }, false, 0, false },
        { "Pickup: Hifi", { { "Pickup Type", "Pickup: Hifi" } }, false, 43200, true },
        { "Pickup: Club", { { "Pickup Type", "Pickup: Club" } }, false, 43200, true },
        { "Pickup: Midfi", { { "Pickup Type", "Pickup: Midfi" } }, false, 43200, true },
        { "Pickup: Club, offline", { { "Pickup Type", "Pickup: Club" } }, true, 43200, true },
        { "Bypass On, Pickup: Club", { { "Pickup Type", "Pickup: Club" }, { "Bypass", "On" } }, false, 43200, false },
        { "Lathe Active Off, Pickup: Club", { { "Pickup Type", "Pickup: Club" }, { "Lathe Active", "Off" } }, false, 43200, false },
        { "Lathe: Feedbk", { { "Pickup Type", "Lathe: Feedbk" } }, false, 43200, true },
        { "Pickup: Club at 45", { { "Pickup Type", "Pickup: Club" }, { "DiscSpeed", "45" } }, false, 32000, true },
        { "Pickup: Club at 16 2/3", { { "Pickup Type", "Pickup: Club" }, { "DiscSpeed", "16 2/3" } }, false, 86400, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Each in a new instance, set before its first block, as a host loads a project.
        const auto lagIn = [&] (const char* pitchMode, int maxLag)
        {
            auto plugin = load();

            if (plugin == nullptr)
                return maxLag + 1;

            apply (*plugin, c.settings);
            apply (*plugin, { { "Pitch Mode", pitchMode } });
            return measureLag (*plugin, c.offline, maxLag);
        };

        // Far enough to see a look-ahead at 33 1/3 RPM where there should be none.
        const auto maxLag = std::max (c.lookAhead, 43200) + 64;
        const auto fixed = lagIn ("Fixed Pitch", maxLag);
        const auto variable = lagIn ("Variable Pitch", maxLag);

        EXPECT_LE (std::abs (fixed), c.pickupPlays ? 4 : 1) << "fixed pitch";
        EXPECT_LE (std::abs (variable - fixed - c.lookAhead), 1) << "variable pitch " << variable << ", fixed " << fixed;
        RecordProperty (c.name, std::to_string (fixed) + " / " + std::to_string (variable));
    }
}

// In real time with "Lathe: Input" in variable pitch, the plug-in's own "Bypass" switches
// between paths that come out at the same frame: toggled while playing, the programme fades
// across without a jump.
TEST_P (Timing, BypassToggledWhilePlayingDoesNotMoveTheProgramme)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    plugin->setNonRealtime (false);
    plugin->prepare (timingRate, timingBlock);
    const auto bypass = plugin->findParameter ("Bypass");
    ASSERT_GE (bypass, 0);

    // 110.7 periods of the tone pass in the look-ahead's 0.9 s: a jump by it would step by
    // most of the tone's amplitude.
    constexpr double toneHz = 123.0;
    const auto segment = (size_t) timingRate;
    std::vector<float> tone (4 * segment);

    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (2.0 * M_PI * toneHz * (double) i / timingRate);

    std::vector<float> output;

    for (size_t i = 0; i < 4; ++i)
    {
        if (i > 0)
            plugin->setParameterValue (bypass, i % 2 == 1 ? 1.0f : 0.0f);

        const std::vector<float> part (tone.begin() + (long) (i * segment), tone.begin() + (long) ((i + 1) * segment));
        const auto out = render (*plugin, part);
        output.insert (output.end(), out.begin(), out.end());
    }

    const double toneStep = 0.5 * 2.0 * M_PI * toneHz / timingRate;
    double largestStep = 0.0;

    for (size_t i = segment / 2; i < output.size(); ++i)
        largestStep = std::max (largestStep, (double) std::abs (output[i] - output[i - 1]));

    EXPECT_LT (largestStep, 1.5 * toneStep);
}

// A 12-s, -6 dBFS, 1 kHz programme rendered offline onto a 30-s side in variable pitch with
// "Lathe: Input": the level records file the programme where it was played, records 0 to 3 hold
// the tone, the rest stay empty.
TEST_P (Timing, LevelRecordsFollowTheReportedLatency)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);

    auto chunk = plugin->getPluginChunk();
    auto root = StateChunk::read (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (root, nullptr);
    auto* side = root->getChildByName ("param")->getChildByName ("disc_sides")->getChildElement (0);
    ASSERT_NE (side, nullptr);

    for (auto* element : { root.get(), side })
    {
        element->setAttribute ("project_begin_time_sec", "0:00:00.000");
        element->setAttribute ("project_end_time_sec", "0:00:30.000");
    }

    StateChunk::write (*root, chunk);
    plugin->setPluginChunk (chunk);
    apply (*plugin, { { "Pickup Type", "Lathe: Input" }, { "Pitch Mode", "Variable Pitch" } });
    plugin->setNonRealtime (true);
    plugin->prepare (timingRate, timingBlock);
    const auto latency = plugin->getLatencySamples();

    // The render runs on by the latency, as a host flushes it.
    std::vector<float> programme ((size_t) (12.0 * timingRate) + (size_t) latency);

    for (size_t i = 0; i < (size_t) (12.0 * timingRate); ++i)
        programme[i] = 0.5f * (float) std::sin (2.0 * M_PI * 1000.0 * (double) i / timingRate);

    render (*plugin, programme);
    plugin->release();

    const auto saved = plugin->getPluginChunk();
    const auto state = StateChunk::read (saved.getData(), (int) saved.getSize());
    ASSERT_NE (state, nullptr);
    const auto* savedSide = state->getChildByName ("param")->getChildByName ("disc_sides")->getChildElement (0);
    ASSERT_NE (savedSide, nullptr);

    juce::MemoryBlock levels;
    ASSERT_TRUE (levels.fromBase64Encoding (savedSide->getStringAttribute ("levels_slots_v1")));
    ASSERT_EQ (levels.getSize(), 10u * 4u * sizeof (float));
    const auto* records = static_cast<const float*> (levels.getData());

    // The factory default "Input Trim" of -6 dB halves the tone once more.
    const auto amplitude = 0.5 * std::pow (10.0, -6.0 / 20.0);
    const auto meanSquare = (float) (amplitude * amplitude / 2.0);

    for (int k = 0; k < 10; ++k)
    {
        const auto* r = records + 4 * k;
        RecordProperty ("record " + std::to_string (k), std::to_string (r[2]));

        if (k < 4)
        {
            EXPECT_NEAR (r[2], meanSquare, 0.01f * meanSquare) << "record " << k;
            EXPECT_NEAR (r[3], meanSquare, 0.01f * meanSquare) << "record " << k;
        }
        else
        {
            for (int field = 0; field < 4; ++field)
                EXPECT_EQ (r[field], -1.0f) << "record " << k << ", field " << field;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, Timing, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);
