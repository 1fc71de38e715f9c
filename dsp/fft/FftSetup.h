#pragma once

#include "dsp/core/AlignedBuffer.h"

#include <complex>

struct fftw_plan_s;

/** The smallest 2^a 3^b 5^c with a >= 5 that is at least n and below the next power of two
    above n, else that power of two: 44 -> 64, 65 -> 96, 2205 -> 2304, 2400 -> 2400. Block
    sizes from it make transforms of twice their size fast, and fix the FIR latencies. */
unsigned fftSize (unsigned n);

/** Real FFT plans of one size for one channel, or two channels interleaved as stereo frames
    and transformed together.

    Plans are made and destroyed in prepare and the destructor only, under FFTW's planner lock,
    which also covers its other users in the process. Executing is lock-free and
    allocation-free; the arrays handed to forward and backward must be 64-byte aligned, like
    the ones planned with.
*/
class FftSetup
{
public:
    FftSetup() = default;
    FftSetup (int sizeToUse, int lanesToUse = 1);
    ~FftSetup();

    FftSetup (FftSetup&& other) noexcept;
    FftSetup& operator= (FftSetup&& other) noexcept;
    FftSetup (const FftSetup&) = delete;
    FftSetup& operator= (const FftSetup&) = delete;

    /** Makes the plans. False, leaving the setup invalid, unless the size is a positive even
        number whose only factors are 2, 3 and 5 and lanes is 1 or 2. */
    bool prepare (int sizeToUse, int lanesToUse = 1);

    bool isValid() const noexcept { return forwardPlan != nullptr; }
    int getSize() const noexcept { return size; }
    int getLanes() const noexcept { return lanes; }

    /** size x lanes samples (lanes interleaved) to (size / 2 + 1) x lanes bins (interleaved).
        Unnormalised; the input is left intact. */
    void forward (const double* time, std::complex<double>* spectrum) noexcept;

    /** The inverse of forward, unnormalised (scaled by size); overwrites the spectrum. */
    void backward (std::complex<double>* spectrum, double* time) noexcept;

    /** One lane, packed real order: DC, Nyquist, then re and im of bins 1 .. size/2 - 1.
        Any alignment; these run through the setup's own buffers. */
    void forwardOrdered (const double* time, double* packed) noexcept;
    void backwardOrdered (const double* packed, double* time) noexcept;

private:
    void destroyPlans() noexcept;

    fftw_plan_s* forwardPlan = nullptr;
    fftw_plan_s* backwardPlan = nullptr;
    int size = 0, lanes = 1;
    AlignedBuffer<double, 64> samples;
    AlignedBuffer<std::complex<double>, 64> bins;
};
