#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/Quality.h"
#include "dsp/filters/Biquad.h"
#include "dsp/pickup/Tonearm.h"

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

    explicit WallTracer (Wall wall);

    /** Makes prepare allocation-free up to this (doubled) rate. */
    void reserve (double maxRate);

    /** Sizes the window for the widest contact at the innermost radius and slowest speed. */
    void prepare (double newRate);
    void reset() noexcept;

    void setRpm (double newRpm) noexcept;

    /** Tip radii (m): the minor and major radius of an elliptical tip, or a spherical one. */
    void setStylusRadii (double minor, double major, bool spherical) noexcept;

    void setAccelerationLimit (double metresPerSecondSquared) noexcept { accelerationLimit = metresPerSecondSquared; }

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
    struct TipPoint
    {
        double position, height;
    };

    void reallocate (int capacity);
    void resizeRing (int newLength);
    void updateGeometry (double radius) noexcept;
    double wallAt (int slot) const noexcept { return ring[(size_t) (writeIndex + slot)]; }

    /** The stylus position for the low-passed contact position: the contact itself, or the
        free path while the stylus flies. */
    double followWithFlight (double position) noexcept;

    double scanRadius = 1.8e-5, verticalRadius = 1.8e-5, contactHalfWidth = 1.2727922061357856e-05;
    double rate = 88200.0, rpm = 100.0 / 3.0, samplesPerRevolution = 88200.0 * 1.8;
    bool autoTracking = true;
    Quality quality = Quality::precise;

    // The wall ring is stored twice over, so every window reads contiguous slots from the
    // write index on.
    AlignedBuffer<double> ring;
    int ringLength = 0, writeIndex = 0;
    AlignedBuffer<TipPoint> tip;
    int window = 0; // the tip spans the slots centre - window .. centre + window

    double lastRadius = 0.0;
    Tonearm arm { 0.22, 0.01, 20.0 };
    bool geometryDirty = false;
    double cosError = 1.0, sinError = 0.0, errorDegrees = 0.0;
    Wall wallSide;
    double accelerationLimit = 1000.0;

    double previous = 0.0, secondPrevious = 0.0;
    double flightPosition = 0.0, flightVelocity = 0.0;
    bool inContact = true;
    MonoBiquad lowPass;
};
