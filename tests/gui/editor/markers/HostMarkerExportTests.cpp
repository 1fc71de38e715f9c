/*
 * Checks that markers and side regions are brought into line with a REAPER project, using a fake
 * REAPER whose project is a plain list of entries. A test fills the list, runs one sync through
 * the processor and compares what is left as sorted text. Where the text can't tell an untouched
 * entry from one deleted and made again, the fake's record of calls does. The rows also fix which
 * entries belong to the export and which are the user's and must stay.
 */
#include "FakeReaper.h"
#include "common/TemporaryHome.h"
#include "gui/editor/markers/HostMarkerExport.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace
{
using Entry = FakeReaper::ProjectEntry;

/** Every digit that tells two doubles apart, and none beyond. */
std::string exact (double value)
{
    std::ostringstream text;
    // Trailing zeros are not written, so 610.0 reads "610", while the next double above it reads
    // "610.00000000000011" and fails a comparison with "610".
    text << std::setprecision (17) << value;
    return text.str();
}

/** The product's processor in REAPER (or not), with a project the test fills. */
struct ProjectRig
{
    explicit ProjectRig (bool inReaper = true)
    {
        // The processor gets to REAPER through this context alone; without it the rig stands for
        // any other host.
        if (inReaper)
            processor.setIHostApplication (&context);
    }

    /** The project as "name@position" (markers) or "name@start-end" (regions), sorted. */
    std::vector<std::string> contents() const
    {
        std::vector<std::string> texts;

        for (const auto& e : reaper.project)
            texts.push_back (e.name + "@" + exact (e.position) + (e.isRegion ? "-" + exact (e.end) : std::string()));

        // Sorting makes the comparison independent of the order in which entries were added, so
        // the expected texts in the tables must be in sorted order too.
        std::sort (texts.begin(), texts.end());
        return texts;
    }

    // The order of these members matters: context refers to reaper, and the processor is handed a
    // pointer to context, so the processor comes last and is destroyed first.
    TemporaryHome home;
    FakeReaper reaper;
    FakeReaper::HostContext context { reaper, true };
    QvnCorvantaVmAudioProcessor processor;
};

// The colour is 0, so a marker that is white after a sync got its colour from that sync, also when
// it was only renamed.
Entry marker (double position, const std::string& name, int number) { return { false, position, 0.0, name, number, 0 }; }
// The colour is the one the region test expects, so regions already in the project, the user's
// included, pass its check as long as they are left alone.
Entry region (double start, double end, const std::string& name, int number) { return { true, start, end, name, number, 0xaaaaaa | 0x1000000 }; }

using Texts = std::vector<std::string>;
} // namespace

TEST (HostMarkerExport, MarkersOfTheSelectedSideAreNamedPlacedAndCleanedUp)
{
    struct Case
    {
        const char* name;
        int sideIndex, sideCount;
        double sideStart;
        MarkerSet markers;
        std::vector<Entry> before;
        Texts after;
    };

    // The smallest step a double can take upwards from p; 1.0e9 only gives the direction.
    const auto offBy = [] (double p)
    { return std::nextafter (p, 1.0e9); };

    // A marker's place is the side's start plus its own time: 600 + 10 gives 610. Its number is
    // its rank in the set, counted even where a user's marker holds the place, so "Verse" at 610
    // leaves the marker at 670 as "M 2 (B)". Stale entries go only if the whole name fits the
    // side: "M 3 (B)" is deleted, while "M 4 (CV)" has another suffix and "Mx (B)" is no numbered
    // name.
    const Case cases[] = {
        { "side B from 600 s", 1, 2, 600.0, { 10.0, 70.0 }, {}, { "M 1 (B)@610", "M 2 (B)@670" } },
        { "no sides", 0, 0, 0.0, { 5.0, 20.0, 35.0 }, {}, { "M 1 (CV)@5", "M 2 (CV)@20", "M 3 (CV)@35" } },
        { "a user's marker on a marker's place keeps its name", 1, 2, 600.0, { 10.0, 70.0 }, { marker (610.0, "Verse", 4) }, { "M 2 (B)@670", "Verse@610" } },
        { "an old marker on the place is renamed in place", 1, 2, 600.0, { 10.0 }, { marker (610.0, "M 7 (B)", 7) }, { "M 1 (B)@610" } },
        { "side A's markers survive, side B's stale ones go", 1, 2, 600.0, { 10.0 }, { marker (100.0, "M 1 (A)", 1), marker (900.0, "M 3 (B)", 3), marker (950.0, "M 4 (CV)", 5), marker (960.0, "Mx (B)", 6) }, { "M 1 (A)@100", "M 1 (B)@610", "M 4 (CV)@950", "Mx (B)@960" } },
        { "positions compare exactly", 1, 2, 600.0, { 10.0 }, { marker (offBy (610.0), "M 1 (B)", 1) }, { "M 1 (B)@610" } },
        { "no markers left deletes the side's own", 0, 2, 0.0, {}, { marker (10.0, "M 1 (A)", 1), marker (20.0, "Intro", 2) }, { "Intro@20" } },
        { "a side without a letter exports nothing", 8, 9, 0.0, { 10.0 }, { marker (20.0, "M 1 (I)", 1) }, { "M 1 (I)@20" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProjectRig rig;
        rig.reaper.project = c.before;

        HostMarkerExport::syncMarkers (rig.processor, c.markers, c.sideStart, c.sideIndex, c.sideCount);

        EXPECT_EQ (rig.contents(), c.after);

        // The suffix is empty for a side without a letter. Any name ends with an empty text, so
        // without the test for it below, the untouched "M 1 (I)" would be expected to be white.
        const auto suffix = HostMarkerExport::markerSuffix (c.sideIndex, c.sideCount).toStdString();

        for (const auto& e : rig.reaper.project)
        {
            // White, flagged as a colour of its own.
            if (! suffix.empty() && juce::String (e.name).startsWith ("M ") && juce::String (e.name).endsWith (suffix))
            {
                EXPECT_EQ (e.colour, 0xffffff | 0x1000000) << e.name;
            }
        }
    }
}

TEST (HostMarkerExport, RegionsSpanEachSideWithLeadAndTail)
{
    struct Case
    {
        const char* name;
        std::vector<double> ranges;
        std::vector<Entry> before;
        Texts after;
        // The calls expected: a region in place costs none, one that is off costs a delete and an
        // add, though both leave the same contents.
        int deletes, adds;
    };

    const auto offBy = [] (double p)
    { return std::nextafter (p, 1.0e9); };

    // The ranges are a flat list of start and end pairs, one pair per side. A region begins 0.5 s
    // before its side, but not before 0, and ends 2 s after it: 100 to 400 becomes 99.5 to 402,
    // and 0.2 to 300 becomes 0 to 302. A marker that merely bears a region's name is not deleted
    // with it.
    const Case cases[] = {
        { "lead stops at 0", { 0.2, 300.0 }, {}, { "Corvanta Region (A)@0-302" }, 0, 1 },
        { "lead and tail", { 100.0, 400.0 }, {}, { "Corvanta Region (A)@99.5-402" }, 0, 1 },
        { "two sides", { 0.0, 300.0, 400.0, 700.0 }, {}, { "Corvanta Region (A)@0-302", "Corvanta Region (B)@399.5-702" }, 0, 2 },
        { "a region in place is left as it is", { 100.0, 400.0 }, { region (99.5, 402.0, "Corvanta Region (A)", 1) }, { "Corvanta Region (A)@99.5-402" }, 0, 0 },
        { "a start off by any amount is made again", { 100.0, 400.0 }, { region (offBy (99.5), 402.0, "Corvanta Region (A)", 1) }, { "Corvanta Region (A)@99.5-402" }, 1, 1 },
        { "an end off is made again", { 100.0, 400.0 }, { region (99.5, 401.0, "Corvanta Region (A)", 1) }, { "Corvanta Region (A)@99.5-402" }, 1, 1 },
        { "a deleted side's region goes, the user's stay", { 100.0, 400.0 }, { region (99.5, 402.0, "Corvanta Region (A)", 1), region (499.5, 802.0, "Corvanta Region (B)", 2), region (10.0, 20.0, "Chorus", 3), marker (499.5, "Corvanta Region (B)", 4) }, { "Chorus@10-20", "Corvanta Region (A)@99.5-402", "Corvanta Region (B)@499.5" }, 1, 0 },
        { "sides off deletes every side's region", {}, { region (99.5, 402.0, "Corvanta Region (A)", 1) }, {}, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProjectRig rig;
        rig.reaper.project = c.before;

        HostMarkerExport::syncRegions (rig.processor, c.ranges);

        EXPECT_EQ (rig.contents(), c.after);
        EXPECT_EQ (rig.reaper.count ("DeleteProjectMarker"), c.deletes);
        EXPECT_EQ (rig.reaper.count ("AddProjectMarker2"), c.adds);

        for (const auto& e : rig.reaper.project)
        {
            if (e.isRegion)
            {
                EXPECT_EQ (e.colour, 0xaaaaaa | 0x1000000) << e.name;
            }
        }
    }
}

TEST (HostMarkerExport, RegionNamesStopAtTheEighthSide)
{
    ProjectRig rig;
    std::vector<double> ranges;

    for (int i = 0; i < 10; ++i)
    {
        // Ten sides of 499 s, far enough apart that lead and tail never make their regions
        // overlap.
        ranges.push_back (1000.0 * i + 1.0);
        ranges.push_back (1000.0 * i + 500.0);
    }

    HostMarkerExport::syncRegions (rig.processor, ranges);

    // Sides nine and ten get no region. The size is asserted first because back() needs a project
    // that is not empty; it gives the last entry in the project's own order, unsorted.
    ASSERT_EQ (rig.reaper.project.size(), 8u);
    EXPECT_EQ (rig.reaper.project.back().name, "Corvanta Region (H)");
}

// REAPER's functions are looked up once per process, so a missing one is the adaptor's tests'
// business; outside REAPER the processor has no table at all.
TEST (HostMarkerExport, NothingIsCalledOutsideReaper)
{
    ProjectRig rig (false);
    // Both entries would be changed if the syncs got through: the marker belongs at 620 now, and
    // with a single side there is no region (B).
    rig.reaper.project = { marker (610.0, "M 1 (B)", 1), region (0.0, 302.0, "Corvanta Region (B)", 2) };

    HostMarkerExport::syncMarkers (rig.processor, { 20.0 }, 600.0, 1, 2);
    HostMarkerExport::syncRegions (rig.processor, { 0.0, 10.0 });

    // No calls at all means that the project is not even read.
    EXPECT_TRUE (rig.reaper.calls.empty());
    EXPECT_EQ (rig.reaper.project.size(), 2u);
}
