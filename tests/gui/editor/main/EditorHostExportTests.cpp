#include "FakeReaper.h"
#include "LiveEditorRig.h"

#include <gtest/gtest.h>

// The refresh mirrors the disc layout into REAPER's project when, and only when, the selected
// side's markers or the sides' spans change.
TEST (EditorHostExport, TheRefreshExportsChangedMarkersAndSideRanges)
{
    FakeReaper reaper; // outlives the processor, which keeps REAPER's functions
    FakeReaper::HostContext context { reaper, true };
    LiveEditorRig rig;
    rig.processor.setIHostApplication (&context);

    const auto names = [&reaper]
    {
        juce::StringArray texts;

        for (const auto& e : reaper.project)
            texts.add (juce::String (e.name) + "@" + juce::String (e.position) + (e.isRegion ? "-" + juce::String (e.end) : juce::String()));

        return texts.joinIntoString (", ");
    };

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
}
