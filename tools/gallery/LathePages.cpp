#include "GalleryPage.h"

#include "common/MouseEvents.h"
#include "gui/editor/markers/MarkerPanel.h"
#include "gui/editor/panels/ModelConfigPanel.h"
#include "gui/editor/timeline/DiscModelProgressBar.h"
#include "gui/editor/timeline/PlayheadProgressBar.h"
#include "gui/editor/timeline/PlayheadProgressBarTooltipOverlay.h"
#include "gui/editor/turntable/Turntable.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"

#include <array>

namespace
{
//==============================================================================
/** The turntable as the lathe page shows it: an empty side, a half-cut 10-inch side, an
    over-full 7-inch side, and a side with marker rings and the cutter on one of them.
*/
class TurntablePage : public GalleryPage
{
public:
    explicit TurntablePage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (469), scaled (4 * 111 + 10));

        for (size_t i = 0; i < turntables.size(); ++i)
        {
            auto& turntable = turntables[i];
            turntable.setScale (scale);
            place (turntable, 10, 10 + 111 * (int) i, 449, 101);
        }

        // Empty: nothing cut yet, the cutter waiting at the outer edge.
        turntables[0].setInsideSide (0.0f);

        turntables[1].setDiscScale (0.8333333f);
        turntables[1].setGrooveBand (120.65f, 240.0f);
        turntables[1].setUsedFraction (0.5f);
        turntables[1].setCutDiameter (180.0f);
        turntables[1].setInsideSide (1.0f);
        turntables[1].setRotation (40.0f);

        turntables[2].setDiscScale (0.5833333f);
        turntables[2].setGrooveBand (110.0f, 170.0f);
        turntables[2].setUsedFraction (1.3f);
        turntables[2].setCutDiameter (100.0f);
        turntables[2].setRotation (75.0f);

        turntables[3].setUsedFraction (0.7f);
        turntables[3].setMarkerRings ({ 270.0f, 245.0f, 215.0f }, { 268.0f, 243.0f, 213.0f });
        turntables[3].setCutDiameter (244.0f);
        turntables[3].setInsideSide (1.0f);
        turntables[3].setRotation (120.0f);
    }

private:
    std::array<Turntable, 4> turntables;
};

//==============================================================================
/** The side's time line with four markers, the play head in the second gap and the box of
    the pressed section over it; below, the disc map with every state, enabled and disabled.
*/
class TimeLinePage : public GalleryPage
{
public:
    explicit TimeLinePage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (550), scaled (150));

        place (bar, 20, 86, 510, 14);
        place (overlay, 10, 10, 530, 78); // over the bar
        overlay.setBounds (bar.getX() - scaled (10), bar.getY() - juce::roundToInt (76.0f * scale), overlay.getWidth(), overlay.getHeight());
        bar.setScale (scale);
        overlay.setScale (scale);
        bar.setTooltipOverlay (&overlay);
        overlay.setProgressBar (&bar);
        bar.setSideLength (900.0);
        bar.setMarkerLength (2.0);
        bar.setMarkers ({ 180.0, 362.5, 610.0, 790.0 });
        bar.setPlayPosition (363.0);
        bar.mouseDown (MouseEvents::make (bar, { (float) bar.getWidth() * 0.55f, 2.0f }));

        for (int i = 0; i < DiscModelProgressBar::cellCount; ++i)
            states.push_back (i < 50 ? 2 : (i < 70 ? 1 : (i == 70 ? 3 : 0)));

        for (auto* map : { &enabledMap, &disabledMap })
        {
            map->setScale (scale);
            map->setSegmentStates (states);
        }

        place (enabledMap, 20, 115, 120, 2);
        place (disabledMap, 20, 130, 120, 2);
        disabledMap.setEnabled (false);
    }

private:
    std::vector<int> states;
    PlayheadProgressBarTooltipOverlay overlay;
    PlayheadProgressBar bar;
    DiscModelProgressBar enabledMap, disabledMap;
};

//==============================================================================
/** The two settings panels with their head and frame; the editor puts the controls in. */
class PanelsPage : public GalleryPage
{
public:
    explicit PanelsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (710), scaled (338));

        lathe.setSymbol (juce::String::charToString (0xf0ad));
        lathe.setTitle ("LATHE SETTINGS");
        defects.setSymbol (juce::String::charToString (0xf0e7));
        defects.setTitle ("Playback Defects");

        for (auto* panel : { &lathe, &defects })
        {
            panel->setScale (scale);
            panel->setVisible (true);
        }

        place (lathe, 10, 10, 340, 145);
        place (defects, 360, 10, 340, 318);
    }

private:
    ModelConfigPanel lathe, defects;
};

//==============================================================================
/** The marker list with 3 rows, one of them lit by the play position, and with 12 rows,
    which scroll.
*/
class MarkerListPage : public GalleryPage
{
public:
    explicit MarkerListPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (370), scaled (313));

        MarkerSet many;

        for (int i = 0; i < 12; ++i)
            many.insert (95.0 + 187.25 * i);

        const MarkerSet few { 62.5, 241.0, 433.75 };
        const std::pair<MarkerPanel*, const MarkerSet*> panels[] = { { &fewRows, &few }, { &manyRows, &many } };

        for (const auto& [panel, markers] : panels)
        {
            panel->setLookAndFeel (&listLook);
            panel->setScale (scale);
            panel->getContent().setSideLength (3000.0);
            panel->setMarkerLength (2.0);
            panel->setMarkers (*markers);
            panel->setVisible (true);
            addChildComponent (panel);
        }

        listLook.scale = scale;
        fewRows.setTopLeft (scaled (10), scaled (10));
        manyRows.setTopLeft (scaled (190), scaled (10));
        fewRows.highlightPosition (242.0);
    }

    ~MarkerListPage() override
    {
        for (auto* panel : { &fewRows, &manyRows })
            panel->setLookAndFeel (nullptr);
    }

private:
    LookAndFeelList listLook;
    MarkerPanel fewRows, manyRows;
};
} // namespace

std::vector<GalleryEntry> getLatheGalleryEntries()
{
    return { makeGalleryEntry<TurntablePage> ("lathe-turntable"), makeGalleryEntry<TimeLinePage> ("lathe-timeline"), makeGalleryEntry<PanelsPage> ("lathe-panels"), makeGalleryEntry<MarkerListPage> ("lathe-markers") };
}
