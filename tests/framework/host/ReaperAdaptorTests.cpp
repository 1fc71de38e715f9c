/*
 * Checks how the adaptor finds REAPER and works on its markers, regions, track names and audio
 * state, with a fake in REAPER's place. An adaptor comes either from a VST3 host context or from a
 * VST2 host callback; both fill a table of functions looked up by name. If the host isn't REAPER
 * or lacks a required function, no adaptor is returned. The fake records lookups and calls, so a
 * test can show that nothing was asked as well as what was. What the fake lacks must be set before
 * detection, because that is when the names are looked up.
 */
#include "FakeReaper.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
struct ReaperAdaptorTest : ::testing::Test
{
    FakeReaper reaper;
    ReaperFunctions table; // a private table: the process-wide one loads only once

    std::unique_ptr<ReaperAdaptor> detectVst2() { return ReaperAdaptor::fromHostCallback (reaper.makeHostCallback(), table); }

    void addProjectWithThreeMarkersAndTwoRegions()
    {
        // Each row holds whether it is a region, its start, its end, its name and its number.
        // Markers and regions are numbered apart, so 1 occurs twice, and the gaps up to 4 and 7
        // tell a number from a place in the list.
        reaper.project = { { false, 1.0, 0.0, "intro", 1 },
                           { true, 2.0, 8.0, "Side A", 1 },
                           { false, 3.0, 0.0, "verse", 2 },
                           { true, 9.0, 20.0, "Side B", 4 },
                           { false, 12.5, 0.0, "end", 7 } };
    }
};
} // namespace

TEST_F (ReaperAdaptorTest, Vst3ContextWithoutReaperInterfaceGivesNoAdaptor)
{
    FakeReaper::HostContext context (reaper, false);

    EXPECT_EQ (ReaperAdaptor::fromHostContext (&context, table), nullptr);
    EXPECT_EQ (ReaperAdaptor::fromHostContext (nullptr, table), nullptr);
    // Without the REAPER interface, detection stops before the first lookup and leaves the table
    // unloaded.
    EXPECT_EQ (reaper.lookups, 0);
    EXPECT_FALSE (table.isLoaded());
}

TEST_F (ReaperAdaptorTest, Vst3ContextHoldsReaperInterfaceUntilDestroyed)
{
    FakeReaper::HostContext context (reaper, true);
    auto adaptor = ReaperAdaptor::fromHostContext (&context, table);

    ASSERT_NE (adaptor, nullptr);
    EXPECT_TRUE (table.isLoaded());
    // The adaptor holds one reference to the context for as long as it lives, and destroying it
    // gives that reference back.
    EXPECT_EQ (context.references, 1);
    EXPECT_TRUE (adaptor->canEditMarkers());

    reaper.hasTrack = true;
    EXPECT_NE (adaptor->getParent (1), nullptr);

    adaptor.reset();
    EXPECT_EQ (context.references, 0);
}

TEST_F (ReaperAdaptorTest, Vst2CallbackNeedsCockosAsVendor)
{
    EXPECT_EQ (ReaperAdaptor::fromHostCallback (reaper.makeHostCallback ("Steinberg"), table), nullptr);
    // An empty callback is turned down like one with the wrong vendor, without a lookup or a call
    // into the host.
    EXPECT_EQ (ReaperAdaptor::fromHostCallback ({}, table), nullptr);
    EXPECT_EQ (reaper.lookups, 0);
    EXPECT_TRUE (reaper.calls.empty());

    EXPECT_NE (detectVst2(), nullptr);
}

TEST_F (ReaperAdaptorTest, ReaperWithoutCursorPositionIsNotReaper)
{
    reaper.missing.insert ("GetCursorPosition");
    FakeReaper::HostContext context (reaper, true);

    EXPECT_EQ (ReaperAdaptor::fromHostContext (&context, table), nullptr);
    // The interface was found before the missing function was noticed, so the failed attempt must
    // also give its reference back.
    EXPECT_EQ (context.references, 0);
    EXPECT_EQ (detectVst2(), nullptr);
}

TEST_F (ReaperAdaptorTest, TableIsLoadedOnceEvenFromTwoThreads)
{
    std::unique_ptr<ReaperAdaptor> first, second;
    std::thread a ([&]
                   { first = detectVst2(); });
    std::thread b ([&]
                   { second = ReaperAdaptor::fromHostCallback (reaper.makeHostCallback(), table); });
    a.join();
    b.join();

    // Read after both joins, when neither thread can still be counting.
    const auto lookupsForOneTable = reaper.lookups;
    EXPECT_NE (first, nullptr);
    EXPECT_NE (second, nullptr);

    // A fresh table shows what one full load costs. The total comes to exactly double only if the
    // two threads together loaded the shared table once.
    ReaperFunctions fresh;
    ReaperAdaptor::fromHostCallback (reaper.makeHostCallback(), fresh);
    EXPECT_EQ (reaper.lookups, 2 * lookupsForOneTable);
}

TEST_F (ReaperAdaptorTest, ListsRegionsAndMarkersWithReapersNumbers)
{
    addProjectWithThreeMarkersAndTwoRegions();
    auto adaptor = detectVst2();

    const auto regions = adaptor->getRegions();
    ASSERT_EQ (regions.size(), 2u);
    EXPECT_EQ (regions[0].name, "Side A");
    EXPECT_EQ (regions[0].start, 2.0);
    EXPECT_EQ (regions[0].end, 8.0);
    EXPECT_EQ (regions[1].index, 4);

    const auto markers = adaptor->getMarkers();
    ASSERT_EQ (markers.size(), 3u);
    EXPECT_EQ (markers[1].name, "verse");
    EXPECT_EQ (markers[2].position, 12.5);
    EXPECT_EQ (markers[2].index, 7);
}

TEST_F (ReaperAdaptorTest, AddsChangesAndDeletesWithNativeColours)
{
    auto adaptor = detectVst2();

    EXPECT_EQ (adaptor->addRegion (1.0, 5.0, "Side A", 0xFFAAAAAAu), 1);
    EXPECT_EQ (reaper.nativeColourArguments, (std::vector<int> { 0xAA, 0xAA, 0xAA }));
    // The added bit 0x1000000 is how REAPER marks a colour as set, which tells black from no
    // colour.
    EXPECT_EQ (reaper.project.back().colour, 0xAAAAAA | 0x1000000);

    const auto colourCalls = reaper.count ("ColorToNative");
    // Colour 0 means none: it is stored as 0 and isn't converted. The marker gets number 1
    // although region 1 exists.
    EXPECT_EQ (adaptor->addMarker (2.0, "cue", 0), 1);
    EXPECT_EQ (reaper.project.back().colour, 0);
    EXPECT_EQ (reaper.count ("ColorToNative"), colourCalls);

    EXPECT_TRUE (adaptor->setMarker (1, 3.5, "moved", 0xFF102030u));
    EXPECT_EQ (reaper.project.back().position, 3.5);
    EXPECT_EQ (reaper.project.back().name, "moved");
    // Three different parts show that red, green and blue are passed in that order and the alpha
    // byte is dropped; the equal parts of the grey above couldn't.
    EXPECT_EQ (reaper.nativeColourArguments, (std::vector<int> { 0x10, 0x20, 0x30 }));

    // An unknown number is refused. The two deletions after it use the same number 1, and each
    // must remove its own kind for the project to end up empty.
    EXPECT_FALSE (adaptor->deleteRegion (9));
    EXPECT_TRUE (adaptor->deleteMarker (1));
    EXPECT_TRUE (adaptor->deleteRegion (1));
    EXPECT_TRUE (reaper.project.empty());
}

TEST_F (ReaperAdaptorTest, OneMissingMarkerFunctionDisablesEveryMarkerOperation)
{
    addProjectWithThreeMarkersAndTwoRegions();
    reaper.missing.insert ("ColorToNative");
    auto adaptor = detectVst2();
    // Forgets the calls made during detection, so the check at the end covers the marker
    // operations alone.
    reaper.calls.clear();

    // The adaptor itself still exists. Its marker functions work as a group: with one missing,
    // lists come back empty, adding gives -1 and the rest return false, without a call to REAPER.
    EXPECT_FALSE (adaptor->canEditMarkers());
    EXPECT_TRUE (adaptor->getRegions().empty());
    EXPECT_TRUE (adaptor->getMarkers().empty());
    EXPECT_EQ (adaptor->addRegion (0.0, 1.0, "r", 0), -1);
    EXPECT_EQ (adaptor->addMarker (0.0, "m", 0), -1);
    EXPECT_FALSE (adaptor->setMarker (1, 0.0, "m", 0));
    EXPECT_FALSE (adaptor->deleteMarker (1));
    EXPECT_FALSE (adaptor->deleteRegion (1));
    EXPECT_TRUE (reaper.calls.empty());
}

TEST_F (ReaperAdaptorTest, ParentNameIsTheTakeElseTheTrack)
{
    auto adaptor = detectVst2();
    EXPECT_EQ (adaptor->getParentName(), "");

    reaper.hasTrack = true;
    reaper.trackName = "Bass";
    EXPECT_EQ (adaptor->getParentName(), "Bass");
    EXPECT_EQ (reaper.lastTrackAttribute, "P_NAME");

    reaper.hasTake = true;
    reaper.takeName = "Take 3";
    EXPECT_EQ (adaptor->getParentName(), "Take 3");

    // A take without a name counts as no take, so the track's name is used again.
    reaper.takeName = "";
    EXPECT_EQ (adaptor->getParentName(), "Bass");
}

TEST_F (ReaperAdaptorTest, AudioRunningFollowsReaper)
{
    auto adaptor = detectVst2();
    // Starts as true so that the false below proves the call wrote its answer. The return value
    // says whether there was an answer, not whether audio runs.
    bool running = true;

    ASSERT_TRUE (adaptor->isAudioRunning (running));
    EXPECT_FALSE (running);

    reaper.audioRunning = true;
    adaptor->isAudioRunning (running);
    EXPECT_TRUE (running);
}
