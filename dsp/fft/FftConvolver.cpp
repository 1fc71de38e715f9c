/*
 * Filters or delays a stream by overlap-add. process stores N input samples per lane while it
 * plays earlier results, and at each full block transformBlock turns them into 2N output samples.
 * Two output buffers alternate through newest, so a played sample is the head of the newest result
 * plus the tail of the older one. init has to come first; setKernel only changes what the next
 * transformBlock reads.
 */
#include "dsp/fft/FftConvolver.h"

#include "dsp/core/StereoFrame.h"

#include <algorithm>

template <typename Sample>
void FftConvolver<Sample>::init (int blockSizeToUse, bool centredKernels)
{
    blockSize = std::max (blockSizeToUse, 1);
    centred = centredKernels;

    const auto samples = (std::size_t) (2 * blockSize);
    const auto bins = (std::size_t) (blockSize + 1);

    for (int lane = 0; lane < lanes; ++lane)
    {
        // Only the first N samples are written later. The silent second half leaves room for the
        // 2N - 1 samples of a linear convolution, which would otherwise wrap round onto the start.
        input[lane].allocate (samples);
        outputs[0][lane].allocate (samples);
        outputs[1][lane].allocate (samples);
    }

    kernel.allocate (samples);
    kernelSpectrum.allocate (bins);
    inputSpectrum.allocate (bins);
    product.allocate (bins);
    setup.prepare (2 * blockSize, 1);

    position = 0;
    newest = 1;
    passThrough = true;
}

template <typename Sample>
void FftConvolver<Sample>::setKernel (const double* taps, int count, double gain) noexcept
{
    // A block size the setup rejects, such as 7 (length 14), stays in pass-through too.
    if (taps == nullptr || count <= 0 || blockSize == 0 || ! setup.isValid())
    {
        passThrough = true;
        return;
    }

    const int used = std::min (count, blockSize);
    // With N = 8 and 4 centred taps the offset is 2, so they fill slots 2 to 5.
    const int offset = centred ? (blockSize - used) / 2 : 0;

    // The transforms are unnormalised: the 1 / 2N of the round trip goes into the kernel.
    const double scale = gain / (2.0 * blockSize);

    kernel.clear();
    for (int k = 0; k < used; ++k)
        kernel[(std::size_t) (offset + k)] = taps[k] * scale;

    setup.forward (kernel.data(), kernelSpectrum.data());
    passThrough = false;
}

template <typename Sample>
void FftConvolver<Sample>::process (Sample* data, int count) noexcept
{
    if (blockSize == 0)
        return;

    auto* samples = reinterpret_cast<double*> (data);
    const int n = blockSize;

    // A run of frames up to the end of the block, one channel at a time.
    for (int done = 0; done < count;)
    {
        const int run = std::min (count - done, n - position);

        for (int lane = 0; lane < lanes; ++lane)
        {
            double* frames = samples + done * lanes + lane;
            double* in = input[lane].data() + position;
            const double* recent = outputs[newest][lane].data() + position;
            const double* older = outputs[1 - newest][lane].data() + position + n;

            for (int i = 0; i < run; ++i)
            {
                // The input is saved before its slot is overwritten, as data is both source and
                // destination.
                in[i] = frames[i * lanes];
                frames[i * lanes] = recent[i] + older[i];
            }
        }

        done += run;
        position += run;

        if (position == n)
        {
            transformBlock();
            position = 0;
        }
    }
}

template <typename Sample>
void FftConvolver<Sample>::transformBlock() noexcept
{
    // The older result's tail has been played out: its buffer takes the new block's result.
    const int target = 1 - newest;
    const int n = blockSize;

    for (int lane = 0; lane < lanes; ++lane)
    {
        double* out = outputs[target][lane].data();

        if (passThrough)
        {
            const int delay = centred ? n / 2 : 0;
            // The old result fills all 2N samples and the copy replaces only N, so the rest must
            // be silenced.
            outputs[target][lane].clear();
            std::copy (input[lane].data(), input[lane].data() + n, out + delay);
            continue;
        }

        setup.forward (input[lane].data(), inputSpectrum.data());

        const auto* x = reinterpret_cast<const double*> (inputSpectrum.data());
        const auto* h = reinterpret_cast<const double*> (kernelSpectrum.data());
        auto* y = reinterpret_cast<double*> (product.data());

        for (int b = 0; b <= n; ++b)
        {
            const double xr = x[2 * b], xi = x[2 * b + 1], hr = h[2 * b], hi = h[2 * b + 1];
            y[2 * b] = xr * hr - xi * hi;
            y[2 * b + 1] = xr * hi + xi * hr;
        }

        // backward overwrites its spectrum, so the product has its own buffer and kernelSpectrum
        // survives for the next lane and block.
        setup.backward (product.data(), out);
    }

    newest = target;
}

template <typename Sample>
void FftConvolver<Sample>::reset() noexcept
{
    for (int lane = 0; lane < lanes; ++lane)
    {
        input[lane].clear();
        outputs[0][lane].clear();
        outputs[1][lane].clear();
    }

    // newest can keep its value, since both output buffers are now silent.
    position = 0;
}

template class FftConvolver<double>;
template class FftConvolver<StereoFrame>;
