/*
 * Translates a disc side between the stored texts and the numbers the processor works with. Texts
 * pass through TimeText in both directions, so its limits and rounding apply here too. Normalised
 * values turn into shown values through their own parameter, which is why the readers need the
 * ParamController.
 */
#include "processor/SideEntry.h"

#include "processor/TimeText.h"

#include <cmath>

const SideEntry::PropertyKeys& SideEntry::keys()
{
    // Built on the first call, which is the one that constructs the strings; later calls hand out
    // the same object.
    static const PropertyKeys names;
    return names;
}

SideEntry SideEntry::withDefaults (const ParamController& params)
{
    SideEntry entry;

    // Indices outside this list keep the 0 the array starts with.
    for (const auto index : perSideParameterIndices)
    {
        const auto& parameter = params.getParameter (index);
        entry.setValue (index, parameter.valueToNormalised (parameter.getDefaultValue()));
    }

    return entry;
}

void SideEntry::setValue (int index, float normalised) noexcept
{
    // An index out of range is dropped, as getValue() answers 0 for it.
    if (juce::isPositiveAndBelow (index, parameterCount))
        values[(size_t) index] = normalised;
}

void SideEntry::setProperty (const juce::String& key, const juce::String& text)
{
    if (key == keys().begin)
        start = TimeText::parse (text);
    else if (key == keys().end)
        end = TimeText::parse (text);
    else if (key == keys().markers)
        markers = TimeText::parseMarkers (text);
}

PropertyMap SideEntry::getProperties() const
{
    return { { keys().begin, TimeText::format (start) }, { keys().end, TimeText::format (end) }, { keys().markers, TimeText::formatMarkers (markers) } };
}

double SideEntry::getParameterValue (const ParamController& params, int index) const noexcept
{
    const auto& parameter = params.getParameter (index);
    return parameter.roundValue (parameter.normalisedToValue (getValue (index)));
}

int SideEntry::getParameterIndex (const ParamController& params, int index) const noexcept
{
    // Halves round up: 1.5 gives 2.
    return (int) std::floor (getParameterValue (params, index) + 0.5);
}

MarkerSet loadMarkers (ParamController& params)
{
    return TimeText::parseMarkers (params.getProperty (SideEntry::keys().markers));
}

void storeMarkers (const MarkerSet& markers, ParamController& params)
{
    params.applyChangesWithHistory ({ { SideEntry::keys().markers, TimeText::formatMarkers (markers) } }, true);
}
