#include "HelpRegionTexts.h"

#include <gtest/gtest.h>

#include "gui/editor/help/LatheHelpRegions.h"
#include "gui/shell/help/HelpSources.h"

#include <BinaryData.h>

#include <map>
#include <memory>
#include <set>

namespace
{
using Widgets = LatheHelpRegions::Widgets;
using State = LatheHelpRegions::State;
using Member = const juce::Component* Widgets::*;

// The container of a widget, which decides the offsets its bounds pick up on the way to the
// editor's coordinates: none for editorParent, the page's 28 px for pageParent, and for the others
// the position of their panel on the page as well.
enum Parent
{
    editorParent,
    pageParent,
    meterParent,
    settingsParent,
    defectsParent
};

// One row of the layout. The member points to a field of Widgets, so one loop can fill that field
// and another can find the component again through it. The bounds are relative to the parent, as
// JUCE keeps them.
struct Placement
{
    Member member;
    Parent parent;
    juce::Rectangle<int> bounds;
};

// The lathe page at scale 1.0 with two sides, as the editor lays it out.
const Placement placements[] = {
    { &Widgets::qualityButton, editorParent, { 845, 3, 80, 21 } },
    { &Widgets::metricImperialButton, editorParent, { 926, 3, 80, 21 } },
    { &Widgets::resetButton, editorParent, { 787, 3, 48, 21 } },
    { &Widgets::simpleConfigPanel, pageParent, { 651, 252, 340, 145 } },
    { &Widgets::grooveWidthTitle, settingsParent, { 13, 50, 197, 27 } },
    { &Widgets::grooveWidthCombo, settingsParent, { 220, 50, 100, 27 } },
    { &Widgets::pitchModeTitle, settingsParent, { 13, 91, 197, 27 } },
    { &Widgets::pitchModeCombo, settingsParent, { 220, 91, 100, 27 } },
    { &Widgets::defectsPanel, pageParent, { 651, 252, 340, 318 } },
    { &Widgets::trackingManualButton, defectsParent, { 13, 50, 197, 27 } },
    { &Widgets::trackingAngleSlider, defectsParent, { 220, 50, 100, 27 } },
    { &Widgets::wearActiveButton, defectsParent, { 13, 91, 197, 27 } },
    { &Widgets::wearSlider, defectsParent, { 220, 91, 100, 27 } },
    { &Widgets::dustActiveButton, defectsParent, { 13, 132, 197, 27 } },
    { &Widgets::dustSlider, defectsParent, { 220, 132, 100, 27 } },
    { &Widgets::crackleTitle, defectsParent, { 13, 163, 197, 27 } },
    { &Widgets::crackleSlider, defectsParent, { 220, 163, 100, 27 } },
    { &Widgets::clicksTitle, defectsParent, { 13, 194, 197, 27 } },
    { &Widgets::clicksSlider, defectsParent, { 220, 194, 100, 27 } },
    { &Widgets::noiseActiveButton, defectsParent, { 13, 235, 197, 27 } },
    { &Widgets::noiseSlider, defectsParent, { 220, 235, 100, 27 } },
    { &Widgets::riaaDecoderTitle, defectsParent, { 13, 276, 197, 27 } },
    { &Widgets::riaaDecoderCombo, defectsParent, { 220, 276, 100, 27 } },
    { &Widgets::discSideButtonA, pageParent, { 270, 14, 28, 48 } },
    { &Widgets::discSideButtonB, pageParent, { 297, 14, 28, 48 } },
    { &Widgets::addDiscSideButton, pageParent, { 324, 14, 28, 26 } },
    { &Widgets::deleteDiscSideButton, pageParent, { 324, 35, 28, 26 } },
    { &Widgets::discCapacityTitle, pageParent, { 558, 8, 110, 29 } },
    { &Widgets::discCapacityValueLabel, pageParent, { 558, 28, 110, 29 } },
    { &Widgets::discConsumptionTitle, pageParent, { 660, 8, 90, 29 } },
    { &Widgets::discConsumptionLabel, pageParent, { 660, 28, 90, 29 } },
    { &Widgets::microscopeButton, pageParent, { 803, 14, 152, 48 } },
    { &Widgets::coarseModelButton, pageParent, { 955, 14, 128, 48 } },
    { &Widgets::modelProgressBar, pageParent, { 959, 62, 120, 2 } },
    { &Widgets::turntable, pageParent, { 586, 90, 449, 101 } },
    { &Widgets::dawSyncButton, pageParent, { 112, 79, 50, 34 } },
    { &Widgets::manualSyncButton, pageParent, { 161, 79, 60, 34 } },
    { &Widgets::discDiameterCombo, pageParent, { 412, 79, 46, 29 } },
    { &Widgets::discRPMCombo, pageParent, { 460, 79, 64, 29 } },
    { &Widgets::playheadProgressBar, pageParent, { 18, 124, 510, 14 } },
    { &Widgets::fixedPositionSlider, pageParent, { 14, 121, 518, 20 } },
    { &Widgets::fixedPositionLabel, pageParent, { 14, 140, 100, 29 } },
    { &Widgets::discPositionLabel, pageParent, { 14, 140, 100, 29 } },
    { &Widgets::discStartValue, pageParent, { 14, 140, 100, 29 } },
    { &Widgets::discPositionDiameterLabel, pageParent, { 18, 160, 120, 29 } },
    { &Widgets::discStartTitle, pageParent, { 18, 160, 100, 29 } },
    { &Widgets::setStartButton, pageParent, { 110, 144, 50, 26 } },
    { &Widgets::positionLabel, pageParent, { 210, 140, 100, 29 } },
    { &Widgets::positionTitle, pageParent, { 210, 160, 100, 29 } },
    { &Widgets::editMarkerButton, pageParent, { 170, 144, 130, 26 } },
    { &Widgets::addMarkerButton, pageParent, { 298, 144, 28, 26 } },
    { &Widgets::setEndButton, pageParent, { 344, 144, 50, 26 } },
    { &Widgets::discTimeConfirm, pageParent, { 344, 166, 50, 26 } },
    { &Widgets::discEndValue, pageParent, { 382, 140, 100, 29 } },
    { &Widgets::discDurationLabel, pageParent, { 382, 140, 100, 29 } },
    { &Widgets::discEndTitle, pageParent, { 378, 160, 100, 29 } },
    { &Widgets::discDurationDiameterLabel, pageParent, { 408, 160, 120, 29 } },
    { &Widgets::discTimeSetup, pageParent, { 482, 144, 50, 26 } },
    { &Widgets::preprocessorActiveButton, pageParent, { 15, 218, 458, 34 } },
    { &Widgets::excursionHPFActiveButton, pageParent, { 15, 262, 148, 34 } },
    { &Widgets::excursionHPFreqSlider, pageParent, { 37, 301, 98, 98 } },
    { &Widgets::excursionSlopeCombo, pageParent, { 45, 397, 82, 25 } },
    { &Widgets::ellipticalHPFActiveButton, pageParent, { 170, 262, 148, 34 } },
    { &Widgets::ellipticalHPFreqSlider, pageParent, { 192, 301, 98, 98 } },
    { &Widgets::ellipticalSlopeCombo, pageParent, { 200, 397, 82, 25 } },
    { &Widgets::velocityLPFActiveButton, pageParent, { 325, 262, 148, 34 } },
    { &Widgets::velocityLPFreqSlider, pageParent, { 347, 301, 98, 98 } },
    { &Widgets::velocitySlopeCombo, pageParent, { 355, 397, 82, 25 } },
    { &Widgets::sineToGeometryLegend, pageParent, { 11, 430, 477, 230 } },
    { &Widgets::inputTrimSlider, pageParent, { 525, 222, 54, 25 } },
    { &Widgets::outputOverLED, pageParent, { 577, 222, 26, 26 } },
    { &Widgets::outputOverTitle, pageParent, {} }, // no size of its own: the artwork shows it
    { &Widgets::latheGainSlider, pageParent, { 496, 308, 110, 110 } },
    { &Widgets::latheStereoSlider, pageParent, { 505, 434, 92, 92 } },
    { &Widgets::latheStereoMeter, pageParent, { 494, 534, 116, 50 } },
    { &Widgets::previewBufferLabel, pageParent, { 503, 616, 100, 40 } },
    { &Widgets::latheActiveButton, pageParent, { 629, 218, 332, 34 } },
    { &Widgets::latheModelButton, pageParent, { 959, 218, 32, 34 } },
    { &Widgets::bypassButton, pageParent, { 1019, 258, 60, 34 } },
    { &Widgets::monitorAButton, pageParent, { 1019, 316, 60, 34 } },
    { &Widgets::monitorBButton, pageParent, { 1019, 345, 60, 34 } },
    { &Widgets::monitorCButton, pageParent, { 1019, 403, 60, 34 } },
    { &Widgets::monitorDButton, pageParent, { 1019, 432, 60, 34 } },
    { &Widgets::monitorEButton, pageParent, { 1019, 461, 60, 34 } },
    { &Widgets::pickupDeltaButton, pageParent, { 1019, 496, 60, 34 } },
    { &Widgets::defectsActiveButton, pageParent, { 1019, 531, 60, 34 } },
    { &Widgets::defectsEditButton, pageParent, { 1019, 560, 60, 34 } },
    { &Widgets::latheMeterPitch, meterParent, { 2, 0, 286, 92 } },
    { &Widgets::latheMeterWidth, meterParent, { 2, 102, 286, 92 } },
    { &Widgets::latheMeterVelocity, meterParent, { 2, 204, 286, 92 } },
    { &Widgets::latheMeterBoxTemp, meterParent, { 14, 304, 86, 94 } },
    { &Widgets::latheMeterBoxCurrentL, meterParent, { 104, 304, 86, 45 } },
    { &Widgets::latheMeterBoxCurrentR, meterParent, { 104, 353, 86, 45 } },
    { &Widgets::latheMeterBoxTHD, meterParent, { 194, 304, 86, 45 } },
    { &Widgets::latheMeterBoxSNR, meterParent, { 194, 353, 86, 45 } },
    { &Widgets::ppmCutBox, meterParent, { 284, 304, 86, 45 } },
    { &Widgets::vuCutBox, meterParent, { 284, 353, 86, 45 } },
    { &Widgets::latheOutputScale, meterParent, { 278, 0, 36, 292 } },
    { &Widgets::latheOutputMeter, meterParent, { 318, 0, 52, 292 } },
};

/** Plain components standing in for the editor's widgets, where the editor puts them. */
struct LathePage
{
    // Every widget is made visible, including both panels and the controls of all sync modes,
    // although several share the same spot. When a state is expected to leave such regions out,
    // that has to come from the State flags and not from hidden widgets.
    LathePage()
    {
        editor.setBounds (0, 0, 1096, 692);
        // The toolbar takes the top 28 px, which leaves 692 - 28 = 664 for the page. The meter
        // panel's top, 256 on the page, is therefore at 284 in the editor.
        page.setBounds (0, 28, 1096, 664);
        meterPanel.setBounds (617, 256, 378, 436);
        editor.addAndMakeVisible (page);
        page.addAndMakeVisible (meterPanel);
        widgets.editor = &editor;

        for (const auto& placement : placements)
        {
            // Each component has its own heap allocation, so the addresses kept in Widgets stay
            // valid when the vector grows.
            auto& widget = *parts.emplace_back (std::make_unique<juce::Component>());
            widget.setBounds (placement.bounds);
            widgets.*placement.member = &widget;
        }

        // The panels exist before their contents are placed in them.
        for (const auto& placement : placements)
        {
            // Widgets holds pointers to const, but the components were created non-const, so
            // casting that away to add them to a parent is well defined.
            auto* widget = const_cast<juce::Component*> (widgets.*placement.member);
            parentOf (placement.parent).addAndMakeVisible (widget);
        }
    }

    // The two panel parents are read from Widgets, so their pointers must be set before a call
    // with settingsParent or defectsParent.
    juce::Component& parentOf (Parent parent)
    {
        switch (parent)
        {
            case editorParent:
                return editor;
            case pageParent:
                return page;
            case meterParent:
                return meterPanel;
            case settingsParent:
                return *const_cast<juce::Component*> (widgets.simpleConfigPanel);
            case defectsParent:
                return *const_cast<juce::Component*> (widgets.defectsPanel);
        }

        // Not reached for the parents listed above; it gives the function a result on the path
        // after the switch.
        return editor;
    }

    // Lets a test hide or move one widget before it calls build.
    juce::Component& part (Member member) { return *const_cast<juce::Component*> (widgets.*member); }

    juce::Component editor, page, meterPanel;
    // Owns the widgets, since addAndMakeVisible only links a child to its parent. Declared after
    // the containers, so the widgets are destroyed first and leave parents that still exist.
    std::vector<std::unique_ptr<juce::Component>> parts;
    Widgets widgets;
};

juce::Rectangle<int> areaOf (const juce::Array<HelpRegion>& regions, const juce::String& key)
{
    for (const auto& region : regions)
        if (region.key == key)
            return region.area;

    // Stands for a missing key. No expected area has a negative position, so the comparison fails.
    return { -1, -1, 0, 0 };
}

// The expected texts are joined from these groups, and the order within and between them is part
// of the check.
const juce::String toolbar = "qualityButton:0 metricImperialButton:0";
// The two rows come before the panel that encloses them, as do the seven rows of the defects panel
// below.
const juce::String settingsPanel = "grooveWidthPreset:3 pitchModePreset:3 simpleConfigPanel:3";
const juce::String defectsPanel = "trackingAngle:3 wear:3 dust:3 dustCrackle:3 dustClick:3 noise:3 riaaDecoder:3 defectsPanel:3";
// These three regions drop out together when the two disc titles are hidden.
const juce::String discLabels = "discConsumptionLabel:0 discCapacityLabel:0 discCapacityValueLabel:0";
const juce::String sideAndSync = "previewBufferLabel:0 bypassButton:3 modelProgressBar:0 discDiameterCombo:0 discRPMCombo:0 "
                                 "discSideButton:0 addDiscSideButton:3 deleteDiscSideButton:3 dawSyncButton:2 manualSyncButton:2 "
                                 "microscopeButton:0 coarseModelButton:0";
const juce::String syncOn = "playheadProgressBar:0 editMarkerButton:0 addMarkerButton:0 discPositionLabel:0 "
                            "discPositionDiameterLabel:0 discDurationDiameterLabel:0 discDurationLabel:0 discTimeSetup:0";
// Setup mode keeps the progress bar and replaces the other sync regions. Some of the new ones
// cover several widgets, such as discStart with its value, title and button.
const juce::String syncOnSetup = "playheadProgressBar:0 discTimeConfirm:0 discStart:0 discEnd:0 positionLabel:0";
// With sync off the setup flag makes no difference: both such states expect this group.
const juce::String syncOff = "fixedPositionSlider:0 discPositionDiameterLabel:0";
const juce::String controls = "preprocessorActiveButton:2 ellipticalHPFActiveButton:2 ellipticalHPFreqSlider:1 ellipticalSlopeCombo:1 "
                              "excursionHPFActiveButton:2 excursionHPFreqSlider:1 excursionSlopeCombo:1 velocityLPFActiveButton:2 "
                              "velocityLPFreqSlider:1 velocitySlopeCombo:1 latheActiveButton:0 sineToGeometryGraph:0 latheModelButton:0 "
                              "inputTrimSlider:2 latheGainSlider:3 latheStereoSlider:3 latheStereoMeter:3 latheMeterPitch:3 "
                              "latheMeterWidth:3 latheMeterVelocity:3 outputOverLED:2 latheMeterBoxTemp:2 latheMeterBoxCurrentL:2 "
                              "latheMeterBoxCurrentR:2 latheMeterBoxTHD:2 latheMeterBoxSNR:2 latheOutputMeter:3 pickupDeltaButton:3 "
                              "defectsActiveButton:3 defectsEditButton:3 monitorAButton:3 monitorBButton:3 monitorCButton:3 "
                              "monitorDButton:3 monitorEButton:3 resetButton:2 turntable:2";

struct StateCase
{
    const char* name;
    State state;
    // Not part of State: the test applies it to the widgets, by showing or hiding the two disc
    // titles.
    bool discLabelsVisible;
    juce::String expected;
};

// The State values are, in order, the scale and the flags for inspection page, sync on, setup
// mode, lathe settings open and playback defects open, as the case names show. The last row also
// sets the settings flag and still expects the toolbar alone, so the inspection page takes
// precedence. The table must stay below the strings it joins, because these globals are
// initialised from top to bottom.
const StateCase stateCases[] = {
    { "lathe page", { 1.0f, false, true, false, false, false }, true, toolbar + " " + discLabels + " " + sideAndSync + " " + syncOn + " " + controls },
    { "setup mode", { 1.0f, false, true, true, false, false }, true, toolbar + " " + discLabels + " " + sideAndSync + " " + syncOnSetup + " " + controls },
    { "sync off", { 1.0f, false, false, false, false, false }, true, toolbar + " " + discLabels + " " + sideAndSync + " " + syncOff + " " + controls },
    { "sync off, setup mode", { 1.0f, false, false, true, false, false }, true, toolbar + " " + discLabels + " " + sideAndSync + " " + syncOff + " " + controls },
    { "lathe settings", { 1.0f, false, true, false, true, false }, true, toolbar + " " + settingsPanel + " " + discLabels + " " + sideAndSync + " " + syncOn + " " + controls },
    { "playback defects", { 1.0f, false, true, false, false, true }, true, toolbar + " " + defectsPanel + " " + discLabels + " " + sideAndSync + " " + syncOn + " " + controls },
    { "disc labels hidden", { 1.0f, false, true, false, false, false }, false, toolbar + " " + sideAndSync + " " + syncOn + " " + controls },
    { "inspection page", { 1.0f, true, true, false, true, false }, true, toolbar },
};
} // namespace

TEST (LatheHelpRegions, EachStateRegistersItsKeysInOrderWithTheirSides)
{
    for (const auto& c : stateCases)
    {
        SCOPED_TRACE (c.name);
        // A new page for each state, so titles hidden in one case do not stay hidden in the next.
        LathePage page;
        page.part (&Widgets::discConsumptionTitle).setVisible (c.discLabelsVisible);
        page.part (&Widgets::discCapacityTitle).setVisible (c.discLabelsVisible);

        EXPECT_EQ (keysAndSides (LatheHelpRegions::build (page.widgets, c.state)), c.expected);
    }
}

// An area is the union of a region's widgets, moved by the offsets of their parents. For
// discStart, the value {14, 140, 100, 29}, title {18, 160, 100, 29} and button {110, 144, 50, 26}
// span x from 14 to 160 and y from 140 to 189. That is 146 by 49, and the toolbar moves it down to
// y = 168.
TEST (LatheHelpRegions, AreasAreInTheEditorsCoordinates)
{
    struct Case
    {
        State state;
        const char* key;
        juce::Rectangle<int> area;
    };

    const State lathe { 1.0f, false, true, false, false, false };
    const State setup { 1.0f, false, true, true, false, false };
    const State syncOffState { 1.0f, false, false, false, false, false };
    const State settings { 1.0f, false, true, false, true, false };
    const State defects { 1.0f, false, true, false, false, true };

    // Inside the meter panel both offsets add up: latheMeterBoxSNR lands at 194 + 617 = 811 and
    // 353 + 256 + 28 = 637. The settings panel, 340 wide from x = 651, is expected from 591 to
    // 971, so 60 further left and 20 short on the right. It also grows from 145 to 205 in height,
    // while the defects panel keeps its 318.
    const Case cases[] = {
        { lathe, "qualityButton", { 845, 3, 80, 21 } }, // a child of the editor stays put
        { lathe, "resetButton", { 787, 3, 48, 21 } },
        { lathe, "bypassButton", { 1019, 286, 60, 34 } }, // a page widget moves by the toolbar
        { lathe, "discSideButton", { 270, 42, 55, 48 } }, // both side buttons
        { lathe, "modelProgressBar", { 955, 86, 128, 10 } }, // grown by 4 on every side
        { lathe, "sineToGeometryGraph", { 11, 458, 477, 230 } }, // the legend's area
        { lathe, "discPositionLabel", { 14, 168, 296, 29 } },
        { lathe, "outputOverLED", { 577, 250, 26, 26 } }, // the caption without size adds nothing
        { lathe, "latheMeterPitch", { 619, 284, 286, 92 } }, // through the meter panel too
        { lathe, "latheMeterBoxSNR", { 811, 637, 86, 45 } },
        { lathe, "latheOutputMeter", { 895, 284, 92, 398 } }, // scale, meter and both level boxes
        { setup, "discStart", { 14, 168, 146, 49 } },
        { setup, "discEnd", { 344, 168, 138, 49 } },
        { setup, "positionLabel", { 210, 168, 100, 49 } },
        { syncOffState, "fixedPositionSlider", { 14, 149, 518, 48 } },
        { syncOffState, "discPositionDiameterLabel", { 18, 188, 120, 29 } },
        { settings, "grooveWidthPreset", { 664, 330, 307, 27 } }, // through the panel
        { settings, "simpleConfigPanel", { 591, 280, 380, 205 } }, // reaches left over its opener
        { defects, "riaaDecoder", { 664, 556, 307, 27 } },
        { defects, "defectsPanel", { 591, 280, 380, 318 } },
    };

    // One page serves all cases, since only the State differs between them.
    LathePage page;

    for (const auto& c : cases)
        EXPECT_EQ (areaOf (LatheHelpRegions::build (page.widgets, c.state), c.key), c.area) << c.key;
}

// The margins seen at 1.0 are multiplied by 1.25. The progress bar's 4 becomes 5: {1199, 78, 150,
// 3} moves down by 35 to y = 113 and grows to {1194, 108, 160, 13}. The settings panel's 60 on the
// left becomes 75, giving 811 - 75 = 736, and its 20 on the right becomes 25, giving a right edge
// of 1238 - 25 = 1213.
TEST (LatheHelpRegions, MarginsFollowTheScale)
{
    // The progress bar and the lathe settings panel as laid out at 1.25.
    LathePage page;
    // Only the editor, the page and two widgets get the larger layout. The rest keep their 1.0
    // bounds, so no other area can be checked here.
    page.editor.setBounds (0, 0, 1370, 865);
    page.page.setBounds (0, 35, 1370, 830);
    page.part (&Widgets::modelProgressBar).setBounds (1199, 78, 150, 3);
    page.part (&Widgets::simpleConfigPanel).setBounds (811, 316, 427, 183);

    const auto regions = LatheHelpRegions::build (page.widgets, { 1.25f, false, true, false, true, false });
    EXPECT_EQ (areaOf (regions, "modelProgressBar"), juce::Rectangle<int> (1194, 108, 160, 13));
    EXPECT_EQ (areaOf (regions, "simpleConfigPanel"), juce::Rectangle<int> (736, 351, 477, 259));
}

TEST (LatheHelpRegions, EveryKeyHasItsOwnHelpText)
{
    HelpSources sources;
    sources.loadResources (&BinaryData::getNamedResource);
    EXPECT_FALSE (sources.isEmpty (HelpSources::productJson));

    LathePage page;
    // A set, because many keys return in several states and should count once.
    std::set<juce::String> keys;

    for (const auto& c : stateCases)
        for (const auto& region : LatheHelpRegions::build (page.widgets, c.state))
            keys.insert (region.key);

    // The sum is 2 toolbar, 3 settings, 8 defects, 3 disc label, 12 side and sync, 8 sync on and
    // 37 control keys, plus 4 that only setup mode adds and 1 that only sync off adds. A key added
    // to or removed from the groups changes this number too.
    EXPECT_EQ (keys.size(), 78u); // every key of the lathe page and the two toolbar buttons

    // Each text from the product's own file, not a fallback of the framework's.
    HelpSources productOnly;
    int size = 0;
    const auto* text = BinaryData::getNamedResource (HelpSources::getResourceName (HelpSources::productJson), size);
    ASSERT_NE (text, nullptr);
    productOnly.setText (HelpSources::productJson, text, (size_t) size);

    for (const auto& key : keys)
    {
        const auto entry = productOnly.lookUp (key);
        EXPECT_TRUE (entry.title.isNotEmpty()) << key;
        // A title that is not empty could still be the placeholder, so that one is ruled out
        // separately.
        EXPECT_NE (entry.title, HelpSources::missingJsonTitle) << key;
        // Equal titles show that the full set of sources answers with the product's title for this
        // key.
        EXPECT_EQ (sources.lookUp (key).title, entry.title) << key;

        // An entry with this title is let off the description checks; the title checks above still
        // apply to it.
        if (entry.title != "*BLIND*")
        {
            EXPECT_TRUE (entry.description.isNotEmpty()) << key;
            EXPECT_NE (entry.description, HelpSources::missingJsonDescription) << key;
        }
    }

    // The panel's opener is titled after the preset choices the panel holds.
    EXPECT_EQ (productOnly.lookUp ("latheModelButton").title, "Lathe/Cut Preset");
}
