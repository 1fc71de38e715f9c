#pragma once

#include "framework/QuendrelLabsAudioProcessor.h"
#include "processor/TimeText.h" // MarkerSet

#include <vector>

/** Mirrors the disc layout into the host's project where the host lets the processor edit
    its markers and regions (REAPER): one project marker per track marker of the selected
    side, and one region per side. Items are recognised by their names alone: markers are
    "M n (X)" with the selected side's letter X (or "CV" without sides), regions "Corvanta
    Region (X)". Items the user named otherwise are never touched, and nothing is read back
    into the plug-in. Positions are compared exactly. Message thread only.
*/
struct HostMarkerExport
{
    /** Sides beyond these letters are not exported: their names could not be told apart. */
    static constexpr int maxSides = 8;

    static constexpr juce::uint32 markerColour = 0xffffffff;
    static constexpr juce::uint32 regionColour = 0xffaaaaaa;
    static constexpr double regionLeadSeconds = 0.5;
    static constexpr double regionTailSeconds = 2.0;

    /** Where the selected side's markers stand in the project. */
    struct Placement
    {
        double sideStartSeconds = -1.0;
        int sideIndex = -1, sideCount = 0;

        bool operator== (const Placement& other) const noexcept
        {
            return sideStartSeconds == other.sideStartSeconds && sideIndex == other.sideIndex && sideCount == other.sideCount;
        }

        bool operator!= (const Placement& other) const noexcept { return ! operator== (other); }
    };

    /** " (A)" for side 0 and so on, " (CV)" without sides; empty for a side without a letter. */
    static juce::String markerSuffix (int sideIndex, int sideCount);

    /** "Corvanta Region (A)" for side 0 and so on. */
    static juce::String regionName (int sideIndex);

    /** Names, moves in place or adds a marker at sideStart + each marker time, then deletes
        the markers of this side's naming that no longer stand for one.
    */
    static void syncMarkers (QuendrelLabsAudioProcessor&, const MarkerSet& markers, double sideStartSeconds, int sideIndex, int sideCount);

    /** sideRanges holds start and end of each side in project seconds (s0, e0, s1, e1, ...).
        A side's region starts half a second early (not before 0) and ends 2 s late, past the
        run-out gap; a region whose span differs is made again, and regions of sides that
        are gone are deleted.
    */
    static void syncRegions (QuendrelLabsAudioProcessor&, const std::vector<double>& sideRanges);
};
