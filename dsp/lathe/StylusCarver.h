#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/WideVectors.h"

#include <cstdint>

/** The cutting stylus: it carves a cone into the groove walls already written.

    Inner wall, outer wall and radius pass three delay lines of equal length. Each new sample
    widens the groove of the samples just before it, down to its own mid-point at half its
    width along the groove, so the delayed walls are those the stylus has finished with.
    Walls and radius in metres; the lines hold the frames in which the slowest speed travels
    75 micrometres along the groove at the smallest radius.
*/
class StylusCarver
{
public:
    struct Walls
    {
        double inner, outer, radius;
    };

    /** The delay, in frames, at a lathe rate. */
    static uint32_t lengthForRate (double rate) noexcept;

    /** Allocates room for the lines of this rate; prepare up to it does not allocate. */
    void reserve (double maxRate);

    /** Sizes the lines for the rate; lines of a new length start as silence at the minimum
        radius and refill with the next sample. */
    void prepare (double rate);

    /** Samples per revolution at the side's speed; speeds below 16 2/3 RPM carve as 16 2/3. */
    void setRevolutionLength (double rpm, double rate) noexcept;

    /** The next sample refills all three lines with its own values. */
    void requestRefill() noexcept { refillPending = true; }

    /** Audio thread: one frame in, the frame leaving the lines out. carve = false only delays
        (the breaker has stopped the cut). */
    Walls process (double inner, double outer, double radius, bool carve) noexcept;

    /** Audio thread: process for each frame of a block, in place: the frames leaving the lines
        replace those that went in; the frames before stopFrame carve. */
    void process (double* inner, double* outer, double* radius, int stopFrame, int count) noexcept;

    uint32_t getLength() const noexcept { return length; }

    /** Whether the cone runs four frames to a vector (AVX) rather than two (SSE2). */
    bool usesWideVectors() const noexcept { return wide; }

    /** Two frames to a vector even where the processor has wider ones, for comparing the two. */
    void useNarrowVectors() noexcept { wide = false; }

private:
    // One array per line, each a window that runs on through its room: the line's frames lie
    // in [end - length, end), new frames go in after them, and when the room runs out the
    // line moves back to the front. So the frames a cone reaches are never split by a wrap,
    // and the cone runs over them in aligned vectors of several frames.
    AlignedBuffer<double, 32> innerLine, outerLine, radiusLine;
    uint32_t length = 0, end = 0;
    double samplesPerRevolution = 0.0;
    bool refillPending = true;
    bool wide = processorHasWideVectors();
};
