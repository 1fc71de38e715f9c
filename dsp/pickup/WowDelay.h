#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"
#include "dsp/core/WideVectors.h"
#include "dsp/filters/Biquad.h"

#include <emmintrin.h>

#include <vector>

/** The groove walls delayed by about 0.7 ms, with a delay that swings once per revolution (an
    eccentric disc) and walls quantised to 0.1 nm.

    The swing follows a table of eight harmonics of the rotation, one entry per 1000 samples,
    smoothed and read between samples with a Catmull-Rom cubic. Audio thread; rebuild allocates
    nothing within the room reserve() made.
*/
class WowDelay
{
public:
    WowDelay();

    /** Room for the ring at maxRate and the tables at the slowest speed at that rate. */
    void reserve (double maxRate);

    void rebuild (double newRate, double newRpm);

    /** Silent ring, the tables at their start, the smoother settled on the base delay. */
    void reset() noexcept;

    /** Each wall to a whole number of steps: down while it rises above its last value, up
        otherwise. Remembers the result. */
    StereoFrame quantise (StereoFrame walls) noexcept;

    /** Quantises and writes the walls, then reads them at the swinging delay. */
    StereoFrame processModulated (StereoFrame walls) noexcept;

    /** processModulated on each frame of a block, in place, with the state in locals. */
    void processModulated (StereoFrame* walls, int numFrames) noexcept;

    /** Writes the walls and reads them exactly getBaseDelay() frames later. */
    StereoFrame process (StereoFrame walls) noexcept;

    /** process on each frame of a block, in place. */
    void process (StereoFrame* walls, int numFrames) noexcept;

    int getBaseDelay() const noexcept { return baseDelay; }

    /** The base delay a rebuild for this rate gives: about 0.7 ms. */
    static int baseDelayFor (double rate) noexcept;
    double getRate() const noexcept { return rate; }
    double getRpm() const noexcept { return rpm; }

    /** Entries of the table in use, one per 1000 samples over one revolution. */
    int getTableLength() const noexcept { return (int) tables[(size_t) tableSelect].size(); }

    /** The delay swing (frames) of the table in use at an entry. */
    double getTableEntry (int index) const noexcept { return tables[(size_t) tableSelect][(size_t) index]; }

    static constexpr double quantisationStep = 1.0e-10; // metres

    /** The block form on 128-bit vectors even where the processor has wider ones, for comparing
        the two. */
    void useNarrowVectors() noexcept { wide = false; }

private:
    static constexpr int numTables = 3;

    /** processModulated over a block. The wide form is built for AVX2 alone and called only
        where the processor has it; its lanes do the same plain adds and multiplies. */
    template <bool wideVectors>
    void modulate (StereoFrame* walls, int numFrames) noexcept;
    __attribute__ ((flatten)) void modulateSse2 (StereoFrame* walls, int numFrames) noexcept;
    __attribute__ ((target ("avx2"), flatten)) void modulateWide (StereoFrame* walls, int numFrames) noexcept;

    /** Moves the ring to the start of the line when numFrames more would not fit after it. */
    void makeRoom (int numFrames) noexcept;

    /** The ring at a new length, keeping its newest frames; older frames are zero. */
    void setLength (uint32_t newLength);

    /** Where the four frames about a delay lie, from the ring's oldest frame on: in the ring
        when they lie in a row, else gathered into around. */
    const double* cubicTaps (const StereoFrame* oldest, double delay, double& whole, double (&around)[8]) const noexcept;

    /** The walls at a delay, read with a Catmull-Rom cubic from the ring whose oldest frame is
        given, left in the low lane. */
    __m128d readCubic (const StereoFrame* oldest, double delay) const noexcept;

    /** Two frames' reads, each from its own ring, in one 256-bit vector. */
    __attribute__ ((target ("avx2"))) void readCubicPair (const StereoFrame* oldest, const double* delays, StereoFrame* out) const noexcept;

    double rate = 0.0;
    double rpm = 100.0 / 3.0;
    // The walls pushed so far in a line, oldest first: the ring is the length frames before
    // end, so that no read wraps around the ring's end. The ring moves back to the start of
    // the line when the line is full.
    AlignedBuffer<StereoFrame> line;
    uint32_t length = 0, end = 0;
    int baseDelay = 0;
    int count = 0;
    int tableIndex = 0;
    int tableSelect = 0;
    std::vector<double> tables[numTables];
    MonoBiquad smoother;
    double lastLeft = 0.0, lastRight = 0.0;
    bool wide = processorHasWideVectors();
};
