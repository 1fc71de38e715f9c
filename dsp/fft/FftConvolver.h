#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"
#include "dsp/fft/FftSetup.h"

#include <complex>

/** Block convolution through the FFT (overlap-add), on doubles or stereo frames; both channels
    of a frame share the kernel and its spectrum.

    Each channel is held apart and transformed on its own with the one-channel plan: FFTW
    vectorises a single real transform far better than two interleaved ones, and each channel
    of a stereo frame comes out exactly as the mono runner gives it.

    The latency is fixed by the block size N, kernel or not: N samples of block delay plus the
    kernel's own centre, so N + N/2 for centred kernels of N taps and in pass-through. Kernels
    can therefore be set, replaced or removed without moving the signal in time; a new kernel
    takes effect at the next block boundary. init allocates; setKernel, process and reset do not.
*/
template <typename Sample>
class FftConvolver
{
public:
    static constexpr int lanes = (int) (sizeof (Sample) / sizeof (double));

    /** Sizes every buffer for blocks of N (at least 1), clears them and starts in pass-through.
        Shorter kernels, and the pass-through, sit in the middle of the block when centred. */
    void init (int blockSizeToUse, bool centredKernels);

    /** Count 0 (or no taps) turns pass-through on. Otherwise the first min (count, N) taps times
        the gain, placed at (N - c) / 2 when centred, else at 0. Not while process runs. */
    void setKernel (const double* taps, int count, double gain) noexcept;

    /** In place. Audio thread. */
    void process (Sample* data, int count) noexcept;

    template <typename Block>
    void process (Block& block) noexcept
    {
        process (block.data(), block.count);
    }

    /** The next block starts from silence; the kernel stays. */
    void reset() noexcept;

    int getBlockSize() const noexcept { return blockSize; }
    bool isPassThrough() const noexcept { return passThrough; }

private:
    void transformBlock() noexcept;

    int blockSize = 0;
    bool centred = true;
    bool passThrough = true;
    int position = 0;
    int newest = 0; // index of the output buffer computed last

    AlignedBuffer<double, 64> input[(std::size_t) lanes], outputs[2][(std::size_t) lanes], kernel;
    AlignedBuffer<std::complex<double>, 64> kernelSpectrum, inputSpectrum, product;
    FftSetup setup; // one channel
};

using MonoFftConvolver = FftConvolver<double>;

/** Two channels with one transform over both. */
using StereoFftConvolver = FftConvolver<StereoFrame>;
