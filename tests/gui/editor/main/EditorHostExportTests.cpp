#include "FakeReaper.h"
#include "LiveEditorRig.h"

#include <gtest/gtest.h>

namespace
{
/** The product editor on a processor that REAPER hosts, with REAPER's project at hand. */
struct ReaperEditor
{
    ReaperEditor() { rig.processor.setIHostApplication (&context); }

    /** The project's items as "name@position", a region's with "-end"; or its regions' names. */
    juce::String items (bool regionNamesOnly = false) const
    {
        juce::StringArray texts;

        for (const auto& e : reaper.project)
        {
            if (regionNamesOnly)
            {
                if (e.isRegion)
                    texts.add (e.name);
            }
            else
            {
                texts.add (juce::String (e.name) + "@" + juce::String (e.position) + (e.isRegion ? "-" + juce::String (e.end) : juce::String()));
            }
        }

        return texts.joinIntoString (", ");
    }

    FakeReaper reaper; // outlives the processor, which keeps REAPER's functions
    FakeReaper::HostContext context { reaper, true };
    LiveEditorRig rig;
};
} // namespace

// The refresh mirrors the disc layout into REAPER's project when, and only when, the selected
// side's markers, their side's place or the sides' spans change.
TEST (EditorHostExport, TheRefreshExportsChangedMarkersAndSideRanges)
{
    ReaperEditor host;
    auto& rig = host.rig;
    auto& reaper = host.reaper;
    const auto names = [&host]
    { return host.items(); };

    rig.params.setProperty (SideEntry::keys().markers, "0:00:10.000 0:00:30.000");
    rig.tick();
    EXPECT_EQ (names(), "M 1 (A)@10, M 2 (A)@30");

    const auto lists = reaper.count ("CountProjectMarkers");
    rig.show();
    EXPECT_EQ (reaper.count ("CountProjectMarkers"), lists); // unchanged markers, no ranges yet

    rig.set (GuiDataId::sideRanges, juce::Array<juce::var> { 100.0, 400.0 });
    rig.show();
    EXPECT_EQ (names(), "M 1 (A)@10, M 2 (A)@30, Corvanta Region (A)@99.5-402");

    rig.params.setProperty (SideEntry::keys().markers, "0:00:30.000");
    rig.show();
    EXPECT_EQ (names(), "M 1 (A)@30, Corvanta Region (A)@99.5-402"); // renamed in place, the other deleted

    // The same times on a side that starts later stand later in the project.
    rig.params.setProperty (SideEntry::keys().begin, "0:00:05.000");
    rig.tick();
    EXPECT_EQ (names(), "Corvanta Region (A)@99.5-402, M 1 (A)@35");

    const auto adds = reaper.count ("AddProjectMarker2");
    rig.show();
    EXPECT_EQ (reaper.count ("AddProjectMarker2"), adds) << "exported once per move";
}

// Without markers, neither opening the editor nor moving the side touches the project.
TEST (EditorHostExport, ASideWithoutMarkersLeavesTheProjectAlone)
{
    ReaperEditor host;
    auto& rig = host.rig;
    auto& reaper = host.reaper;
    reaper.project.push_back ({ false, 12.0, 0.0, "M 1 (A)", 1, 0 });

    rig.show();
    rig.params.setProperty (SideEntry::keys().begin, "0:00:05.000");
    rig.show();

    EXPECT_EQ (reaper.count ("CountProjectMarkers"), 0);
    EXPECT_EQ (reaper.project.size(), 1u);
}

// A project saved with regions of an earlier layout loses them when the editor opens on a
// state without sides, and again when a state is restored, though the spans read the same.
TEST (EditorHostExport, RegionsFollowTheStateWhenTheEditorOpensAndAfterARestore)
{
    ReaperEditor host;
    auto& rig = host.rig;
    auto& reaper = host.reaper;
    const auto regions = [&host]
    { return host.items (true); };

    const auto stale = [&reaper] (int number)
    { reaper.project.push_back ({ true, 10.0, 300.0, "Corvanta Region (" + std::string (1, (char) ('A' + number - 1)) + ")", number, 0 }); };

    stale (1);
    stale (2);
    reaper.project.push_back ({ true, 0.0, 50.0, "Intro", 3, 0 });

    const auto noSides = juce::Array<juce::var>();
    rig.set (GuiDataId::sideRanges, noSides);
    rig.show();
    EXPECT_EQ (regions(), "Intro");

    // Unchanged spans leave the project alone while the state stays.
    stale (4);
    rig.show();
    EXPECT_EQ (regions(), "Intro, Corvanta Region (D)");

    juce::MemoryBlock state;
    rig.processor.getStateInformation (state);
    rig.processor.setStateInformation (state.getData(), (int) state.getSize());
    rig.show();
    EXPECT_EQ (regions(), "Intro");

    // Once exported for the restore, the same spans export nothing more.
    const auto lists = reaper.count ("CountProjectMarkers");
    rig.show();
    EXPECT_EQ (reaper.count ("CountProjectMarkers"), lists);

    // An editor opened again exports its first spans.
    rig.close();
    rig.open().ticks = true;
    rig.editor->getRefreshClock().setTimeSource ([&rig]
                                                 { return rig.now; });
    stale (5);
    rig.show();
    EXPECT_EQ (regions(), "Intro");
}
