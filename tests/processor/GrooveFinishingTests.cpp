#include "DiscSideRig.h"
#include "common/AllocationCounter.h"
#include "common/LockHeldElsewhere.h"
#include "common/Watchdog.h"
#include "dsp/disc/LacquerCurve.h"
#include "processor/GrooveFinishing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

namespace
{
constexpr double rpm = 100.0 / 3.0;
constexpr double halfWidth = 32.5e-6;

/** n records of a 65 um groove moving in by a nanometre per record at 10 cm radius. */
GrooveBuffer::Buffer capture (int n, double rate, int32_t seed = 7)
{
    GrooveBuffer::Buffer b;
    b.sampleRate = rate;
    b.rpm = rpm;
    b.seed = seed;
    b.validCount = (uint64_t) n;
    b.lastSampleIndex = n - 1;

    const auto recordsPerRevolution = 60.0 / rpm * rate;

    for (int i = 0; i < n; ++i)
    {
        const double base = 0.1 - 1.0e-9 * i;
        const double revolutions = i / recordsPerRevolution;
        b.records.push_back ({ base - halfWidth, base + halfWidth, revolutions - std::floor (revolutions), base });
    }

    b.lateralTrace.assign ((size_t) n, 0.0f);
    b.verticalTrace.assign ((size_t) n, 0.0f);
    return b;
}

bool sameWalls (const GrooveRecord& a, const GrooveRecord& b)
{
    return a.innerWall == b.innerWall && a.outerWall == b.outerWall;
}

double width (const GrooveRecord& r)
{
    return r.outerWall - r.innerWall;
}
} // namespace

// Only a snapshot with records and a rate to time them by is finished, and only once.
TEST (GrooveFinishing, FinishesOnceAndOnlyACaptureThatCanBeTimed)
{
    struct Case
    {
        const char* name;
        int n;
        double rate;
        int32_t reserved;
        bool finishes;
    } cases[] = {
        { "no records", 0, 1000.0, 0, false },
        { "no rate", 100, 0.0, 0, false },
        { "negative rate", 100, -1000.0, 0, false },
        { "rate not a number", 100, std::numeric_limits<double>::quiet_NaN(), 0, false },
        { "finished before", 100, 1000.0, 1, false },
        { "fresh capture", 100, 1000.0, 0, true },
    };

    for (const auto& c : cases)
    {
        auto b = capture (c.n, c.rate);
        b.reserved = c.reserved;
        const auto before = b.records;

        EXPECT_EQ (GrooveFinishing::finish (b, 1.0), c.finishes) << c.name;
        EXPECT_TRUE (GrooveFinishing::isFinished (b) == (c.finishes || c.reserved != 0)) << c.name;

        // Nothing changes the second time, finished or not.
        const auto after = b.records;
        EXPECT_FALSE (GrooveFinishing::finish (b, 1.0)) << c.name;
        EXPECT_TRUE (std::equal (after.begin(), after.end(), b.records.begin(), sameWalls)) << c.name;

        if (! c.finishes)
        {
            EXPECT_TRUE (std::equal (before.begin(), before.end(), b.records.begin(), sameWalls)) << c.name;
        }
    }
}

// The fades shape floor (rate x 10 ms) records at each end, all of a shorter capture; the
// lacquer curve moves every wall by the amount of the curve at its radius.
TEST (GrooveFinishing, FadesAtTheEndsAndTheSeededLacquerCurve)
{
    struct Case
    {
        const char* name;
        int n;
        double rate;
        double unevenness;
        int faded; // records at each end that the fade shapes
    } cases[] = {
        { "flat lacquer", 3000, 1000.0, 0.0, 10 },
        { "flat lacquer, rate off the 10 ms grid", 3000, 1050.0, 0.0, 10 },
        { "shorter than 10 ms", 6, 1000.0, 0.0, 6 },
        { "half the unevenness", 3000, 1000.0, 0.5, 10 },
        { "full unevenness", 3000, 1000.0, 1.0, 10 },
    };

    for (const auto& c : cases)
    {
        const auto flat = capture (c.n, c.rate);
        auto b = flat;
        ASSERT_TRUE (GrooveFinishing::finish (b, c.unevenness)) << c.name;

        LacquerCurve curve;
        curve.seed (flat.seed);

        for (int i = 0; i < c.n; ++i)
        {
            const auto& r = b.records[(size_t) i];
            const auto& f = flat.records[(size_t) i];
            const auto inner = f.innerWall - c.unevenness * evaluatePeriodicCurve (curve, f.innerWall, f.phase);
            const auto outer = f.outerWall + c.unevenness * evaluatePeriodicCurve (curve, f.outerWall, f.phase);
            SCOPED_TRACE (testing::Message() << c.name << ", record " << i);

            if (juce::jmin (i, c.n - 1 - i) < c.faded)
            {
                // Narrower about the same middle line.
                EXPECT_LT (width (r), outer - inner - 1.0e-12);
                EXPECT_GE (width (r), 0.0);
                EXPECT_NEAR (r.innerWall + r.outerWall, inner + outer, 1.0e-15);
                continue;
            }

            EXPECT_EQ (r.innerWall, inner);
            EXPECT_EQ (r.outerWall, outer);
        }

        // Both ends start at the groove's middle line.
        EXPECT_EQ (b.records.front().innerWall, b.records.front().outerWall) << c.name;
        EXPECT_EQ (b.records.back().innerWall, b.records.back().outerWall) << c.name;
    }
}

// The seed the processor stamped picks the curve: the same seed gives the same walls on every
// fetch, another seed other walls. The statistics measure the uneven walls.
TEST (GrooveFinishing, TheSeedPicksTheCurveAndTheStatisticsSeeIt)
{
    auto first = capture (3000, 1000.0, 11), again = capture (3000, 1000.0, 11), other = capture (3000, 1000.0, 12);

    for (auto* b : { &first, &again, &other })
        GrooveFinishing::finish (*b, 1.0);

    EXPECT_TRUE (std::equal (first.records.begin(), first.records.end(), again.records.begin(), sameWalls));
    EXPECT_FALSE (std::equal (first.records.begin(), first.records.end(), other.records.begin(), sameWalls));

    // The statistics leave out the 10 ms the fades shape: the extremes lie inside.
    auto narrowest = 1.0, widest = 0.0;

    for (size_t i = 10; i < first.records.size() - 10; ++i)
    {
        const auto w = std::round (width (first.records[i]) / 1.0e-7) * 1.0e-7;
        narrowest = juce::jmin (narrowest, w);
        widest = juce::jmax (widest, w);
    }

    const auto& extremes = first.extremes;
    EXPECT_EQ (extremes[GrooveExtremes::narrowestWidth].getBest().value, narrowest);
    EXPECT_EQ (extremes[GrooveExtremes::widestWidth].getBest().value, widest);
    EXPECT_GT (widest - narrowest, 1.0e-7) << "a flat groove has one width";
}

//==============================================================================
namespace
{
/** The finishing in its plain form: the curve over every record, then every value of the
    statistics rounded and offered, then the fades. The fast form must match it to the bit. */
void finishPlainly (GrooveBuffer::Buffer& b, double unevenness)
{
    if (b.reserved != 0)
        return;

    if (unevenness != 0.0 && std::isfinite (unevenness))
    {
        LacquerCurve curve;
        curve.seed (b.seed);

        for (auto& r : b.records)
            curve.apply (r.phase, r.innerWall, r.outerWall, unevenness);
    }

    b.extremes.clear();
    const auto valid = (int64_t) std::min<uint64_t> (b.validCount, b.records.size());
    const auto skip = (int64_t) std::ceil (b.sampleRate * 0.01);
    const auto spr = (int64_t) std::floor (60.0 / b.rpm * b.sampleRate + 0.5);
    const auto offer = [&] (GrooveExtremes::Kind kind, double value, double unit, int64_t i)
    { b.extremes[kind].update (roundHalfAway (value / unit) * unit, i, spr); };

    for (auto i = skip; i < valid - skip; ++i)
    {
        const auto& r = b.records[(size_t) i];
        const double w = r.outerWall - r.innerWall;
        offer (GrooveExtremes::excursion, std::abs ((r.innerWall + r.outerWall) / 2.0 - r.baseRadius), 1.0e-7, i);
        offer (GrooveExtremes::narrowestWidth, w, 1.0e-7, i);
        offer (GrooveExtremes::widestWidth, w, 1.0e-7, i);

        if (i > skip)
        {
            const auto& p = b.records[(size_t) i - 1];
            offer (GrooveExtremes::velocity, std::max (std::abs (r.outerWall - p.outerWall), std::abs (r.innerWall - p.innerWall)) * b.sampleRate, 0.001, i);
        }

        if (i >= skip + spr)
            offer (GrooveExtremes::land, b.records[(size_t) (i - spr)].innerWall - r.outerWall, 1.0e-7, i);
    }

    b.fadeEdges();
    b.reserved = 1;
}

bool sameBits (double x, double y)
{
    return std::memcmp (&x, &y, sizeof (double)) == 0;
}

/** Where the two snapshots differ first, or an empty string. */
std::string firstDifference (const GrooveBuffer::Buffer& x, const GrooveBuffer::Buffer& y)
{
    if (x.records.size() != y.records.size() || x.reserved != y.reserved)
        return "size or flag";

    for (size_t i = 0; i < x.records.size(); ++i)
        if (! sameBits (x.records[i].innerWall, y.records[i].innerWall) || ! sameBits (x.records[i].outerWall, y.records[i].outerWall))
            return "walls of record " + std::to_string (i) + " " + std::to_string (x.records[i].innerWall) + " " + std::to_string (y.records[i].innerWall) + " " + std::to_string (x.records[i].outerWall) + " " + std::to_string (y.records[i].outerWall);

    for (int k = 0; k < GrooveExtremes::numKinds; ++k)
    {
        const auto& a = x.extremes[(GrooveExtremes::Kind) k];
        const auto& b = y.extremes[(GrooveExtremes::Kind) k];

        for (auto entry : { &ExtremaTracker::getBest, &ExtremaTracker::getSecond, &ExtremaTracker::getThird })
            if (! sameBits ((a.*entry)().value, (b.*entry)().value) || (a.*entry)().index != (b.*entry)().index)
                return "extremes of kind " + std::to_string (k);
    }

    return {};
}

/** Seven revolutions at 2 kHz, 100 um apart: a swing whose peaks all round alike (the third
    extreme stays empty for long), then a noisy stretch, two spikes a revolution apart, walls
    that are not numbers, a pinched spot, and phases outside 0..1. */
GrooveBuffer::Buffer awkwardCapture (uint64_t validCount)
{
    auto b = capture (25200, 2000.0, 5);
    uint32_t noise = 1;

    for (size_t i = 0; i < b.records.size(); ++i)
    {
        auto& r = b.records[i];
        const double swing = i < 9000 ? 2.0e-5 * std::sin (0.01 * (double) i) : 1.0e-5 * (double) (noise = noise * 1664525u + 1013904223u) / 4294967296.0;
        r.baseRadius = 0.1 - 100.0e-6 * (double) i / 3600.0;
        r.innerWall = r.baseRadius - halfWidth + swing;
        r.outerWall = r.baseRadius + halfWidth + swing;
    }

    b.records[9500].outerWall += 3.0e-4;
    b.records[14000].outerWall += 1.35e-4;
    b.records[15000].innerWall = std::numeric_limits<double>::quiet_NaN();
    b.records[17500].innerWall = b.records[17500].outerWall;
    b.records[16000].phase = 1.0;
    b.records[16001].phase = -0.25;
    b.records[16002].phase = 3.7;
    b.validCount = validCount;
    return b;
}

/** A hundred short revolutions whose walls step by whole units of the statistics, a few
    units most of the time and now and then many: values that round alike, a unit or two
    apart, pass through every state of the trackers. */
GrooveBuffer::Buffer coarseCapture (uint32_t seed)
{
    auto b = capture (20000, 2000.0, 3);
    b.rpm = 600.0;
    auto state = seed;

    const auto units = [&state] (uint32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return 1.0e-7 * (double) ((state >> 16) % range);
    };

    for (size_t i = 0; i < b.records.size(); ++i)
    {
        auto& r = b.records[i];
        const auto range = units (50) == 0.0 ? 40u : 4u;
        r.baseRadius = 0.1 - 0.5e-6 * (double) i;
        r.innerWall = r.baseRadius - halfWidth + units (range);
        r.outerWall = r.baseRadius + halfWidth + units (range);
    }

    return b;
}
} // namespace

// The finishing goes over the snapshot once, the statistics skipping what can change nothing;
// the walls, the extremes and the flag come out as the plain passes give them.
TEST (GrooveFinishing, OnePassGivesWhatThePlainPassesGive)
{
    struct Case
    {
        const char* name;
        double unevenness;
        uint64_t validCount;
        int32_t reserved;
        uint32_t coarseSeed; // 0: the awkward capture
    } cases[] = {
        { "full unevenness", 1.0, 25200, 0, 0 },
        { "some unevenness", 0.37, 25200, 0, 0 },
        { "flat lacquer", 0.0, 25200, 0, 0 },
        { "unevenness not a number", std::numeric_limits<double>::quiet_NaN(), 25200, 0, 0 },
        { "fewer valid records than held", 1.0, 24001, 0, 0 },
        { "too short to measure", 1.0, 30, 0, 0 },
        { "edited before", 1.0, 25200, 1, 0 },
        { "coarse steps", 0.0, 20000, 0, 1 },
        { "coarse steps, other draws", 0.0, 20000, 0, 2 },
        { "coarse steps, uneven", 1.0, 20000, 0, 3 },
    };

    for (const auto& c : cases)
    {
        auto fast = c.coarseSeed == 0 ? awkwardCapture (c.validCount) : coarseCapture (c.coarseSeed);
        fast.reserved = c.reserved;
        auto plain = fast;

        EXPECT_EQ (GrooveFinishing::finish (fast, c.unevenness), c.reserved == 0) << c.name;
        finishPlainly (plain, c.unevenness);
        EXPECT_EQ (firstDifference (fast, plain), "") << c.name;
    }

    // The fixture reaches every tracker's three places.
    auto b = awkwardCapture (25200);
    GrooveFinishing::finish (b, 1.0);

    for (int k = 0; k < GrooveExtremes::numKinds; ++k)
        EXPECT_FALSE (b.extremes[(GrooveExtremes::Kind) k].getThird().isEmpty()) << k;
}

//==============================================================================
namespace
{
/** A processor that has cut a few seconds of groove. */
struct CaptureRig : DiscSideRig
{
    CaptureRig()
    {
        setLiveSpan (0.0, 60.0);
        processor.sendControl ((int) GuiControlId::setCaptureEnabled, true);
        process (200, 0.3f);
    }
};

struct SilentPeer : AudioProcessorRemoteDSP::PeerChannel
{
    bool send (juce::int32, const juce::var&) override { return true; }
    bool receive (juce::int32&, juce::var&) override { return false; }
};
} // namespace

// The fetch copies seconds of groove: it must not hold the lock the audio thread needs for
// every block, and a capture the editor has let go of is filled again where it lies.
TEST (GrooveCaptureFetch, CopiesWithoutTheCallbackLockIntoTheSnapshotLetGo)
{
    CaptureRig rig;
    auto& processor = rig.processor;
    QvnCorvantaVmAudioProcessor::GrooveCaptureHandle::Ptr held;

    {
        const LockHeldElsewhere audio (processor.getCallbackLock());
        held = processor.fetchGrooveCapture();
        EXPECT_TRUE (audio.isHeld()) << "the fetch waited for the callback lock";
    }

    ASSERT_NE (held, nullptr);
    auto* first = held->object.get();
    ASSERT_GT (first->validCount, 0u);
    EXPECT_EQ (first->seed, processor.getSeed());
    EXPECT_EQ (first->reserved, 0);

    // Held: the next fetch fills a snapshot of its own and leaves this one be.
    first->reserved = 1;
    const auto recordsBefore = first->records;
    rig.process (20, 0.3f);
    auto second = processor.fetchGrooveCapture();
    EXPECT_NE (second->object.get(), first);
    EXPECT_TRUE (std::equal (recordsBefore.begin(), recordsBefore.end(), first->records.begin(), sameWalls));

    // Let go: the same snapshot is filled again, its flag cleared, without allocating it anew.
    const auto secondObject = second->object.get();
    const auto recordBytes = (long long) (secondObject->records.capacity() * sizeof (GrooveRecord));
    held = nullptr;
    second = nullptr;
    rig.process (20, 0.3f);

    const AllocationCounter counter;
    auto third = processor.fetchGrooveCapture();
    EXPECT_TRUE (third->object.get() == first || third->object.get() == secondObject);
    EXPECT_EQ (third->object->reserved, 0);
    EXPECT_LT (counter.getBytes(), recordBytes / 100);

    // A peer's editor has no capture here.
    third = nullptr;
    SilentPeer peer;
    processor.setPeerChannel (&peer);
    EXPECT_EQ (processor.fetchGrooveCapture(), nullptr);
    processor.setPeerChannel (nullptr);
}

// The editor finishes a capture in place while the audio thread goes on cutting: the held
// snapshot is the editor's alone, and a further fetch fills another one. Under the thread
// sanitizer a shared write would show here.
TEST (GrooveCaptureFetch, AHeldCaptureIsEditedInPlaceWhileAudioRuns)
{
    const Watchdog watchdog;
    CaptureRig rig;
    auto& processor = rig.processor;
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
                       {
                           while (! stop.load())
                           {
                               rig.process (1, 0.3f);
                               rig.playHead.seconds = rig.playHead.seconds.load() + DiscSideRig::blockSize / DiscSideRig::sampleRate;
                               ++blocks;
                           } });

    const auto waitForBlocks = [&blocks] (int count)
    {
        const auto start = blocks.load();

        while (blocks.load() < start + count)
            std::this_thread::yield();
    };

    auto held = processor.fetchGrooveCapture();
    ASSERT_NE (held, nullptr);
    auto& shown = *held->object;
    waitForBlocks (5);
    EXPECT_TRUE (GrooveFinishing::finish (shown, 1.0));
    const auto finished = shown.records;

    waitForBlocks (5);
    auto next = processor.fetchGrooveCapture();
    EXPECT_NE (next->object.get(), &shown);
    EXPECT_TRUE (GrooveFinishing::finish (*next->object, 1.0));
    waitForBlocks (5);

    stop = true;
    audio.join();

    EXPECT_TRUE (GrooveFinishing::isFinished (shown));
    EXPECT_TRUE (std::equal (finished.begin(), finished.end(), shown.records.begin(), sameWalls));
}
