/*
 * Exports a package, builds a session with something in each part an import might disturb, imports
 * the package through the settings page, and compares the session before and after. Session is the
 * yardstick: a copy of the values, properties, preset, undo description and A/B state, compared
 * field by field. The preset is deleted between export and import, so finding it afterwards proves
 * that it came from the package. The test pumps the message loop itself, both while the import
 * runs and around the message box that ends it.
 */
#include "../main/EditorRig.h"
#include "common/MessageLoop.h"
#include "common/Watchdog.h"
#include "gui/shell/package/LocalDataPackage.h"
#include "gui/shell/settings/SettingsOverlay.h"

#include <gtest/gtest.h>

namespace
{
// Null when nothing is modal, and also when the modal component is of another kind.
juce::AlertWindow* currentBox()
{
    return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
}

/** What a session holds beyond the stored presets. */
struct Session
{
    std::vector<float> values;
    PropertyMap properties;
    int preset;
    juce::String presetName, undoDescription;
    bool bActive, abEqual;
    // Slot 0 alone is copied: the test is on B when it compares, so the live values stand for the
    // other side.
    std::vector<double> snapshotA;

    static Session of (ParamController& params)
    {
        // Held over all the reads, so that the copy shows one moment.
        const juce::ScopedLock sl (params.getLock());
        auto& manager = params.getManager();
        // The braces fill the fields in the order they are declared, so a new field must go in the
        // same place in both. The values start empty and are added by the loop.
        Session s { {}, manager.getProperties(), manager.getCurrentPreset(), params.getCurrentPresetName(), params.getUndoDescription(), manager.isBActive(), params.isABEqual(), manager.getSnapshot (0).values };

        for (int i = 0; i < params.getNumParameters(); ++i)
            s.values.push_back (params.getNormalisedValue (i));

        return s;
    }

    bool operator== (const Session& o) const
    {
        // Floats are compared exactly on purpose: untouched values have no rounding to allow for.
        return values == o.values && properties == o.properties && preset == o.preset && presetName == o.presetName
               && undoDescription == o.undoDescription && bActive == o.bActive && abEqual == o.abEqual && snapshotA == o.snapshotA;
    }
};
} // namespace

// A package brings settings and presets, not a session: a side with its span and markers, a
// changed value, the selected preset, the history and A and B stay as they were, and the
// package's user presets are listed at once.
TEST (EditorLocalDataImport, AnImportKeepsTheSessionAndListsThePackagesPresets)
{
    const Watchdog watchdog;
    EditorRig rig;
    auto& params = rig.params;
    const auto zip = rig.home.getFolder().getChildFile ("package.zip");

    // The package holds a user preset that the live data no longer holds.
    ASSERT_TRUE (rig.processor.getGlobalSettings().saveAndRemember());
    // Kept for the end of the test, where the imported preset is expected in this same slot.
    const auto userSlot = params.getFirstFreeUserSlot();
    ASSERT_TRUE (params.storeUserPreset (userSlot, "From the package"));
    ASSERT_TRUE (LocalDataPackage (LocalDataPackage::getMakerFolder()).exportTo (zip).succeeded());
    ASSERT_TRUE (params.deleteCurrentUserPreset());
    ASSERT_FALSE (params.hasPresetNamed ("From the package"));

    // The session.
    params.selectPreset (2);
    rig.setLiveSpan (0.0, 15.5);
    storeMarkers ({ 3.0, 9.25 }, params);
    // The trim is set on A and the gain on B, so the two sides differ; the check on abEqual below
    // makes sure of it.
    rig.setText (inputTrimIndex, "-6.0");
    params.switchToB();
    rig.setText (latheGainIndex, "3.0");
    // Taken before the editor opens, so opening it and its settings page must not change the
    // session either.
    const auto before = Session::of (params);
    ASSERT_EQ (params.getProperty (SideEntry::keys().end), "0:00:15.500");
    ASSERT_FALSE (before.abEqual);

    auto& editor = rig.open();
    editor.addToDesktop (0);
    editor.QvnCorvantaVmAudioProcessorEditor::buttonClicked (&editor.settingsButton);
    dispatchPendingMessages();
    auto* page = dynamic_cast<SettingsOverlay*> (editor.getDialogPage());
    ASSERT_NE (page, nullptr);

    // Answers the file request at once with the package, with no dialog on the screen. It holds
    // zip by reference and has to stay in scope while the page may ask.
    const SettingsOverlay::ScopedFileChooser chosen ([&zip] (const SettingsOverlay::FileRequest&, std::function<void (const juce::File&)> done)
                                                     { done (zip); });
    page->importLocalData();

    // Passing false makes each call wait for a message instead of returning at once, and handling
    // them here is what lets the import finish.
    while (page->isImporting())
        juce::dispatchNextMessageOnSystemQueue (false);

    dispatchPendingMessages();
    ASSERT_NE (currentBox(), nullptr);
    EXPECT_TRUE (currentBox()->getDescription().startsWith ("Local data import complete.")) << currentBox()->getDescription();
    currentBox()->exitModalState (1);
    dispatchPendingMessages();

    // A tick and a dispatch give late updates their chance to disturb the session before it is
    // compared.
    editor.ticks = true;
    editor.timerTick();
    rig.processor.dispatchAllParameterChanges();

    EXPECT_TRUE (Session::of (params) == before);
    EXPECT_EQ (params.getProperty (SideEntry::keys().end), "0:00:15.500");
    EXPECT_EQ (loadMarkers (params).size(), 2u);
    EXPECT_TRUE (params.hasPresetNamed ("From the package"));
    EXPECT_EQ (params.getProgramName (userSlot), "From the package");
    EXPECT_TRUE (params.getManager().isSelectable (userSlot));

    // The history still undoes the session's own steps.
    EXPECT_TRUE (params.undo());
    // The gain on B was the session's last step, so undoing has to move it. Equal undo
    // descriptions alone would not show that the step still works.
    EXPECT_NE (params.getNormalisedValue (latheGainIndex), before.values[(size_t) latheGainIndex]);

    editor.removeFromDesktop();
}
