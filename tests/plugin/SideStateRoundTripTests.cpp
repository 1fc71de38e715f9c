/*
 * Edits the plug-in's own saved chunk into a project of two disc sides and checks that the sides
 * come back unchanged from two saves. The first save is made by the instance that took the project
 * and ran some silent blocks, the second by a fresh instance given only the first one's host
 * state. The edited XML is both the input and the expected value, so sides are compared attribute
 * by attribute, as text.
 */
#include "BuiltPlugin.h"
#include "dsp/disc/SideBlockStatistics.h"
#include "framework/state/StateChunk.h"

namespace
{
// A parameter index, not a speed: the test reads the text "45" through it.
constexpr int discSpeedRPM = 3;

// Commits a record to every "every"-th block only. With 11700 blocks, a step of 3 fills 3900 of
// them and a step of 2 fills 5850, so sides A and B get different texts and a mix-up between them
// would show.
juce::String statisticsText (int blocks, int every)
{
    SideBlockStatistics statistics;
    statistics.resize (blocks);

    for (int i = 0; i < blocks; i += every)
    {
        BlockRecord record;
        // The second value grows with the block index, 0.5 at block 0 and 0.8 at block 300, so a
        // record filed under another block changes the text.
        record.values = { -0.25f, 0.5f + 0.001f * (float) i, 0.125f, -0.0625f, 30.0f, 20.0f };
        statistics.commitBlock (i, record);
    }

    const auto bytes = statistics.saveToFloats();
    return juce::MemoryBlock (bytes.data(), bytes.size()).toBase64Encoding();
}

juce::String levelsText (int records)
{
    std::vector<float> floats;

    for (int i = 0; i < records; ++i)
        floats.insert (floats.end(), { 0.5f, 0.25f + 0.01f * (float) i, 0.125f, 0.0625f });

    // MemoryBlock takes its size in bytes: 20 records of four floats make 320.
    return juce::MemoryBlock (floats.data(), floats.size() * sizeof (float)).toBase64Encoding();
}

/** The plug-in's own chunk made into a project of two sides, B selected, each with markers,
    analysis and level records. */
juce::MemoryBlock twoSideChunk (HostedPlugin& plugin)
{
    const auto chunk = plugin.getPluginChunk();
    auto root = StateChunk::read (chunk.getData(), (int) chunk.getSize());
    auto* param = root->getChildByName ("param");
    auto* sides = param->getChildByName ("disc_sides");
    auto* a = sides->getChildElement (0);
    // A deep copy, so B also starts with the attributes that are not set below. The sides element
    // takes ownership of it, hence the bare new.
    auto* b = new juce::XmlElement (*a);
    sides->addChildElement (b);

    // The host's play head rests at 0 s while the test processes: it lies in B, so play-head
    // following keeps B selected.
    a->setAttribute ("project_begin_time_sec", "0:03:20.000");
    a->setAttribute ("project_end_time_sec", "0:04:20.000");
    a->setAttribute ("markers", "0:00:10.000 0:00:35.250");
    a->setAttribute ("audio_slots_v1", statisticsText (60 * 195, 3));
    a->setAttribute ("levels_slots_v1", levelsText (20));

    b->setAttribute ("DiscSpeedRPM", "45");
    b->setAttribute ("project_begin_time_sec", "0:00:00.000");
    b->setAttribute ("project_end_time_sec", "0:01:00.000");
    b->setAttribute ("markers", "0:00:05.000");
    b->setAttribute ("audio_slots_v1", statisticsText (60 * 195, 2));
    b->setAttribute ("levels_slots_v1", levelsText (20));
    b->setAttribute ("ActiveDiscSide", 1);

    param->setAttribute ("side_count", 2);
    // Counts from zero: 1 is B, the second child.
    param->setAttribute ("side_selected", 1);

    // The root's own values are the live side's, B's.
    root->setAttribute ("DiscSpeedRPM", "45");
    root->setAttribute ("project_begin_time_sec", "0:00:00.000");
    root->setAttribute ("project_end_time_sec", "0:01:00.000");
    root->setAttribute ("markers", "0:00:05.000");

    juce::MemoryBlock result;
    StateChunk::write (*root, result);
    return result;
}

std::unique_ptr<juce::XmlElement> paramOf (const juce::MemoryBlock& chunk)
{
    auto root = StateChunk::read (chunk.getData(), (int) chunk.getSize());
    // The root dies on return, so the caller gets its own copy of the element.
    return root == nullptr ? nullptr : std::make_unique<juce::XmlElement> (*root->getChildByName ("param"));
}

void expectSameSides (const juce::XmlElement& saved, const juce::XmlElement& expected)
{
    EXPECT_EQ (saved.getIntAttribute ("side_count"), 2);
    EXPECT_EQ (saved.getIntAttribute ("side_selected"), 1);

    const auto* savedSides = saved.getChildByName ("disc_sides");
    const auto* expectedSides = expected.getChildByName ("disc_sides");
    // A failed ASSERT leaves only this helper, not the calling test; here it keeps the loop from
    // reaching for absent children.
    ASSERT_NE (savedSides, nullptr);
    ASSERT_EQ (savedSides->getNumChildElements(), 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto* s = savedSides->getChildElement (i);
        const auto* e = expectedSides->getChildElement (i);

        for (const auto* name : { "DiscSpeedRPM", "markers", "project_begin_time_sec", "project_end_time_sec", "audio_slots_v1", "levels_slots_v1", "ActiveDiscSide" })
            EXPECT_EQ (s->getStringAttribute (name), e->getStringAttribute (name)) << "side " << i << ", " << name;
    }
}
} // namespace

using SideState = EachFormat;

// A project of two sides survives the host's save and restore: sides, markers, analysis,
// level records and the selection, in the plug-in and in a new instance.
TEST_P (SideState, TwoSidesRoundTripThroughTheHost)
{
    auto first = load();
    ASSERT_NE (first, nullptr);
    const auto project = twoSideChunk (*first);
    const auto expected = paramOf (project);

    first->setPluginChunk (project);
    // 45 was written to B and the root but not to A, so this shows which side is live.
    EXPECT_EQ (first->getParameterText (discSpeedRPM), "45");
    first->prepare (48000.0, 256);
    juce::AudioBuffer<float> block (2, 256);
    block.clear();

    for (int i = 0; i < 20; ++i)
        first->process (block);

    first->release();

    const auto saved = paramOf (first->getPluginChunk());
    ASSERT_NE (saved, nullptr);
    expectSameSides (*saved, *expected);

    auto second = load();
    ASSERT_NE (second, nullptr);
    // The host's state goes in here, while the check below reads the plug-in's own chunk. The
    // second instance is never prepared, so the sides must survive without any processing.
    second->setState (first->getState());
    EXPECT_EQ (second->getParameterText (discSpeedRPM), "45");

    const auto restored = paramOf (second->getPluginChunk());
    ASSERT_NE (restored, nullptr);
    expectSameSides (*restored, *expected);
}

INSTANTIATE_TEST_SUITE_P (Formats, SideState, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);
