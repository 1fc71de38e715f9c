#pragma once

#include "gui/inspection/page/InspectionPage.h"
#include "gui/shell/help/HelpRegion.h"

class DynamicHelpOverlay;

/** The hover-help areas of the inspection page while it stands in for the lathe page: the
    current mode's own areas, then those both modes share, each in the editor's coordinates.
    The disc statistics' side area spans the side indicators that show (an empty area at the
    page's origin when none does). Built afresh on every call, message thread only.
*/
struct InspectionHelpRegions
{
    static juce::Array<HelpRegion> build (const juce::Component& editor, const InspectionPage& page);

    /** Appends build()'s areas to the overlay. */
    static void addTo (DynamicHelpOverlay&, const juce::Component& editor, const InspectionPage& page);
};
