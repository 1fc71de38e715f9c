#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/Quality.h"
#include "dsp/core/StereoFrame.h"
#include "dsp/filters/Biquad.h"
#include "dsp/pickup/Tonearm.h"

#include <array>

/** One playback stylus riding one groove wall.

    The tip is an ellipse laid over a short window of the wall, skewed by the tonearm's tracking
    error; the stylus rests where the tip first touches the wall. When the wall falls away faster
    than the stylus can accelerate, it flies on a parabola until the wall meets it again.
    Runs at twice the lathe rate. Audio thread, apart from prepare and the setters.
*/
class WallTracer
{
public:
    enum class Wall
    {
        left, // the inner wall: the tip rests on it from above
        right
    };

    /** How the contact is searched: on the widest vectors the processor has, on SSE2 alone, or
        one point at a time. All three find the same contact; the choice is for comparing them. */
    enum class Search
    {
        widest,
        sse2,
        plain
    };

    explicit WallTracer (Wall wall, Search search = Search::widest);

    /** Makes prepare allocation-free up to this (doubled) rate. */
    void reserve (double maxRate);

    /** Sizes the window for the widest contact at the innermost radius and slowest speed. */
    void prepare (double newRate);
    void reset() noexcept;

    void setRpm (double newRpm) noexcept;

    /** Tip radii (m): the minor and major radius of an elliptical tip, or a spherical one. */
    void setStylusRadii (double minor, double major, bool spherical) noexcept;

    void setAccelerationLimit (double metresPerSecondSquared) noexcept;

    /** Arm length and overhang in metres, the headshell offset angle in degrees. */
    void setArmGeometry (double armLengthMetres, double overhangMetres, double offsetDegrees) noexcept;

    /** Automatic follows the arm geometry; otherwise the error is the manual angle (degrees),
        clamped to -6..6. */
    void setTrackingAngle (bool automatic, double manualDegrees) noexcept;
    bool isTrackingAutomatic() const noexcept { return autoTracking; }

    /** Stored for the engine's quality; the tracing does not depend on it. */
    void setQuality (Quality newQuality) noexcept { quality = newQuality; }
    Quality getQuality() const noexcept { return quality; }

    /** One sample: writes the wall value (m) and returns the stylus position. */
    double trace (double wall, double radius) noexcept;

    /** A left and a right wall's tracers over count samples side by side, the walls (left,
        right) in metres, each sample at its radius: the positions (left, right) that count
        single samples of each give, to the bit. */
    static void traceWalls (WallTracer& left, WallTracer& right, const StereoFrame* walls, const double* radii, StereoFrame* positions, int count) noexcept;

    /** As traceWalls, with each pair of positions written as (mid, side): half their sum and
        half their difference. */
    static void traceWallsMidSide (WallTracer& left, WallTracer& right, const StereoFrame* walls, const double* radii, StereoFrame* midSide, int count) noexcept;

    /** Writes the wall value without tracing. */
    void write (double wall) noexcept;

    /** The window a prepare for this rate gives: the samples that the widest contact spans at
        the innermost radius and the slowest speed, either side of the centre. */
    static int ringLengthFor (double rate) noexcept;

    /** The window of wall samples, odd. */
    int getRingLength() const noexcept { return ringLength; }
    double getTrackingErrorDegrees() const noexcept { return errorDegrees; }
    double getScanRadius() const noexcept { return scanRadius; }
    double getVerticalRadius() const noexcept { return verticalRadius; }
    double getContactHalfWidth() const noexcept { return contactHalfWidth; }
    double getAccelerationLimit() const noexcept { return accelerationLimit; }

    static constexpr double innermostRadius = Tonearm::innermostRadius;

private:
    void reallocate (int capacity);
    void resizeRing (int newLength);
    void updateGeometry (double radius) noexcept;
    void updateFlightSteps() noexcept;
    double wallAt (int slot) const noexcept { return ring[(size_t) (writeIndex + slot)]; }

    /** The stylus between two samples: the path it flies when it leaves the wall. Its last two
        positions on the wall are the low pass's last two outputs. */
    struct Flight
    {
        double position = 0.0, velocity = 0.0;
        bool inContact = true;
    };

    /** The stylus position for the low-passed contact position, given the two before it: the
        contact itself, or the free path while the stylus flies. */
    double followWithFlight (double position, double previous, double secondPrevious) noexcept;

    /** The tip's resting height over the contact slot, between samples where the neighbours
        say so. */
    inline double restingHeight (int best) const noexcept;

    /** trace after the sample has been written, at a radius no smaller than the innermost. */
    double traceWritten (double radius) noexcept;

    /** The stylus position for a resting height: low-passed, then followed in flight. */
    double followContact (double t) noexcept;

    /** Sets the window and what follows from it for the search. */
    void setWindow (int newWindow) noexcept;

    const double* windowStart() const noexcept { return ring.data() + writeIndex + windowOffset; }

    /** The contact heights of the window's slots; the slot before the first is readable too. */
    double* contactSlots() noexcept { return contact.data() + contactGuard; }
    const double* contactSlots() const noexcept { return contact.data() + contactGuard; }
    static constexpr int contactGuard = 4;

    /** Fills contact with the tip's height over each of the n wall slots of the window and
        returns the first slot where the tip touches. */
    using ContactSearch = int (*) (const double* wall, const double* position, const double* height, double* contact, int n) noexcept;
    struct Pair;

    static void tracePair (WallTracer& left, WallTracer& right, const StereoFrame* walls, const double* radii, StereoFrame* out, int count, bool midSide) noexcept;

    /** Each (left, right) into (mid, side), in place. */
    static void toMidSide (StereoFrame* frames, int count) noexcept;

    double scanRadius = 1.8e-5, verticalRadius = 1.8e-5, contactHalfWidth = 1.2727922061357856e-05;
    double rate = 88200.0, rpm = 100.0 / 3.0, samplesPerRevolution = 88200.0 * 1.8;
    bool autoTracking = true;
    Quality quality = Quality::precise;

    // The wall ring is stored twice over, so every window reads contiguous slots from the
    // write index on. The tip's offsets and the contact heights run from the window's first
    // slot; slots past the window's end pad them to whole vectors.
    AlignedBuffer<double, 32> ring, tipPosition, tipHeight, contact;

    // For windows of up to acrossSlots slots, each slot's tip offset and height four times over,
    // so that four samples are searched at once, one to a lane.
    static constexpr int acrossSlots = 24;
    alignas (32) std::array<double, 8 * acrossSlots> tipWide {};
    int ringLength = 0, writeIndex = 0;
    int window = 0; // the tip spans the slots centre - window .. centre + window
    int slots = 1, vectors = 1; // 2 window + 1, and in whole AVX vectors
    int windowOffset = 0; // centre - window
    int interiorLimit = 0; // 2 window - 1 where the contact's neighbours refine it, else 0
    Search search;
    ContactSearch searchContact;

    double lastRadius = 0.0;
    Tonearm arm { 0.22, 0.01, 20.0 };
    bool geometryDirty = false;
    double cosError = 1.0, sinError = 0.0, errorDegrees = 0.0;
    Wall wallSide;
    double accelerationLimit = 1000.0;
    double flightStep = 0.0, flightStepTerm = 0.0; // per sample: velocity, and position / 2 rate

    Flight flight;
    MonoBiquad lowPass;
};
