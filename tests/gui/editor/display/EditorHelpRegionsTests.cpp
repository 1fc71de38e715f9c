#include <gtest/gtest.h>

#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"
#include "gui/shell/overlays/DynamicHelpOverlay.h"

namespace
{
juce::StringArray keysOf (const DynamicHelpOverlay& help)
{
    juce::StringArray keys;

    for (const auto& region : help.getRegions())
        keys.add (region.key);

    return keys;
}

juce::Rectangle<int> areaOf (const DynamicHelpOverlay& help, const juce::String& key)
{
    for (const auto& region : help.getRegions())
        if (region.key == key)
            return region.area;

    return {};
}
} // namespace

// The editor hands its own widgets and state to the help: the areas come out where the
// editor lays the widgets out, and an open panel or the inspection page changes the list.
TEST (EditorHelpRegions, TheEditorsOwnWidgetsAndStateMakeTheRegions)
{
    const TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    QvnCorvantaVmAudioProcessorEditor editor (processor);
    editor.setUiScale (1.25f);
    DynamicHelpOverlay help (processor.getName());

    editor.registerHelpRegions (help);
    auto keys = keysOf (help);
    EXPECT_EQ (keys.indexOf ("qualityButton"), 6); // after the toolbar's six
    EXPECT_EQ (keys[7], "metricImperialButton");
    EXPECT_EQ (keys[keys.size() - 1], "turntable");
    EXPECT_TRUE (keys.contains ("editMarkerButton")); // host sync is on at first
    EXPECT_EQ (areaOf (help, "modelProgressBar"), juce::Rectangle<int> (1194, 108, 160, 13));
    EXPECT_EQ (areaOf (help, "latheMeterPitch"), juce::Rectangle<int> (774, 355, 357, 115));

    editor.simpleConfigPanel.setVisible (true);
    editor.registerHelpRegions (help);
    keys = keysOf (help);
    EXPECT_EQ (keys[8], "grooveWidthPreset");
    EXPECT_EQ (areaOf (help, "simpleConfigPanel"), juce::Rectangle<int> (736, 351, 477, 259));

    editor.simpleConfigPanel.setVisible (false);
    editor.lathePage.setVisible (false);
    editor.inspectionPage.setVisible (true);
    editor.registerHelpRegions (help);
    keys = keysOf (help);
    EXPECT_EQ (keys.size(), 8 + 27); // the toolbar's, the two buttons', the microscope's
    EXPECT_EQ (keys[8], "wireframeButton");
    EXPECT_FALSE (keys.contains ("turntable"));

    dispatchPendingMessages();
}

// The disc statistics' side area spans the side indicators on the screen: none, one or both.
TEST (EditorHelpRegions, TheSideAreaSpansTheIndicatorsThatShow)
{
    const TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    QvnCorvantaVmAudioProcessorEditor editor (processor);
    editor.lathePage.setVisible (false);
    editor.inspectionPage.setVisible (true);
    editor.inspectionPage.setMode (false);
    editor.addToDesktop (0);
    editor.setVisible (true);
    DynamicHelpOverlay help (processor.getName());

    struct Case
    {
        bool first, second;
        juce::Rectangle<int> area;
    };

    const Case cases[] = {
        { false, false, { 0, 28, 0, 0 } }, // the page's origin
        { true, false, { 780, 81, 28, 48 } },
        { false, true, { 807, 81, 28, 48 } },
        { true, true, { 780, 81, 55, 48 } },
    };

    for (const auto& c : cases)
    {
        editor.inspectionPage.getDiscSideButton (0).setVisible (c.first);
        editor.inspectionPage.getDiscSideButton (1).setVisible (c.second);
        editor.registerHelpRegions (help);
        EXPECT_EQ (areaOf (help, "discSideButton"), c.area) << c.first << c.second;
    }

    editor.removeFromDesktop();
    dispatchPendingMessages();
}
