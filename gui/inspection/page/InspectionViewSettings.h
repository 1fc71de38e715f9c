#pragma once

#include <juce_core/juce_core.h>

class ParamController;

/** How the user left the inspection page's view, one record per mode, as the product settings
    keep it: section "microscopeView" for the groove microscope, "discModelView" for the disc
    statistics. Values are texts there; this reads them with their fallbacks and writes them
    back. Message thread only.

    Reading never writes: a missing key, and a text that makes no sense for its key (such as
    a reticle or mesh detail that no control offers), gives the key's default. Numbers are read as the toolkit reads them (the leading number, 0 for none),
    but a number that reads as NaN or infinity takes the default, and the pre-roll is kept to
    0..4 revolutions.
*/
struct InspectionViewSettings
{
    static constexpr const char* grooveSection = "microscopeView";
    static constexpr const char* discSection = "discModelView";

    static constexpr int maxPreroll = 4;

    // Reticle ids and mesh-detail ids as the page's combo boxes number them.
    static constexpr int rulerReticle = 1;
    static constexpr int hairCrossReticle = 2;
    static constexpr int noReticle = 3;
    static constexpr int veryLowDetail = 1;
    static constexpr int veryHighDetail = 5;

    float zoom = 32.0f;
    float viewAngle = 90.0f; // degrees, the camera-angle slider's value
    bool dolly = true;
    int reticle = rulerReticle;
    float lightPosition = 40.0f; // the light slider's value (groove mode)
    int lightColour = 0; // groove mode
    bool wireframe = false; // groove mode
    int meshDetail = veryLowDetail; // groove mode
    int heatMap = 0; // disc mode: 0 excursion .. 3 land; other values choose none
    bool read = false;
    bool write = false;
    int preroll = 0; // revolutions

    /** What a first use shows in a mode. */
    static InspectionViewSettings defaults (bool grooveMode);

    /** The mode's record from the settings. */
    static InspectionViewSettings load (ParamController&, bool grooveMode);

    /** Writes the keys the page saves when it is left: the view, not the host choices, which
        are written the moment they change.
    */
    void save (ParamController&, bool grooveMode) const;

    static const char* sectionFor (bool grooveMode) noexcept { return grooveMode ? grooveSection : discSection; }
    static const char* readKey (bool grooveMode) noexcept { return grooveMode ? "readGroove" : "readCoarse"; }
    static const char* writeKey (bool grooveMode) noexcept { return grooveMode ? "writeGroove" : "writeCoarse"; }
    static const char* prerollKey (bool grooveMode) noexcept { return grooveMode ? "prerollGroove" : "prerollCoarse"; }

    /** Writes one of the host choices at once: "1" or "0". */
    static void writeFlag (ParamController&, bool grooveMode, const char* key, bool on);
    /** Writes the pre-roll at once, as a whole number. */
    static void writePreroll (ParamController&, bool grooveMode, int revolutions);

    /** A number as the settings keep it: enough decimals to read back as the same float. */
    static juce::String numberText (double value);
};
