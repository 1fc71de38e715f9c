#pragma once

/** The units the lathe page's groove meters show their readings in.

    The meters are laid out in the processor's own units (µm for the groove width and pitch,
    cm/s for the velocity) whatever the user reads: the scale and the marker stay put, and
    only the number and the labels change when the user switches to imperial units or to
    grooves per length.
*/
struct MeterUnits
{
    /** How the pitch meter reads: grooves per length or the distance between them. */
    enum class PitchDisplay
    {
        lines = 0,
        distance = 1
    };

    /** The number the pitch meter shows when there is no pitch to count lines of. */
    static constexpr double noPitchLines = 1000.0;

    static double metresToInches (double metres) noexcept { return metres * 100.0 / 2.54; }

    /** Thousandths of an inch. */
    static double metresToMil (double metres) noexcept { return metres * 1000000.0 / 25.4; }

    /** Where the width meter places a groove half-width that the processor hands over (metres,
        negative outward): the full width in µm.
    */
    static double grooveWidthPosition (double halfWidthMetres) noexcept;

    /** The number the width meter shows for that reading. */
    double grooveWidthShown (double halfWidthMetres) const noexcept;

    /** Where the pitch meter places a pitch (metres): µm. */
    static double groovePitchPosition (double pitchMetres) noexcept;

    /** The number the pitch meter shows: µm or mil, or lines per mm or hundreds of lines per
        inch; noPitchLines for a pitch of 0 in lines.
    */
    double groovePitchShown (double pitchMetres) const noexcept;

    /** The velocity meter's position and number alike: cm/s in both unit systems. */
    static double grooveVelocityShown (double metresPerSecond) noexcept { return metresPerSecond * 100.0; }

    bool imperial = false;
    PitchDisplay pitchDisplay = PitchDisplay::lines;
};
