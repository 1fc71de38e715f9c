/*
 * Checks how a processor behaves when its host offers REAPER's functions and when it does not,
 * with a fake standing in for the host. The fixture owns the fake and hands it to processors
 * either as a VST2 host callback or as a VST3 host context; what the processor then does shows up
 * in the fake's recorded calls and project, which the tests read back. Track and take names have
 * to be set in the fake before the prepare or save that picks them up. Processors are locals of a
 * test, so they are gone before the fake they use.
 */
#include "FakeReaper.h"
#include "TestProcessor.h"
#include "common/TemporaryHome.h"

#include "framework/host/QuendrelLabsAudioPlayHead.h"

#include <gtest/gtest.h>

namespace
{
struct ProcessorInReaper : ::testing::Test
{
    TemporaryHome home;
    FakeReaper reaper;

    // Two conditions must both hold before an adaptor appears: the executable counts as REAPER,
    // and the vendor given by the callback is Cockos.
    std::unique_ptr<TestProcessor> makeVst2 (bool executableIsReaper = true, std::string vendor = "Cockos")
    {
        TestProcessor::Options options;
        options.hostIsReaper = executableIsReaper;
        auto processor = std::make_unique<TestProcessor> (options);
        processor->handleVstHostCallbackAvailable (reaper.makeHostCallback (vendor));
        return processor;
    }

    const juce::String product { "QVN Corvanta KVO" };
};
} // namespace

TEST_F (ProcessorInReaper, NothingIsAskedOrCalledOutsideReaper)
{
    // The first processor fails on the executable alone, the second on the vendor alone.
    std::unique_ptr<TestProcessor> processors[] { makeVst2 (false), makeVst2 (true, "Steinberg") };

    for (auto& processor : processors)
    {
        EXPECT_EQ (processor->getReaperAdaptor(), nullptr);
        EXPECT_FALSE (processor->canEditHostRegions());
        EXPECT_TRUE (processor->getHostRegions().empty());
        EXPECT_TRUE (processor->getHostMarkers().empty());
        // Adding reports failure as -1, which cannot be mistaken for a marker number; changing and
        // deleting report it as false.
        EXPECT_EQ (processor->addHostRegion (0.0, 1.0, "r", 0), -1);
        EXPECT_EQ (processor->addHostMarker (0.0, "m", 0), -1);
        EXPECT_FALSE (processor->setHostMarker (1, 0.0, "m", 0));
        EXPECT_FALSE (processor->deleteHostMarker (1));
        EXPECT_FALSE (processor->deleteHostRegion (1));
        EXPECT_FALSE (processor->isAudioRunning());
        processor->prepareToPlay (44100.0, 64);
        EXPECT_TRUE (processor->isAudioRunning()); // the prepared flag stands in
    }

    TestProcessor vst3;
    FakeReaper::HostContext notReaper (reaper, false);
    vst3.setIHostApplication (nullptr);
    vst3.setIHostApplication (&notReaper);
    EXPECT_EQ (vst3.getReaperAdaptor(), nullptr);

    // Zero lookups means the host was turned down before any REAPER function was looked up, not
    // that the lookups failed.
    EXPECT_EQ (reaper.lookups, 0);
    EXPECT_TRUE (reaper.calls.empty());
}

TEST_F (ProcessorInReaper, Vst3ContextKeepsTheFirstAdaptorAndReleasesOnDestruction)
{
    // Declared outside the inner block so that both outlive the processor and their counts can
    // still be read after it is destroyed.
    FakeReaper::HostContext first (reaper, true), second (reaper, true);

    {
        TestProcessor processor;
        processor.setIHostApplication (&first);
        processor.setIHostApplication (&second);

        EXPECT_NE (processor.getReaperAdaptor(), nullptr);
        EXPECT_TRUE (processor.canEditHostMarkers());
        // One reference to the first context is held for the processor's lifetime. The second
        // context must end up with none, so replacing the adaptor or leaking a reference fails
        // here.
        EXPECT_EQ (first.references, 1);
        EXPECT_EQ (second.references, 0);
    }

    EXPECT_EQ (first.references, 0);
}

TEST_F (ProcessorInReaper, MarkersAndRegions)
{
    auto processor = makeVst2();
    ASSERT_TRUE (processor->canEditHostRegions());

    // Regions and markers are numbered separately: the region takes 1, and so does the first
    // marker.
    EXPECT_EQ (processor->addHostRegion (0.0, 60.0, "Side A", 0xFF336699u), 1);
    EXPECT_EQ (processor->addHostMarker (12.0, "Track 2", 0), 1);
    EXPECT_EQ (processor->addHostMarker (30.0, "Track 3", 0), 2);
    // The ARGB colour is reordered: red 0x33 goes into the low byte, green 0x66 and blue 0x99
    // above it, alpha is dropped and bit 0x1000000 is set, which gives 0x1996633.
    EXPECT_EQ (reaper.project[0].colour, (0x33 | (0x66 << 8) | (0x99 << 16)) | 0x1000000);

    EXPECT_TRUE (processor->setHostMarker (2, 31.5, "Track 3b", 0));
    EXPECT_TRUE (processor->deleteHostMarker (1));

    const auto regions = processor->getHostRegions();
    const auto markers = processor->getHostMarkers();
    ASSERT_EQ (regions.size(), 1u);
    EXPECT_EQ (regions[0].end, 60.0);
    ASSERT_EQ (markers.size(), 1u);
    EXPECT_EQ (markers[0].name, "Track 3b");
    EXPECT_EQ (markers[0].position, 31.5);
    // The index is the marker's own number, not its place in the list: it stays 2 although marker
    // 1 has been deleted.
    EXPECT_EQ (markers[0].index, 2);
}

TEST_F (ProcessorInReaper, TransportAndPlayPosition)
{
    auto processor = makeVst2();
    processor->setPlayHead (nullptr);
    // Even when the host supplies no play head, the processor hands out its own, and that object
    // carries the transport controls.
    auto* playHead = dynamic_cast<QuendrelLabsAudioPlayHead*> (processor->getPlayHead());
    ASSERT_NE (playHead, nullptr);
    ASSERT_TRUE (playHead->canControlTransport());

    playHead->transportPlay (true);
    playHead->transportPlay (false);
    playHead->transportRecord (true);
    playHead->transportRecord (false);
    playHead->transportRewind();
    playHead->setPosition (42.25);

    // The whole list is compared, so an extra, missing or reordered call fails. Stopping playback
    // and stopping a recording go through different functions.
    EXPECT_EQ (reaper.calls, (std::vector<std::string> { "OnPlayButton", "OnStopButton", "CSurf_OnRecord", "CSurf_OnStop", "CSurf_GoStart", "SetEditCurPos" }));
    EXPECT_EQ (reaper.editCursor, 42.25);
    EXPECT_TRUE (reaper.movedView);
    EXPECT_TRUE (reaper.seekedPlay);

    // The audio-running state is REAPER's, whatever the prepared flag says.
    processor->prepareToPlay (44100.0, 64);
    EXPECT_FALSE (processor->isAudioRunning());
    reaper.audioRunning = true;
    processor->releaseResources();
    EXPECT_TRUE (processor->isAudioRunning());
}

TEST_F (ProcessorInReaper, LatencyWaitsWhileReapersEngineRuns)
{
    auto processor = makeVst2();
    reaper.audioRunning = true;
    // While the engine runs, 64 is held back as pending and the reported latency stays 0. Once the
    // engine is idle, 96 is reported at once and nothing is left pending.
    processor->requestLatency (64);
    EXPECT_EQ (processor->getLatencySamples(), 0);
    EXPECT_TRUE (processor->takePendingLatencyChange (false));

    reaper.audioRunning = false;
    processor->requestLatency (96);
    EXPECT_EQ (processor->getLatencySamples(), 96);
    EXPECT_FALSE (processor->takePendingLatencyChange (false));
}

TEST_F (ProcessorInReaper, NamedAfterTheTrackOrTakeOnlyWhileTheNameIsGenerated)
{
    reaper.hasTrack = true;
    reaper.trackName = "Bass";

    auto first = makeVst2();
    auto second = makeVst2();
    EXPECT_EQ (first->getInstanceName(), product + " (1)"); // nothing asked before prepare

    first->prepareToPlay (44100.0, 64);
    juce::MemoryBlock state;
    // Saving also picks up the track name, so the second processor gets it without ever being
    // prepared.
    second->getStateInformation (state);

    EXPECT_EQ (first->getInstanceName(), product + " \"Bass\" (1)");
    // The number tells apart instances that share a name: the second "Bass" gets 2, while "Vocal
    // take" further down starts again at 1.
    EXPECT_EQ (second->getInstanceName(), product + " \"Bass\" (2)");
    EXPECT_FALSE (first->hasDefaultName());

    // Renaming the track afterwards changes neither.
    reaper.trackName = "Drums";
    first->prepareToPlay (44100.0, 64);
    second->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (first->getInstanceName(), product + " \"Bass\" (1)");
    EXPECT_EQ (second->getInstanceName(), product + " \"Bass\" (2)");

    // A take's name wins over its track's.
    reaper.hasTake = true;
    reaper.takeName = "Vocal take";
    auto third = makeVst2();
    third->prepareToPlay (44100.0, 64);
    EXPECT_EQ (third->getInstanceName(), product + " \"Vocal take\" (1)");
    EXPECT_EQ (reaper.lastTrackAttribute, "P_NAME");
}
