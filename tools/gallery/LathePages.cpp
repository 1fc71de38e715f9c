/*
 * Builds five gallery pages that show the lathe widgets in fixed, hand-picked states. A page's
 * constructor does the whole job: it sets the page size, then scales, places and feeds the
 * widgets, and two of the pages call mouseDown directly to bring up what a press would show.
 * Positions are written in unscaled page units, which scaled() multiplies up for the chosen UI
 * scale. The page classes are local to this file, so getLatheGalleryEntries is the way in.
 */
#include "GalleryPage.h"

#include "common/MouseEvents.h"
#include "gui/editor/frequency/CVPlotLegend.h"
#include "gui/editor/markers/MarkerPanel.h"
#include "gui/editor/panels/ModelConfigPanel.h"
#include "gui/editor/timeline/DiscModelProgressBar.h"
#include "gui/editor/timeline/PlayheadProgressBar.h"
#include "gui/editor/timeline/PlayheadProgressBarTooltipOverlay.h"
#include "gui/editor/turntable/Turntable.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"

#include <array>
#include <cmath>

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
        // Rows are 101 high with a gap of 10, so they start at 10, 121, 232 and 343; the last ends
        // at 444 and the margin makes 454.
        setSize (scaled (469), scaled (4 * 111 + 10));

        for (size_t i = 0; i < turntables.size(); ++i)
        {
            auto& turntable = turntables[i];
            turntable.setScale (scale);
            place (turntable, 10, 10 + 111 * (int) i, 449, 101);
        }

        // Empty: nothing cut yet, the cutter waiting at the outer edge.
        turntables[0].setInsideSide (0.0f);

        // Disc size as a share of 12 inches: 10 / 12 gives 0.8333 here, 7 / 12 gives the 0.5833 of
        // the next side.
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
        // The second list lies 2 below the first, ring by ring. The cut diameter of 244 falls
        // between 245 and 243, which puts the cutter on the second ring.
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
        // Ties the overlay's corner to the bar's real pixel position, keeping the size from place.
        // At scale 1 that is 20 - 10 and 86 - 76, so again 10, 10. Both must have been placed
        // first.
        overlay.setBounds (bar.getX() - scaled (10), bar.getY() - juce::roundToInt (76.0f * scale), overlay.getWidth(), overlay.getHeight());
        bar.setScale (scale);
        overlay.setScale (scale);
        bar.setTooltipOverlay (&overlay);
        overlay.setProgressBar (&bar);
        bar.setSideLength (900.0);
        bar.setMarkerLength (2.0);
        bar.setMarkers ({ 180.0, 362.5, 610.0, 790.0 });
        // With a marker length of 2 the second gap runs from 362.5 to 364.5, so 363 lies inside
        // it.
        bar.setPlayPosition (363.0);
        // Needs the bar's final width, so it follows place. 0.55 of a side of 900 is about 495,
        // between the markers at 362.5 and 610.
        bar.mouseDown (MouseEvents::make (bar, { (float) bar.getWidth() * 0.55f, 2.0f }));

        // Cells 0 to 49 get state 2, 50 to 69 state 1, cell 70 alone state 3 and later ones 0.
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
    // Declared before the bar, so it is destroyed after the bar that was given its address.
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

        // A code point from Unicode's private use area: it has a shape only in a font that defines
        // one.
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

        // The last marker is at 95 + 187.25 * 11 = 2154.75, still within the side length of 3000
        // set below.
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
            // addChildComponent leaves visibility as it is, so the panel is made visible by hand.
            panel->setVisible (true);
            addChildComponent (panel);
        }

        listLook.scale = scale;
        // Only the corners are set here; the page gives the panels no size of its own.
        fewRows.setTopLeft (scaled (10), scaled (10));
        manyRows.setTopLeft (scaled (190), scaled (10));
        // The marker at 241 with a length of 2 reaches to 243, so 242 lights the second row.
        fewRows.highlightPosition (242.0);
    }

    // setLookAndFeel takes no ownership, so the panels let go of listLook before the members are
    // destroyed.
    ~MarkerListPage() override
    {
        for (auto* panel : { &fewRows, &manyRows })
            panel->setLookAndFeel (nullptr);
    }

private:
    LookAndFeelList listLook;
    MarkerPanel fewRows, manyRows;
};

//==============================================================================
/** The sine-to-geometry graph with its legend as the lathe page places them, the read-out
    at 1 kHz metric on the left; imperial on the right, read at 15 kHz where the width's lower
    limit has fallen to 0 (red).
*/
class FrequencyPlotPage : public GalleryPage
{
public:
    explicit FrequencyPlotPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (974), scaled (250));

        for (size_t i = 0; i < x.size(); ++i)
        {
            // Logarithmic spacing: 15 Hz at i = 0 and 15 * 2000 = 30000 Hz at i = 99, with equal
            // ratios between neighbours.
            x[i] = 15.0 * std::pow (2000.0, (double) i / 99.0);
            // Falls with frequency: at 70 Hz the divisor is 2, which gives 1.25e-4 + 1.5e-6 =
            // 1.265e-4.
            excursion[i] = 2.5e-4 / (1.0 + std::pow (x[i] / 70.0, 1.3)) + 1.5e-6;
            upper[i] = 9.0e-5 / (1.0 + std::pow (x[i] / 9000.0, 2.0)) + 2.0e-5;
            lower[i] = 4.0e-5 / (1.0 + std::pow (x[i] / 6000.0, 2.0));
            lowerToZero[i] = x[i] < 12000.0 ? lower[i] : 0.0;
            velocity[i] = 1.0e-5 * std::pow (x[i] / 15.0, 0.6) / (1.0 + std::pow (x[i] / 14000.0, 3.0));
        }

        // The first graph reads the plain lower limit; the end of the loop body switches the
        // pointer, so the second gets the one that drops to 0 at 12 kHz.
        const auto* lows = &lower;

        for (size_t i = 0; i < plots.size(); ++i)
        {
            auto& plot = plots[i];
            const auto left = 10 + 487 * (int) i;
            plot.display.setScale (scale);
            plot.legend.setScale (scale);
            place (plot.display, left, 44, 457, 196);
            place (plot.legend, left, 10, 477, 230);
            plot.legend.setDisplay (&plot.display);
            plot.display.setImperial (i == 1);
            plot.legend.setImperial (i == 1);
            plot.display.setCurves (x.data(), excursion.data(), upper.data(), lows->data(), velocity.data(), PlotLayer::numPoints);
            lows = &lowerToZero;

            const auto area = plot.legend.getPlotArea();
            const auto readHz = i == 0 ? 1000.0 : 15000.0;
            // The inverse of the spacing above, as a share of the plot width: 1 kHz gives ln(66.7)
            // / ln(2000) = 0.55, and 15 kHz gives 0.91.
            const auto at = area.getX() - 1.0f + area.getWidth() * (float) (std::log (readHz / 15.0) / std::log (2000.0));
            plot.legend.mouseDown (MouseEvents::make (plot.legend, { at, area.getCentreY() }));
        }
    }

private:
    // The legend is given the display's address, so the display comes first and is destroyed last.
    struct GraphWithLegend
    {
        FrequencyMagnitudeDisplay display;
        CVPlotLegend legend;
    };

    std::array<double, PlotLayer::numPoints> x {}, excursion {}, upper {}, lower {}, lowerToZero {}, velocity {};
    std::array<GraphWithLegend, 2> plots;
};
} // namespace

std::vector<GalleryEntry> getLatheGalleryEntries()
{
    return { makeGalleryEntry<TurntablePage> ("lathe-turntable"), makeGalleryEntry<TimeLinePage> ("lathe-timeline"), makeGalleryEntry<PanelsPage> ("lathe-panels"), makeGalleryEntry<MarkerListPage> ("lathe-markers"), makeGalleryEntry<FrequencyPlotPage> ("lathe-frequency-plot") };
}
