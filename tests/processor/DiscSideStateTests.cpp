#include "DiscSideRig.h"
#include "common/AllocationCounter.h"
#include "common/LockHeldElsewhere.h"
#include "common/StateTimeLimit.h"
#include "common/Watchdog.h"
#include "framework/state/StateChunk.h"
#include "processor/DiscSideState.h"
#include "processor/TimeText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>

namespace
{
juce::MemoryBlock floatBlock (const std::vector<float>& values)
{
    return { values.data(), values.size() * sizeof (float) };
}

/** Statistics of `count` blocks, every `every`-th one analysed, the programme's swing scaled. */
juce::MemoryBlock statisticsBlock (int count, int every = 1, float scale = 1.0f)
{
    SideBlockStatistics statistics;
    statistics.resize (count);

    for (int i = 0; i < count; i += every)
    {
        BlockRecord record;
        record.values = { -0.25f, 0.5f, 0.125f, -0.0625f, 30.0f, 20.0f };

        for (auto& value : record.values)
            value *= scale;

        statistics.commitBlock (i, record);
    }

    const auto bytes = statistics.saveToFloats();
    return { bytes.data(), bytes.size() };
}

std::vector<float> levelFloats (int records)
{
    std::vector<float> floats;

    for (int i = 0; i < records; ++i)
        floats.insert (floats.end(), { 0.5f + (float) i, 0.25f, 0.125f, 0.0625f });

    return floats;
}

int analysedBlocks (QvnCorvantaVmAudioProcessor& processor, int side)
{
    SideBlockStatistics copy;
    processor.getEngine().getLathe().getSide (side).copyStatisticsInto (copy);
    return copy.getDataBlockCount();
}

int filledRecords (QvnCorvantaVmAudioProcessor& processor, int side)
{
    const auto& recorder = processor.getEngine().getLevelRecorder (side);
    int filled = 0;

    for (size_t i = 0; i < recorder.getRecordCount(); ++i)
        filled += recorder.getRecord (i).isEmpty() ? 0 : 1;

    return filled;
}

std::unique_ptr<juce::XmlElement> savedRoot (QvnCorvantaVmAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return StateChunk::read (state.getData(), (int) state.getSize());
}

/** A state written by the processor, with its "param" element edited as a hostile or old
    file might have it. */
juce::MemoryBlock editedState (QvnCorvantaVmAudioProcessor& processor, const std::function<void (juce::XmlElement&)>& edit)
{
    auto root = savedRoot (processor);
    edit (*root->getChildByName ("param"));
    juce::MemoryBlock chunk;
    StateChunk::write (*root, chunk);
    return chunk;
}

juce::XmlElement& sideEntry (juce::XmlElement& param, int index)
{
    return *param.getChildByName ("disc_sides")->getChildElement (index);
}

/** The processor's state with the first sides analysed: blocks in all, data in every other one
    when every is 2. */
juce::MemoryBlock stateWithAnalysedSides (QvnCorvantaVmAudioProcessor& processor, int sides, int blocks, int every = 1)
{
    return editedState (processor, [=] (juce::XmlElement& param)
                        {
                            for (int side = 0; side < sides; ++side)
                                sideEntry (param, side).setAttribute ("audio_slots_v1", statisticsBlock (blocks, every).toBase64Encoding()); });
}

/** Holds a processor's thread at one of its test gates (the analysis thread before it reads
    held analysis, the refresh thread before a model build) until opened, and tells when a
    thread has reached it. The processor keeps the gate's state for as long as it may call it. */
class ThreadGate
{
public:
    using Install = void (QvnCorvantaVmAudioProcessor::*) (std::function<void()>);

    ThreadGate (QvnCorvantaVmAudioProcessor& processor, Install install)
    {
        (processor.*install) ([s = state]
                              {
                                  std::unique_lock<std::mutex> lock (s->mutex);
                                  s->reached = true;
                                  s->changed.notify_all();
                                  s->changed.wait (lock, [&] { return s->open; }); });
    }

    ~ThreadGate() { open(); }

    void open()
    {
        {
            const std::lock_guard<std::mutex> lock (state->mutex);
            state->open = true;
        }

        state->changed.notify_all();
    }

    /** Waits until a thread has reached the gate; false once the time limit has passed. */
    bool waitUntilReached()
    {
        std::unique_lock<std::mutex> lock (state->mutex);
        return state->changed.wait_for (lock, stateTimeLimit, [this]
                                        { return state->reached; });
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false, open = false;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};

struct AnalysisGate : ThreadGate
{
    explicit AnalysisGate (QvnCorvantaVmAudioProcessor& processor)
        : ThreadGate (processor, &QvnCorvantaVmAudioProcessor::setAnalysisGate)
    {
    }
};

struct ModelBuildGate : ThreadGate
{
    explicit ModelBuildGate (QvnCorvantaVmAudioProcessor& processor)
        : ThreadGate (processor, &QvnCorvantaVmAudioProcessor::setModelBuildGate)
    {
    }
};
} // namespace

class DiscSideStateTest : public testing::Test
{
protected:
    void restore (const juce::MemoryBlock& chunk)
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        processor.finishHeldAnalysis();
    }

    DiscSideRig rig;
    QvnCorvantaVmAudioProcessor& processor = rig.processor;
    ParamController& params = rig.params;
};

TEST_F (DiscSideStateTest, ANewInstanceSavesItsOneSideWithTheDefaults)
{
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor fresh;
    EXPECT_EQ (fresh.getStateElement().getIntAttribute ("side_count"), 1);
    EXPECT_EQ (fresh.getSideCount(), 1);

    const auto root = savedRoot (fresh);
    const auto* param = root->getChildByName ("param");
    ASSERT_NE (param, nullptr);
    EXPECT_EQ (param->getStringAttribute ("side_count"), "1");
    EXPECT_EQ (param->getStringAttribute ("side_selected"), "0");

    const auto* sides = param->getChildByName ("disc_sides");
    ASSERT_NE (sides, nullptr);
    ASSERT_EQ (sides->getNumChildElements(), 1);
    const auto* entry = sides->getChildElement (0);
    EXPECT_EQ (entry->getTagName(), "side_entry");

    const std::pair<const char*, const char*> expected[] = {
        { "DiscDiameterType", "12" },
        { "DiscSpeedRPM", "33 1/3" },
        { "GrooveWidthPreset", "Normal" },
        { "PitchModePreset", "Variable Pitch" },
        { "LatheGain", "0.0" },
        { "LatheWidth", "100.0" },
        { "ExcursionHPActive", "Off" },
        { "HPFreq", "30" },
        { "HPSlope", "18 dB/Oct" },
        { "EllipticalHPActive", "Off" },
        { "EllipticalHPFreq", "100" },
        { "EllipticalHPSlope", "18 dB/Oct" }, // the "Default" preset's, which new instances start from
        { "VelocityLPActive", "Off" },
        { "VelocityLPFreq", "17000" },
        { "VelocityLPSlope", "18 dB/Oct" },
        { "markers", "" },
        { "project_begin_time_sec", "0:00:00.000" },
        { "project_end_time_sec", "0:00:01.000" },
        { "audio_slots_v1", nullptr },
        { "levels_slots_v1", nullptr },
        { "ActiveDiscSide", "0" },
    };

    ASSERT_EQ (entry->getNumAttributes(), (int) std::size (expected));

    for (int i = 0; i < entry->getNumAttributes(); ++i)
    {
        EXPECT_EQ (entry->getAttributeName (i), expected[i].first);

        if (expected[i].second != nullptr)
        {
            EXPECT_EQ (entry->getAttributeValue (i), expected[i].second) << expected[i].first;
        }
    }
}

// Two sides with markers, analysis and level records, side B selected, saved and restored into
// another instance.
TEST_F (DiscSideStateTest, SidesMarkersAnalysisAndLevelsRoundTrip)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 181.0 } });
    rig.setText (discSpeedRPMIndex, "45");
    params.applyChangesWithHistory ({ { SideEntry::keys().markers, "0:00:10.000 0:00:30.500" } }, false);
    processor.selectSide (1);

    const auto state = editedState (processor,
                                    [] (juce::XmlElement& param)
                                    {
                                        sideEntry (param, 0).setAttribute ("audio_slots_v1", statisticsBlock (60 * 195, 3).toBase64Encoding());
                                        sideEntry (param, 1).setAttribute ("audio_slots_v1", statisticsBlock (120 * 195, 2).toBase64Encoding());
                                        sideEntry (param, 1).setAttribute ("levels_slots_v1", floatBlock (levelFloats (40)).toBase64Encoding());
                                    });

    DiscSideRig other;
    other.processor.setStateInformation (state.getData(), (int) state.getSize());
    other.processor.finishHeldAnalysis();
    auto& restored = other.processor;

    EXPECT_EQ (restored.getSideCount(), 2);
    EXPECT_EQ (restored.getSelectedSide(), 1);
    EXPECT_EQ (restored.getEngine().getLathe().getActiveSideIndex(), 1);
    EXPECT_EQ (other.params.getProperty (SideEntry::keys().begin), "0:01:01.000");
    EXPECT_EQ (other.params.getCurrentValueText (discSpeedRPMIndex), "33 1/3");
    EXPECT_EQ (restored.getSideEntry (0).markers, (MarkerSet { 10.0, 30.5 }));
    const auto sideA = restored.getSideEntry (0);
    EXPECT_EQ (restored.getSideSpeedText (&sideA), "45");
    EXPECT_EQ (analysedBlocks (restored, 0), 60 * 195 / 3);
    EXPECT_EQ (analysedBlocks (restored, 1), 120 * 195 / 2);
    EXPECT_EQ (filledRecords (restored, 1), 40);
    EXPECT_EQ (restored.getEngine().getLevelRecorder (1).getRecord (39).peakLeft, 39.5);

    // Saved again, the restored instance writes the same sides.
    const auto again = savedRoot (restored);
    const auto first = StateChunk::read (state.getData(), (int) state.getSize());
    EXPECT_TRUE (again->getChildByName ("param")->getChildByName ("disc_sides")->isEquivalentTo (first->getChildByName ("param")->getChildByName ("disc_sides"), false));
}

// A twenty-minute side's analysis is some 7.5 MB of text in the chunk.
TEST_F (DiscSideStateTest, ALongSidesAnalysisFitsTheChunkAndAnOversizedOneIsLeftOut)
{
    rig.setLiveSpan (0.0, 1200.0);

    const auto state = editedState (processor, [] (juce::XmlElement& param)
                                    { sideEntry (param, 0).setAttribute ("audio_slots_v1", statisticsBlock (1200 * 195).toBase64Encoding()); });
    restore (state);
    EXPECT_EQ (analysedBlocks (processor, 0), 1200 * 195);

    DiscSideState sides;
    sides.entries.resize (3);
    sides.statistics = { statisticsBlock (100), statisticsBlock (1000), statisticsBlock (10) };
    sides.levels = { floatBlock (levelFloats (5)), {}, {} };
    const auto budget = DiscSideState::encodedSize (sides.statistics[0]) + DiscSideState::encodedSize (sides.statistics[2]) + DiscSideState::encodedSize (sides.levels[0]) + 8;

    EXPECT_EQ (sides.fitInto (budget), 1);
    EXPECT_TRUE (sides.statistics[1].isEmpty());
    EXPECT_FALSE (sides.statistics[0].isEmpty());
    EXPECT_FALSE (sides.levels[0].isEmpty());
    EXPECT_EQ (sides.fitInto (8), 3);
}

// The statistics span the side, unplayed blocks saved as -1.0: more than a minute of them after
// the last played block is left out, and reads back as the same unplayed blocks.
TEST_F (DiscSideStateTest, ALongUnplayedTailIsLeftOutOfTheSavedAnalysis)
{
    rig.setLiveSpan (0.0, 180.0);

    struct Case
    {
        int every, savedBlocks, analysed;
    };

    // Every so many blocks of 35100 played, from block 0: the tails are 99, 11099, 11700,
    // 11701 and 15099 blocks long, a minute 11700.
    for (const auto& c : { Case { 5000, 35100, 8 }, Case { 12000, 35100, 3 }, Case { 23399, 35100, 2 }, Case { 23398, 23399, 2 }, Case { 20000, 20001, 2 } })
    {
        restore (editedState (processor, [&] (juce::XmlElement& param)
                              { sideEntry (param, 0).setAttribute ("audio_slots_v1", statisticsBlock (180 * 195, c.every).toBase64Encoding()); }));
        ASSERT_EQ (analysedBlocks (processor, 0), c.analysed) << c.every;

        const auto root = savedRoot (processor);
        juce::MemoryBlock saved;
        ASSERT_TRUE (saved.fromBase64Encoding (sideEntry (*root->getChildByName ("param"), 0).getStringAttribute ("audio_slots_v1")));
        const auto expected = statisticsBlock (180 * 195, c.every);
        ASSERT_EQ (saved.getSize(), (size_t) c.savedBlocks * 24u) << c.every;
        EXPECT_EQ (std::memcmp (saved.getData(), expected.getData(), saved.getSize()), 0) << c.every;

        juce::MemoryBlock chunk;
        StateChunk::write (*root, chunk);
        restore (chunk);
        EXPECT_EQ (analysedBlocks (processor, 0), c.analysed) << c.every;
        EXPECT_EQ (processor.getEngine().getLathe().getSide (0).getBlockCount(), 180 * 195);
    }
}

// A tiny state may claim a side of hours: the model and the saved analysis follow what it
// holds, not what it claims. Nothing is played, so only the fields come back, byte for byte.
TEST_F (DiscSideStateTest, AStateClaimingHoursKeepsNoModelOrSavedAnalysisOfThem)
{
    const auto claim = editedState (processor, [] (juce::XmlElement& param)
                                    { sideEntry (param, 0).setAttribute ("project_end_time_sec", "5:00:00.000"); });
    restore (claim);
    processor.getEngine().refreshSideModels (-1);

    auto& side = processor.getEngine().getLathe().getSide (0);
    EXPECT_GT (side.getBlockCount(), 3600 * 195);

    const auto model = side.acquireModel();
    ASSERT_NE (model, nullptr);
    EXPECT_EQ (model->getBlockCount(), side.getBlockCount());
    EXPECT_LT (model->getBlocks().size(), (size_t) 10 * 351) << "the model stores the unplayed hours";

    // Fields and level records: some kilobytes, where the unplayed analysis alone took 45 MB.
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    EXPECT_LT (saved.getSize(), (size_t) 100000);

    const auto sent = StateChunk::read (claim.getData(), (int) claim.getSize());
    const auto back = StateChunk::read (saved.getData(), (int) saved.getSize());
    ASSERT_NE (back, nullptr);

    for (const auto* path : { "param", "param/disc_sides/side_entry" })
    {
        const juce::StringArray tags = juce::StringArray::fromTokens (path, "/", "");
        const juce::XmlElement *a = sent.get(), *b = back.get();

        for (const auto& tag : tags)
        {
            a = a->getChildByName (tag);
            b = b->getChildByName (tag);
            ASSERT_NE (a, nullptr);
            ASSERT_NE (b, nullptr);
        }

        for (int i = 0; i < a->getNumAttributes(); ++i)
        {
            const auto name = a->getAttributeName (i);
            EXPECT_TRUE (name == "audio_slots_v1" || b->getStringAttribute (name) == a->getAttributeValue (i)) << path << " " << name;
        }
    }

    EXPECT_EQ (back->getChildByName ("param")->getChildByName ("disc_sides")->getChildElement (0)->getStringAttribute ("audio_slots_v1"), "0.");
}

// Restoring a side that claims hours costs what its analysis holds, not what it claims: records
// are kept, copied for the model and saved only for the analysed minute.
TEST_F (DiscSideStateTest, ALongClaimedSideHoldsMemoryOnlyForItsAnalysis)
{
    const auto claim = editedState (processor, [] (juce::XmlElement& param)
                                    {
                                        auto& entry = sideEntry (param, 0);
                                        entry.setAttribute ("project_end_time_sec", "5:00:00.000");
                                        entry.setAttribute ("audio_slots_v1", statisticsBlock (60 * 195).toBase64Encoding()); });
    long long held = -1;

    {
        const AllocationCounter counted;
        restore (claim);
        processor.getEngine().refreshSideModels (-1);
        held = counted.getBytes();
    }

    ASSERT_EQ (processor.getEngine().getLathe().getSide (0).getBlockCount(), 7200 * 195);
    EXPECT_EQ (analysedBlocks (processor, 0), 60 * 195);
    EXPECT_LT (held, 6 << 20) << "a whole side's records take 33 MB, and its copy as much";

    const auto root = savedRoot (processor);
    juce::MemoryBlock saved;
    ASSERT_TRUE (saved.fromBase64Encoding (sideEntry (*root->getChildByName ("param"), 0).getStringAttribute ("audio_slots_v1")));
    EXPECT_EQ (saved, statisticsBlock (60 * 195));
}

// The cases a restore must handle as the format intends, and what hostile or damaged states
// read as: nothing out of range reaches the engine.
TEST_F (DiscSideStateTest, CraftedStatesRestoreSafely)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });
    const auto defaultEntry = SideEntry::withDefaults (params);
    const auto defaultHpFreq = defaultEntry.getValue (hpFreqIndex);
    const auto infinity = "1e999";

    struct Case
    {
        const char* what;
        std::function<void (juce::XmlElement&)> edit;
        std::function<void (QvnCorvantaVmAudioProcessor&)> check;
    };

    const auto entries = [] (juce::XmlElement& param)
    { return param.getChildByName ("disc_sides"); };

    const Case cases[] = {
        { "side_count 0: the element's own slots, selection 0",
          [] (juce::XmlElement& param)
          {
              param.setAttribute ("side_count", 0);
              param.setAttribute ("side_selected", 1);
              param.setAttribute ("audio_slots_v1", statisticsBlock (60 * 195, 5).toBase64Encoding());
              param.setAttribute ("levels_slots_v1", floatBlock (levelFloats (7)).toBase64Encoding());
          },
          [] (auto& p)
          {
              EXPECT_EQ (p.getSideCount(), 0);
              EXPECT_EQ (p.getSelectedSide(), 0);
              EXPECT_EQ (p.getStateElement().getIntAttribute ("side_selected"), 0);
              EXPECT_EQ (p.getEngine().getNumSides(), 1);
              EXPECT_EQ (analysedBlocks (p, 0), 60 * 195 / 5);
              EXPECT_EQ (filledRecords (p, 0), 7);
          } },
        { "side_count without disc_sides: sides off",
          [&] (juce::XmlElement& param)
          { param.removeChildElement (entries (param), true); },
          [] (auto& p)
          { EXPECT_EQ (p.getSideCount(), 0); } },
        { "side_count -1: sides off",
          [] (juce::XmlElement& param)
          { param.setAttribute ("side_count", -1); },
          [] (auto& p)
          { EXPECT_EQ (p.getSideCount(), 0); } },
        { "side_count 1000000: eight sides, the unfilled ones new",
          [] (juce::XmlElement& param)
          { param.setAttribute ("side_count", 1000000); },
          [&] (auto& p)
          {
              EXPECT_EQ (p.getSideCount(), 8);
              EXPECT_EQ (p.getEngine().getNumSides(), 8);
              const auto entry = p.getSideEntry (7);
              EXPECT_EQ (entry.start, 0.0);
              EXPECT_EQ (entry.end, 0.0);
              EXPECT_EQ (entry.values, defaultEntry.values);
          } },
        { "an entry missing: a new side, not the old one",
          [&] (juce::XmlElement& param)
          { entries (param)->removeChildElement (&sideEntry (param, 1), true); },
          [&] (auto& p)
          {
              EXPECT_EQ (p.getSideCount(), 2);
              EXPECT_EQ (p.getSideEntry (1).start, 0.0);
              EXPECT_EQ (p.getSideEntry (1).end, 0.0);
          } },
        { "missing and unreadable values take the defaults",
          [] (juce::XmlElement& param)
          {
              sideEntry (param, 0).removeAttribute ("HPFreq");
              sideEntry (param, 1).setAttribute ("HPFreq", "abc");
              sideEntry (param, 1).setAttribute ("DiscSpeedRPM", "nan");
              sideEntry (param, 1).setAttribute ("LatheGain", "1e999");
          },
          [&] (auto& p)
          {
              EXPECT_EQ (p.getSideEntry (0).getValue (hpFreqIndex), defaultHpFreq);
              EXPECT_EQ (p.getSideEntry (1).getValue (hpFreqIndex), defaultHpFreq);
              EXPECT_EQ (p.getSideEntry (1).getValue (discSpeedRPMIndex), defaultEntry.getValue (discSpeedRPMIndex));
              EXPECT_EQ (p.getSideEntry (1).getValue (latheGainIndex), defaultEntry.getValue (latheGainIndex));
          } },
        { "no end: the side ends at 0 s, an empty span",
          [] (juce::XmlElement& param)
          { sideEntry (param, 1).removeAttribute ("project_end_time_sec"); },
          [] (auto& p)
          {
              EXPECT_EQ (p.getSideEntry (1).end, 0.0);
              const auto range = p.getEngine().getLathe().getSide (1).getRange();
              EXPECT_EQ (range.first, range.second);
              EXPECT_EQ (p.getEngine().getLevelRecorder (1).getRecordCount(), 0u);
          } },
        { "infinite and unreadable times",
          [&] (juce::XmlElement& param)
          {
              sideEntry (param, 0).setAttribute ("project_begin_time_sec", "abc");
              sideEntry (param, 0).setAttribute ("project_end_time_sec", infinity);
              sideEntry (param, 1).setAttribute ("project_begin_time_sec", "-99999999999:00:00.000");
              sideEntry (param, 1).setAttribute ("project_end_time_sec", "99999999999:00:00.000");
              sideEntry (param, 1).setAttribute ("markers", "x 1e999 -0:00:01.000");
          },
          [] (auto& p)
          {
              EXPECT_EQ (p.getSideEntry (0).start, 0.0);
              EXPECT_EQ (p.getSideEntry (1).start, -1.0e7);
              EXPECT_EQ (p.getSideEntry (1).end, 1.0e7);
              EXPECT_EQ (p.getSideEntry (1).markers, (MarkerSet { -1.0, 0.0, 3600.0 })); // "1e999" reads as 1 h

              // The span counts 7200 s at most.
              const auto range = p.getEngine().getLathe().getSide (1).getRange();
              EXPECT_EQ (range.second - range.first, (int64_t) (7200.0 * 48000.0) * (int64_t) p.getEngine().getOversamplingFactor());
              EXPECT_EQ (p.getEngine().getLevelRecorder (1).getRecordCount(), 2400u);
          } },
        { "blocks whose byte count lies",
          [] (juce::XmlElement& param)
          {
              sideEntry (param, 0).setAttribute ("audio_slots_v1", "-1.AAAA");
              sideEntry (param, 0).setAttribute ("levels_slots_v1", "99999999999.AAAA");
              sideEntry (param, 1).setAttribute ("audio_slots_v1", "40.AAAA");
              sideEntry (param, 1).setAttribute ("levels_slots_v1", "+4.AAAAAAAA");
          },
          [] (auto& p)
          {
              EXPECT_EQ (analysedBlocks (p, 0), 0);
              EXPECT_EQ (analysedBlocks (p, 1), 0);
              EXPECT_EQ (filledRecords (p, 0), 0);
              EXPECT_EQ (filledRecords (p, 1), 0);
          } },
        { "non-finite floats are no data",
          [] (juce::XmlElement& param)
          {
              auto statistics = statisticsBlock (60 * 195);
              static_cast<float*> (statistics.getData())[3] = std::numeric_limits<float>::infinity();
              sideEntry (param, 0).setAttribute ("audio_slots_v1", statistics.toBase64Encoding());
              sideEntry (param, 0).setAttribute ("levels_slots_v1", floatBlock ({ 0.5f, std::numeric_limits<float>::quiet_NaN(), 0.1f, 0.1f, 0.5f, 0.5f, 0.1f, 0.1f }).toBase64Encoding());
          },
          [] (auto& p)
          {
              EXPECT_EQ (analysedBlocks (p, 0), 60 * 195 - 1);
              EXPECT_EQ (filledRecords (p, 0), 1);
          } },
        { "ActiveDiscSide -1 and side_count are skipped; the later of two wins",
          [] (juce::XmlElement& param)
          {
              sideEntry (param, 0).setAttribute ("ActiveDiscSide", -1);
              auto* later = new juce::XmlElement (sideEntry (param, 1));
              later->setAttribute ("project_begin_time_sec", "0:05:00.000");
              param.getChildByName ("disc_sides")->addChildElement (later);
              auto* outside = new juce::XmlElement (sideEntry (param, 1));
              outside->setAttribute ("ActiveDiscSide", 2);
              outside->setAttribute ("project_begin_time_sec", "0:09:00.000");
              param.getChildByName ("disc_sides")->addChildElement (outside);
          },
          [] (auto& p)
          {
              EXPECT_EQ (p.getSideEntry (0).end, 0.0);
              EXPECT_EQ (p.getSideEntry (1).start, 300.0);
          } },
        { "side_selected naming no side selects the first",
          [] (juce::XmlElement& param)
          { param.setAttribute ("side_selected", 5); },
          [] (auto& p)
          { EXPECT_EQ (p.getSelectedSide(), 0); } },
        { "side_selected -1 selects the first",
          [] (juce::XmlElement& param)
          { param.setAttribute ("side_selected", -1); },
          [] (auto& p)
          { EXPECT_EQ (p.getSelectedSide(), 0); } },
        { "a project name of 3,000,000 characters: the field's 150 are kept",
          [] (juce::XmlElement& param)
          { param.setAttribute ("projectName", juce::String::repeatedString ("n", 3000000)); },
          [] (auto& p)
          {
              EXPECT_EQ (p.getProjectName(), juce::String::repeatedString ("n", QvnCorvantaVmAudioProcessor::maxProjectNameLength));
              EXPECT_EQ (savedRoot (p)->getChildByName ("param")->getStringAttribute ("projectName").length(), QvnCorvantaVmAudioProcessor::maxProjectNameLength);
          } },
        { "10,000 markers on a side: the first 99 are kept, and the cut is told once",
          [] (juce::XmlElement& param)
          {
              MarkerSet many;

              for (int i = 0; i < 10000; ++i)
                  many.insert (i * 0.5);

              sideEntry (param, 1).setAttribute ("markers", TimeText::formatMarkers (many));
          },
          [] (auto& p)
          {
              const auto markers = p.getSideEntry (1).markers;
              ASSERT_EQ ((int) markers.size(), TimeText::maxMarkers);
              EXPECT_EQ (*markers.rbegin(), (TimeText::maxMarkers - 1) * 0.5);
              EXPECT_EQ (p.takeMarkersCutOnRestore(), 10000);
              EXPECT_EQ (p.takeMarkersCutOnRestore(), 0);
          } },
        { "no seed and no project name",
          [] (juce::XmlElement& param)
          {
              param.removeAttribute ("seed");
              param.removeAttribute ("projectName");
          },
          [] (auto& p)
          { EXPECT_EQ (p.getSeed(), 0); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DiscSideRig target;

        // The target's own second side must not survive into a state that lacks it.
        target.layOutSides ({ { 0.0, 30.0 }, { 500.0, 800.0 } });
        target.processor.setStateInformation (nullptr, 0);

        const auto chunk = editedState (processor, c.edit);
        target.processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        target.processor.finishHeldAnalysis();
        c.check (target.processor);

        // Still a working processor.
        target.playHead.seconds = 30.0;
        target.process (4, 0.3f);
    }
}

// A restore sets values, never the defaults a reset goes back to; nor do the sides' defaults move.
TEST_F (DiscSideStateTest, ARestoreKeepsTheParameterDefaults)
{
    std::vector<double> defaults;

    for (int i = 0; i < parameterCount; ++i)
        defaults.push_back (params.getParameter (i).getDefaultValue());

    rig.setText (discDiameterTypeIndex, "7");
    const auto state = editedState (processor, [] (juce::XmlElement& param)
                                    { param.setAttribute ("side_count", 3); });
    restore (state);

    for (int i = 0; i < parameterCount; ++i)
        EXPECT_EQ (params.getParameter (i).getDefaultValue(), defaults[(size_t) i]) << params.getParameter (i).getID();

    EXPECT_EQ (processor.getSideEntry (2).values, SideEntry::withDefaults (params).values);
    EXPECT_EQ (processor.getSideSpeedText (nullptr), "33 1/3");
}

// A chunk that cannot be read changes nothing, and the editor is told why.
TEST_F (DiscSideStateTest, AnUnreadableChunkKeepsTheInstanceAndSaysWhy)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });
    processor.selectSide (1);
    processor.takeStateRefusal();
    const char garbage[] = "VC2!\x10\0\0\0<notxml";
    processor.setStateInformation (garbage, (int) sizeof (garbage));

    EXPECT_EQ (processor.getSideCount(), 2);
    EXPECT_EQ (processor.getSelectedSide(), 1);
    EXPECT_EQ (processor.getEngine().getNumSides(), 2);
    EXPECT_EQ (processor.getSideEntry (0).end, 60.0);
    EXPECT_TRUE (processor.takeStateRefusal().isNotEmpty());
    EXPECT_TRUE (processor.takeStateRefusal().isEmpty()) << "told once";
}

// An empty chunk is no damage: the values go back to slot 0's, the disc stays as it is, and
// the editor is told nothing.
TEST_F (DiscSideStateTest, AnEmptyChunkGivesSlotZerosValuesAndKeepsTheDisc)
{
    juce::MemoryOutputStream header;
    header.write ("VC2!", 4);
    header.writeInt (0);

    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "size 0", {} },
        { "8 bytes", header.getMemoryBlock() },
    };

    for (const auto& [what, block] : cases)
    {
        rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 120.0 } });
        rig.setText (latheGainIndex, "3");
        rig.setText (discSpeedRPMIndex, "45");
        processor.setData ((int) GuiControlId::setProjectName, "Kept");
        processor.takeStateRefusal();
        processor.setStateInformation (block.getData(), (int) block.getSize());

        EXPECT_EQ (params.getParameter (latheGainIndex).getValue(), params.getParameter (latheGainIndex).getDefaultValue()) << what;
        EXPECT_EQ (processor.getSideSpeedText (nullptr), "33 1/3") << what;
        EXPECT_EQ (processor.getSideCount(), 2) << what;
        EXPECT_EQ (processor.getProjectName(), "Kept") << what;
        EXPECT_TRUE (processor.takeStateRefusal().isEmpty()) << what;
    }
}

// One bad byte in the project name, as another program may have written it, or a reference to
// a character XML cannot carry, costs that character: every other setting of the state is
// restored, never the defaults.
TEST_F (DiscSideStateTest, ABadByteInTheProjectNameIsMendedAndTheRestRestored)
{
    const char* marker = "QQQQ";
    rig.setText (latheGainIndex, "3");
    rig.setText (discSpeedRPMIndex, "45");
    params.setProperty (SideEntry::keys().markers, "0:00:10.000 0:00:20.000");
    processor.setData ((int) GuiControlId::setProjectName, juce::String ("Side ") + marker);

    juce::MemoryBlock good;
    processor.getStateInformation (good);
    const std::string text ((const char*) good.getData() + 8, good.getSize() - 9);
    const auto at = text.find (marker);
    ASSERT_NE (at, std::string::npos);

    struct Case
    {
        const char* what;
        std::string bytes;
    };

    const Case cases[] = {
        { "a Latin-1 byte", "\xe9" },
        { "an overlong sequence", "\xc0\xaf" },
        { "an encoded surrogate", "\xed\xa0\x80" },
        { "U+FFFE", "\xef\xbf\xbe" },
        { "a zero byte", std::string (1, '\0') },
        { "a control character", "\x01" },
        // The same characters written as references.
        { "&#1;", "&#1;" },
        { "&#0;", "&#0;" },
        { "&#xD800;", "&#xD800;" },
        { "&#xFFFE;", "&#xFFFE;" },
    };

    for (const auto& c : cases)
    {
        auto bad = text;
        bad.replace (at, 4, "Q" + c.bytes + "Q");
        juce::MemoryOutputStream out;
        out.write ("VC2!", 4);
        out.writeInt ((int) bad.size());
        out.write (bad.data(), bad.size());
        out.writeByte (0);

        DiscSideRig other;
        other.setText (latheGainIndex, "-2");
        other.processor.setData ((int) GuiControlId::setProjectName, "Before");
        other.processor.setStateInformation (out.getData(), (int) out.getDataSize());

        const auto name = other.processor.getProjectName();
        EXPECT_TRUE (name == "Side QQ" || name == juce::String::fromUTF8 ("Side Q\xef\xbf\xbdQ")) << c.what << ": " << name;
        EXPECT_EQ (other.params.getParameter (latheGainIndex).getCurrentValueText(), params.getParameter (latheGainIndex).getCurrentValueText()) << c.what;
        EXPECT_EQ (other.processor.getSideSpeedText (nullptr), "45") << c.what;
        EXPECT_EQ (other.params.getProperty (SideEntry::keys().markers), "0:00:10.000 0:00:20.000") << c.what;
        EXPECT_TRUE (other.processor.takeStateRefusal().isEmpty()) << c.what;
    }
}

// The audio thread waits for the callback lock while a restore holds it: everything that costs
// in proportion to the state is done before, without it. Counted: preparing takes no lock the
// audio thread or the engine holds (it returns while they are held elsewhere), and installing
// a large state allocates no more than installing a small one.
TEST_F (DiscSideStateTest, ALargeStateIsPreparedOffTheLocksAndInstalledInConstantWork)
{
    rig.layOutSides ({ { 0.0, 7200.0 }, { 7201.0, 14400.0 } });

    const auto stateWith = [this] (int unknownElements, int analysedBlocks)
    {
        return editedState (processor, [=] (juce::XmlElement& param)
                            {
                                // Prepended: JUCE appends in time linear in the siblings.
                                for (int i = 0; i < unknownElements; ++i)
                                    param.prependChildElement (new juce::XmlElement ("unknown"));

                                for (int side = 0; side < 2; ++side)
                                    sideEntry (param, side).setAttribute ("audio_slots_v1", statisticsBlock (analysedBlocks).toBase64Encoding()); });
    };

    const auto small = stateWith (0, 195);
    const auto large = stateWith (20000, 20 * 60 * 195);

    const auto installCost = [this] (const juce::MemoryBlock& chunk)
    {
        std::unique_ptr<QvnCorvantaVmAudioProcessor::PreparedState> prepared;

        {
            const LockHeldElsewhere held ({ &processor.getCallbackLock(), &processor.getEngineLock(), &params.getLock() });
            prepared = processor.prepareState (chunk.getData(), (int) chunk.getSize());
            EXPECT_TRUE (held.isHeld()) << "preparing waited for a lock";
        }

        const AllocationCounter counted;
        processor.installState (std::move (prepared));
        const auto allocations = counted.get();
        processor.finishHeldAnalysis();
        return allocations;
    };

    installCost (small); // the sides of the first install settle their spares
    const auto smallCost = installCost (small);
    const auto largeCost = installCost (large);

    EXPECT_LE (largeCost, smallCost + 16) << "small " << smallCost << ", large " << largeCost;
    EXPECT_EQ (analysedBlocks (processor, 1), 20 * 60 * 195);

    // Unknown content is kept up to its bound, and written back no further.
    const auto root = savedRoot (processor);
    EXPECT_EQ (root->getChildByName ("param")->getNumChildElements(), QuendrelLabsAudioProcessor::maxUnknownStateElements + 1);
}

// A host's thread is not held while a state's long analysis is read: the restore returns with
// every value, side and marker in place while the analysis thread waits at a gate before it
// reads. A save meanwhile holds the analysis as the state did, and of two restores the later
// one decides. Decided by order: nothing is installed before the gate opens.
TEST_F (DiscSideStateTest, ALongAnalysisArrivesAfterTheRestoreReturnsAndTheLaterRestoreDecides)
{
    const Watchdog watchdog;
    rig.layOutSides ({ { 0.0, 7200.0 }, { 7201.0, 14400.0 } });
    constexpr int analysed = 30 * 60 * 195;

    const auto stateWith = [this] (const juce::String& gain, int every, const juce::String& markers)
    {
        rig.setText (latheGainIndex, gain);
        return editedState (processor, [=] (juce::XmlElement& param)
                            {
                                sideEntry (param, 0).setAttribute ("audio_slots_v1", statisticsBlock (analysed, every).toBase64Encoding());
                                sideEntry (param, 0).setAttribute ("markers", markers); });
    };

    const auto gainText = [this]
    { return params.getParameter (latheGainIndex).getCurrentValueText(); };
    const auto first = stateWith ("-2", 2, "0:00:10.000 0:20:00.000");
    const auto firstGain = gainText();
    const auto second = stateWith ("-4", 3, "0:00:30.000");
    const auto secondGain = gainText();
    rig.setText (latheGainIndex, "0");
    ASSERT_NE (gainText(), firstGain);

    const auto statisticsOf = [] (const juce::MemoryBlock& chunk)
    {
        const auto root = StateChunk::read (chunk.getData(), (int) chunk.getSize());
        return sideEntry (*root->getChildByName ("param"), 0).getStringAttribute ("audio_slots_v1");
    };

    AnalysisGate gate (processor);

    const struct
    {
        const juce::MemoryBlock& state;
        juce::String gain;
        MarkerSet markers;
    } restores[] = { { first, firstGain, { 10.0, 1200.0 } }, { second, secondGain, { 30.0 } } };

    for (const auto& r : restores)
    {
        processor.setStateInformation (r.state.getData(), (int) r.state.getSize());

        EXPECT_EQ (gainText(), r.gain);
        EXPECT_EQ (processor.getSideCount(), 2);
        EXPECT_EQ (processor.getSideEntry (0).markers, r.markers);
        EXPECT_EQ (processor.getEngine().getLathe().getSide (0).getMarkers(), r.markers);
        EXPECT_TRUE (processor.isAnalysisPending());
        EXPECT_EQ (analysedBlocks (processor, 0), 0) << "the analysis was read before the restore returned";

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_TRUE (statisticsOf (saved) == statisticsOf (r.state)) << "a save while the analysis waits lost it";
    }

    gate.open();
    processor.finishHeldAnalysis();

    EXPECT_FALSE (processor.isAnalysisPending());
    EXPECT_EQ (analysedBlocks (processor, 0), (analysed + 2) / 3) << "the later restore decides";

    // An instance may go while a read waits or runs.
    processor.setStateInformation (first.getData(), (int) first.getSize());
}

// What happens to a side while its analysis waits came after the restore. Blocks cut meanwhile
// are committed over the analysis, as they would have been had it been there first; a side
// cleared for a new cut takes none of it. Other sides take theirs.
TEST_F (DiscSideStateTest, ACutIntoAWaitingSideGoesOverItsAnalysisAndANewCutVoidsIt)
{
    const Watchdog watchdog;
    rig.layOutSides ({ { 0.0, 7200.0 }, { 7201.0, 14400.0 } });
    constexpr int analysed = 20 * 60 * 195;

    const auto state = stateWithAnalysedSides (processor, 2, analysed, 2);

    const auto sideStatistics = [this] (int side)
    {
        SideBlockStatistics copy;
        processor.getEngine().getLathe().getSide (side).copyStatisticsInto (copy);
        return copy;
    };

    for (const bool newCut : { false, true })
    {
        SCOPED_TRACE (newCut ? "a new cut" : "a cut");
        AnalysisGate gate (processor);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        // The restored models in place before the transport starts: the cut is not sought again.
        for (int side = 0; side < 2; ++side)
            processor.getEngine().getLathe().getSide (side).refreshModel();

        rig.playHead.seconds = 60.0;
        rig.process (40, 0.3f);
        const auto cut = sideStatistics (0);
        ASSERT_EQ (cut.getDataBlockCount(), 1);
        const auto block = cut.getDataExtent() - 1;
        const auto onEmptyBlock = block % 2 == 1 ? 1 : 0; // the analysis holds every other block

        if (newCut)
            processor.setData ((int) GuiControlId::clearStatistics, {});

        gate.open();
        processor.finishHeldAnalysis();

        const auto after = sideStatistics (0);
        EXPECT_EQ (after.getDataBlockCount(), newCut ? 0 : analysed / 2 + onEmptyBlock);
        EXPECT_EQ (after.getRecord (block).values, newCut ? BlockRecord {}.values : cut.getRecord (block).values);
        EXPECT_EQ (analysedBlocks (processor, 1), analysed / 2);
    }
}

// The audio thread never waits for a model build or for the analysis decode: with the refresh
// thread held before a model build, the held analysis of a heavy restore is installed and the
// audio cutting into the restored side runs on. Decided by order: both happen while the build
// is still held; a build that held them up fails the test after a generous bound.
TEST_F (DiscSideStateTest, AudioAndTheHeldAnalysisNeverWaitForAModelBuild)
{
    const Watchdog watchdog;
    rig.layOutSides ({ { 0.0, 7200.0 }, { 7201.0, 14400.0 } });
    constexpr int analysed = 20 * 60 * 195;

    const auto state = stateWithAnalysedSides (processor, 2, analysed);

    AnalysisGate analysis (processor);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (processor.isAnalysisPending());

    ModelBuildGate build (processor);
    ASSERT_TRUE (build.waitUntilReached());
    analysis.open();

    constexpr int blocksWanted = 40;
    std::atomic<int> blocksDone { 0 };
    std::atomic<bool> stop { false };
    rig.playHead.seconds = 60.0;

    std::thread audio ([&]
                       {
                           while (! stop)
                           {
                               rig.process (1, 0.3f);
                               ++blocksDone;
                           } });

    const auto ranOn = [&]
    {
        for (int i = 0; i < 6000 && (processor.isAnalysisPending() || blocksDone < blocksWanted); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));

        return ! processor.isAnalysisPending() && blocksDone >= blocksWanted;
    }();

    EXPECT_TRUE (ranOn) << "held up behind the model build: analysis pending " << processor.isAnalysisPending() << ", blocks " << blocksDone.load();
    build.open();
    stop = true;
    audio.join();
    processor.finishHeldAnalysis();
    EXPECT_EQ (analysedBlocks (processor, 1), analysed);
}

// A host that restores a session and starts its transport in the next block hears the restored
// side at its position: the first seek, made while the refresh thread's next round has not come,
// is made again on the restored analysis's model when it lands, instead of the groove going on
// from the model the instance held before.
TEST_F (DiscSideStateTest, AHostPlayingInTheBlockAfterARestoreHearsTheRestoredSide)
{
    const Watchdog watchdog;
    constexpr int analysed = 1500; // short enough to be read with the restore
    constexpr double playFrom = 5.0;
    constexpr int blocks = 160; // past the capture's lead-in and the look-ahead
    rig.setLiveSpan (0.0, 600.0);

    const auto stateWith = [this] (float swing)
    {
        return editedState (processor, [=] (juce::XmlElement& param)
                            { sideEntry (param, 0).setAttribute ("audio_slots_v1", statisticsBlock (analysed, 1, swing).toBase64Encoding()); });
    };

    const auto before = stateWith (4.0f);
    const auto restored = stateWith (0.25f);

    // Where the groove lies once the transport has run a little: the lathe places it on from
    // the groove its seek found behind the position.
    const auto playRestored = [&] (DiscSideRig& host, ModelBuildGate* held)
    {
        host.processor.setData ((int) GuiControlId::setCaptureEnabled, true);
        host.playHead.playing = false;
        host.process (1);
        host.playHead.seconds = playFrom;
        host.playHead.playing = true;
        host.process (1, 0.3f);

        if (held != nullptr)
        {
            // The refresh's round comes: the restored model lands.
            held->open();
            host.processor.getEngine().getLathe().getSide (0).refreshModel();
        }

        host.process (blocks, 0.3f);
        const auto capture = host.processor.fetchGrooveCapture();
        return capture != nullptr && ! capture->object->records.empty() ? capture->object->records.back().baseRadius : 0.0;
    };

    // The reference: the restored state's models in place long before the transport starts.
    DiscSideRig reference;
    reference.processor.setStateInformation (restored.getData(), (int) restored.getSize());
    reference.processor.prepareToPlay (DiscSideRig::sampleRate, DiscSideRig::blockSize);
    const auto expected = playRestored (reference, nullptr);

    // The host: the models of another analysis published, the refresh thread held before its
    // next build, then the restore and the transport at once.
    restore (before);
    processor.prepareToPlay (DiscSideRig::sampleRate, DiscSideRig::blockSize);
    ModelBuildGate build (processor);
    ASSERT_TRUE (build.waitUntilReached());
    processor.setStateInformation (restored.getData(), (int) restored.getSize());
    ASSERT_FALSE (processor.isAnalysisPending());
    const auto heard = playRestored (rig, &build);

    ASSERT_GT (expected, 0.0);
    EXPECT_NEAR (heard, expected, 1.0e-6) << "the groove went on from the models the instance held before";
}

// The level records count from the side's start in host samples: a new rate gives every side
// its new start and count, keeping the records below it.
TEST_F (DiscSideStateTest, APrepareAtAnotherRateKeepsTheLevelRecordsOfEverySide)
{
    rig.layOutSides ({ { 0.0, 60.0 }, { 61.0, 121.0 } });
    const auto state = editedState (processor, [] (juce::XmlElement& param)
                                    { sideEntry (param, 1).setAttribute ("levels_slots_v1", floatBlock (levelFloats (20)).toBase64Encoding()); });
    restore (state);
    ASSERT_EQ (filledRecords (processor, 1), 20);

    processor.prepareToPlay (96000.0, 512);
    const auto& recorder = processor.getEngine().getLevelRecorder (1);
    EXPECT_EQ (recorder.getStartSample(), 61 * 96000);
    EXPECT_EQ (recorder.getRecordCount(), 20u);
    EXPECT_EQ (filledRecords (processor, 1), 20);
    EXPECT_EQ (processor.getEngine().getLathe().getSide (1).getRange().first, (int64_t) 61 * 96000 * processor.getEngine().getOversamplingFactor());

    // The live side's new span keeps its start: a longer one keeps every record, a shorter one
    // the records below its count.
    processor.selectSide (1);
    ASSERT_EQ (filledRecords (processor, 1), 20);

    for (const auto& [end, count, filled] : { std::tuple { 181.0, 40u, 20 }, std::tuple { 91.0, 10u, 10 } })
    {
        rig.setLiveSpan (61.0, end);
        EXPECT_EQ (recorder.getStartSample(), 61 * 96000) << end;
        EXPECT_EQ (recorder.getRecordCount(), count) << end;
        EXPECT_EQ (filledRecords (processor, 1), filled) << end;
    }
}
