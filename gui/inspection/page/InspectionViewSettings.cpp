/*
 * Converts between a mode's stored texts and a settings record. Loading starts from the mode's
 * defaults and reads that mode's section through a small reader, which turns each text into a
 * number, a choice or a flag. Saving writes the view fields under the same keys and in the forms
 * that loading expects, so a key or format changed on one side must change on the other.
 */
#include "InspectionViewSettings.h"

#include "framework/parameters/NumberText.h"
#include "framework/parameters/ParamController.h"

namespace
{
/** The settings of one section, each key read with its default for when it is missing. */
class SectionReader
{
public:
    // Keeps a reference and a bare pointer, so the controller and the section text must outlive
    // the reader.
    SectionReader (ParamController& c, const char* s)
        : controller (c)
        , section (s)
    {
    }

    juce::String text (const char* key, const juce::String& fallback) const
    {
        juce::String value;
        return controller.getSetting (section, key, value) ? value : fallback;
    }

    // The default travels as text too, so it comes back for a missing key, while a stored "abc"
    // gives 0.
    int integer (const char* key, int fallback) const
    {
        return text (key, juce::String (fallback)).getIntValue();
    }

    /** One of the ids first..last; 0, no number at all, or an id no control has gives the default. */
    int choiceId (const char* key, int first, int last, int fallback) const
    {
        // With ids 1..3, a stored "7" or "abc" (read as 0) gives the default; this needs first to
        // be above 0.
        const auto value = integer (key, fallback);
        return value >= first && value <= last ? value : fallback;
    }

    float number (const char* key, float fallback) const
    {
        const auto value = text (key, InspectionViewSettings::numberText (fallback));

        // "nan" and "inf" read as numbers; a view must never take them.
        if (detail::readsAsNonFinite (value))
            return fallback;

        return (float) value.getDoubleValue();
    }

private:
    ParamController& controller;
    const char* section;
};
} // namespace

InspectionViewSettings InspectionViewSettings::defaults (bool grooveMode)
{
    InspectionViewSettings settings;
    // These two fields depend on the mode; the others keep the initial values from the struct.
    settings.reticle = grooveMode ? rulerReticle : hairCrossReticle;
    settings.read = ! grooveMode;
    return settings;
}

InspectionViewSettings InspectionViewSettings::load (ParamController& controller, bool grooveMode)
{
    const auto fallback = defaults (grooveMode);
    const SectionReader in (controller, sectionFor (grooveMode));
    // Starting from a copy leaves the fields of the other mode, which are not read below, at their
    // defaults.
    auto settings = fallback;

    settings.zoom = in.number ("viewZoom", fallback.zoom);
    settings.viewAngle = in.number ("viewAngle", fallback.viewAngle);
    // Only the exact text "1" means dolly: "1.0" keeps the zoom mode.
    settings.dolly = in.text ("viewMagMode", "1") == "1";
    settings.reticle = in.choiceId ("markers", rulerReticle, noReticle, fallback.reticle);

    if (grooveMode)
    {
        settings.lightPosition = in.number ("lightPos", fallback.lightPosition);
        settings.lightColour = in.integer ("lightColour", fallback.lightColour);
        // Just 1 turns this on, whereas the read and write flags below accept any number but 0:
        // "2" means off here and on there.
        settings.wireframe = in.integer ("wireframe", 0) == 1;
        settings.meshDetail = in.choiceId ("meshDetail", veryLowDetail, veryHighDetail, fallback.meshDetail);
    }
    else
    {
        settings.heatMap = in.integer ("heatMapMode", fallback.heatMap);
    }

    settings.read = in.integer (readKey (grooveMode), fallback.read ? 1 : 0) != 0;
    settings.write = in.integer (writeKey (grooveMode), 0) != 0;
    // Out-of-range values move to the nearest limit instead of the default: "9" becomes 4 and "-2"
    // becomes 0.
    settings.preroll = juce::jlimit (0, maxPreroll, in.integer (prerollKey (grooveMode), 0));
    return settings;
}

void InspectionViewSettings::save (ParamController& controller, bool grooveMode) const
{
    const juce::String section (sectionFor (grooveMode));
    controller.setSetting (section, "markers", juce::String (reticle));
    // Must stay the bare text "1", because load compares the text and not its number.
    controller.setSetting (section, "viewMagMode", dolly ? "1" : "0");
    controller.setSetting (section, "viewZoom", numberText (zoom));
    controller.setSetting (section, "viewAngle", numberText (viewAngle));

    if (grooveMode)
    {
        controller.setSetting (section, "lightColour", juce::String (lightColour));
        controller.setSetting (section, "lightPos", numberText (lightPosition));
        controller.setSetting (section, "wireframe", wireframe ? "1" : "0");
        controller.setSetting (section, "meshDetail", juce::String (meshDetail));
    }
    else
    {
        controller.setSetting (section, "heatMapMode", juce::String (heatMap));
    }
}

void InspectionViewSettings::writeFlag (ParamController& controller, bool grooveMode, const char* key, bool on)
{
    controller.setSetting (sectionFor (grooveMode), key, on ? "1" : "0");
}

// The number is stored as given; the limit to maxPreroll is applied when load reads it.
void InspectionViewSettings::writePreroll (ParamController& controller, bool grooveMode, int revolutions)
{
    controller.setSetting (sectionFor (grooveMode), prerollKey (grooveMode), juce::String (revolutions));
}

juce::String InspectionViewSettings::numberText (double value)
{
    // Seven decimals carry every float of the views' ranges (10 and up) exactly enough to
    // read back as the same float; trailing zeros go, one decimal stays.
    auto text = detail::formatFixed ((double) (float) value, 7);

    // Without this check a text with no decimal point would lose real digits: "100" would become
    // "1".
    if (text.containsChar ('.'))
    {
        // For example, 32 is formatted as "32.0000000", is cut to "32." and ends as "32.0"; 0.1
        // ends as "0.1".
        text = text.trimCharactersAtEnd ("0");

        if (text.endsWithChar ('.'))
            text << "0";
    }

    return text;
}
