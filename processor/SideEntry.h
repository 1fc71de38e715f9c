#pragma once

#include "dsp/disc/MarkerSet.h"
#include "framework/presets/PresetEntry.h"
#include "processor/ParameterTable.h"

#include <array>

/** One side of the disc as the processor keeps it: its span on the host's timeline (seconds),
    its track markers (seconds from the side's start) and its own normalised values of the
    per-side parameters. Only the per-side indices of the value array are ever read.
*/
struct SideEntry
{
    /** The names of the string properties a side carries; the processor keeps them alive, so
        the audio thread can look them up without building a string. */
    struct PropertyKeys
    {
        juce::String begin { "project_begin_time_sec" };
        juce::String end { "project_end_time_sec" };
        juce::String markers { "markers" };
    };

    static const PropertyKeys& keys();

    double start = 0.0;
    double end = 0.0;
    MarkerSet markers;
    std::array<float, parameterCount> values {};

    /** A side that nothing has filled yet: every per-side value at its default, span 0..0. */
    static SideEntry withDefaults (const ParamController& params);

    /** Applies one string property; other keys are ignored. */
    void setProperty (const juce::String& key, const juce::String& text);

    /** The three string properties, in key order. */
    PropertyMap getProperties() const;

    float getValue (int index) const noexcept { return juce::isPositiveAndBelow (index, parameterCount) ? values[(size_t) index] : 0.0f; }
    void setValue (int index, float normalised) noexcept;

    /** Takes the parameter's current normalised value. */
    void captureParameter (const ParamController& params, int index) noexcept { setValue (index, params.getNormalisedValue (index)); }

    /** The stored value of a parameter as the parameter shows it (rounded to its decimals). */
    double getParameterValue (const ParamController& params, int index) const noexcept;

    /** The stored value rounded to a choice index. */
    int getParameterIndex (const ParamController& params, int index) const noexcept;
};

/** The live side's markers, from and into the "markers" property (storing with history). */
MarkerSet loadMarkers (ParamController& params);
void storeMarkers (const MarkerSet& markers, ParamController& params);
