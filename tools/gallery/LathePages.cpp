#include "GalleryPage.h"

#include "gui/editor/turntable/Turntable.h"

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
} // namespace

std::vector<GalleryEntry> getLatheGalleryEntries()
{
    return { makeGalleryEntry<TurntablePage> ("lathe-turntable") };
}
