/*
 * Checks the help regions built for the inspection page of an editor opened by the test rig, in
 * groove and disc mode and at two UI scales. One test sets scale and mode, lays the page out, then
 * compares keys, sides and order as one string and some areas as rectangles. The other takes the
 * keys from the same three lists and looks each up in the product's help texts, so a key added to
 * a list is held to both checks.
 */
#include "HelpRegionTexts.h"

#include "gui/editor/help/InspectionHelpRegions.h"
#include "gui/shell/help/HelpSources.h"
#include "main/EditorRig.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

namespace
{
juce::Rectangle<int> areaOfKey (const juce::Array<HelpRegion>& regions, const juce::String& key)
{
    for (const auto& region : regions)
        if (region.key == key)
            return region.area;

    // A negative size marks a key without a region. Zero sizes would not do, since discSideButton
    // is expected with zero width and height.
    return { -1, -1, -1, -1 };
}

const juce::String grooveKeys = "wireframeButton:1 meshQualityCombo:1 lightAngleSlider:1 lightIllustration:1 cutterIllustration:0 "
                                "waveformGroove:0 microscopeInfoArea:0 microscopeView:1";
const juce::String discKeys = "coarseModelRefreshButton:0 excursionButton:1 widthButton:1 velocityButton:1 landButton:1 "
                              "waveformCoarse:0 discStatsInfoArea:0 discStatsView:1 discSideButton:0";
// Joined after either mode's own list with a single space, so the shared regions must come last. A
// changed order fails the comparison just as a missing key does.
const juce::String sharedKeys = "waveformZoomSlider:2 markerCombo:1 viewZoomAButton:2 viewZoomBButton:2 viewZoomCButton:2 "
                                "viewAngleAButton:2 viewAngleBButton:2 viewAngleCButton:2 viewZoomSlider:1 "
                                "jumpToPrevGrooveButton:2 jumpToNextGrooveButton:2 jumpToStartButton:2 jumpToEndButton:2 "
                                "playheadReadCoarseButton:2 playheadWriteCoarseButton:2 playheadReadGrooveButton:2 "
                                "playheadWriteGrooveButton:2 camAngleSlider:1 microscopeCloseButton:0";

struct ModeCase
{
    bool groove;
    float scale;
    juce::String keys;
    // Only a sample of the keys; the others are checked for key, side and order alone.
    std::vector<std::pair<const char*, juce::Rectangle<int>>> areas; // in the editor's coordinates
};
} // namespace

// The page lies under the toolbar (28 px at 1.0, 35 at 1.25): every area is the widget's
// place on the page moved down by it.
TEST (InspectionHelpRegions, EachModeRegistersItsKeysSidesAndAreas)
{
    const ModeCase cases[] = {
        { true, 1.0f, grooveKeys + " " + sharedKeys, { { "microscopeView", { 7, 34, 548, 479 } }, { "waveformGroove", { 6, 553, 1084, 105 } }, { "microscopeInfoArea", { 686, 101, 404, 160 } }, { "microscopeCloseButton", { 976, 38, 110, 34 } } } },
        { false, 1.0f, discKeys + " " + sharedKeys, { { "discStatsView", { 7, 34, 548, 479 } }, { "discStatsInfoArea", { 686, 149, 404, 160 } }, { "coarseModelRefreshButton", { 790, 38, 30, 34 } }, { "discSideButton", { 0, 28, 0, 0 } } } },
        { true, 1.25f, grooveKeys + " " + sharedKeys, { { "microscopeView", { 9, 43, 685, 599 } }, { "waveformGroove", { 8, 691, 1355, 131 } } } },
        { false, 1.25f, discKeys + " " + sharedKeys, { { "discSideButton", { 0, 35, 0, 0 } } } }, // no side indicator shows off the screen
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.groove ? "groove" : "disc") + " at " + juce::String (c.scale));
        EditorRig rig;
        auto& e = rig.open();
        e.setUiScale (c.scale);
        e.inspectionPage.setMode (c.groove);
        // JUCE calls resized() by itself when the size changes. The direct call lays the page out
        // for the mode just set, before the areas are read.
        e.inspectionPage.resized();

        const auto regions = InspectionHelpRegions::build (e, e.inspectionPage);
        EXPECT_EQ (keysAndSides (regions), c.keys);

        for (const auto& [key, area] : c.areas)
            EXPECT_EQ (areaOfKey (regions, key), area) << key;
    }
}

TEST (InspectionHelpRegions, EveryKeyHasItsOwnHelpText)
{
    int size = 0;
    const auto* text = BinaryData::getNamedResource (HelpSources::getResourceName (HelpSources::productJson), size);
    // Ends the test on a missing resource, before a null pointer reaches setText.
    ASSERT_NE (text, nullptr);
    HelpSources productOnly;
    productOnly.setText (HelpSources::productJson, text, (size_t) size);

    for (const auto& key : juce::StringArray::fromTokens (grooveKeys + " " + discKeys + " " + sharedKeys, " ", ""))
    {
        // Drops the side, so "markerCombo:1" is looked up as "markerCombo".
        const auto name = key.upToFirstOccurrenceOf (":", false, false);
        const auto entry = productOnly.lookUp (name);
        EXPECT_TRUE (entry.title.isNotEmpty() && entry.title != HelpSources::missingJsonTitle) << name;
        EXPECT_TRUE (entry.description.isNotEmpty() && entry.description != HelpSources::missingJsonDescription) << name;
    }
}
