/*
 * Chooses fast transform lengths and wraps a pair of FFTW plans, real to complex and back. prepare
 * builds both plans or neither, so testing the forward one is enough for isValid. Making and
 * destroying plans goes through one process-wide lock, while executing takes none. forward and
 * backward work on the caller's arrays; the ordered variants go through the setup's own buffers,
 * so one setup must not run them on two threads at once.
 */
#include "dsp/fft/FftSetup.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <utility>

namespace
{
std::mutex& plannerLock()
{
    // Our lock covers only this copy of the code; another plug-in, or this code built into a
    // second binary, plans on the same FFTW library. FFTW's own hooks serialise them all.
    [[maybe_unused]] static const bool plannerHooked = (fftw_make_planner_thread_safe(), true);
    static std::mutex lock;
    return lock;
}

// Needs n other than 0: 0 % 2 is 0 and stays so, and the loop would not end.
bool factorsInto235 (int n) noexcept
{
    for (int radix : { 2, 3, 5 })
        while (n % radix == 0)
            n /= radix;

    return n == 1;
}

fftw_complex* asFftw (std::complex<double>* bins) noexcept { return reinterpret_cast<fftw_complex*> (bins); }
} // namespace

unsigned fftSize (unsigned n)
{
    unsigned digits = 0;
    // Counts the bits of n, so power ends up above n. The limit of 32 comes first because shifting
    // a 32-bit value by its full width is undefined.
    while (digits < 32 && (n >> digits) != 0)
        ++digits;

    const uint64_t power = uint64_t (1) << digits;
    uint64_t best = power;

    // Tries each 3^b 5^c below power, doubling 32 times it until it reaches n. For 65, power is
    // 128: 32 grows to 128, 96 already fits and 160 is too large, so 96 wins. Below 32 no
    // candidate beats power, so 16 gives 32.
    for (uint64_t threes = 1; threes < power; threes *= 3)
        for (uint64_t fives = threes; fives < power; fives *= 5)
        {
            uint64_t candidate = 32 * fives;
            while (candidate < n)
                candidate *= 2;

            if (candidate < best)
                best = candidate;
        }

    // From 2^31 on, power is 2^32, which the cast would turn into 0.
    return (unsigned) std::min<uint64_t> (best, UINT32_MAX);
}

FftSetup::FftSetup (int sizeToUse, int lanesToUse)
{
    prepare (sizeToUse, lanesToUse);
}

FftSetup::~FftSetup()
{
    destroyPlans();
}

FftSetup::FftSetup (FftSetup&& other) noexcept
{
    *this = std::move (other);
}

FftSetup& FftSetup::operator= (FftSetup&& other) noexcept
{
    if (this != &other)
    {
        destroyPlans();
        // Taking the plans out of the other object keeps its destructor from destroying them a
        // second time.
        forwardPlan = std::exchange (other.forwardPlan, nullptr);
        backwardPlan = std::exchange (other.backwardPlan, nullptr);
        size = std::exchange (other.size, 0);
        lanes = std::exchange (other.lanes, 1);
        samples = std::move (other.samples);
        bins = std::move (other.bins);
    }

    return *this;
}

void FftSetup::destroyPlans() noexcept
{
    if (forwardPlan == nullptr && backwardPlan == nullptr)
        return;

    // The mutex is not recursive, so no caller may already hold it.
    const std::lock_guard<std::mutex> guard (plannerLock());

    if (forwardPlan != nullptr)
        fftw_destroy_plan (forwardPlan);

    if (backwardPlan != nullptr)
        fftw_destroy_plan (backwardPlan);

    forwardPlan = backwardPlan = nullptr;
}

bool FftSetup::prepare (int sizeToUse, int lanesToUse)
{
    // Runs before prepare takes the planner lock itself, and leaves the setup invalid if the size
    // is then refused.
    destroyPlans();
    size = 0;

    // The test for sizes below 2 must precede factorsInto235, which never returns for 0.
    if (sizeToUse < 2 || sizeToUse % 2 != 0 || ! factorsInto235 (sizeToUse) || lanesToUse < 1 || lanesToUse > 2)
        return false;

    size = sizeToUse;
    lanes = lanesToUse;
    samples.allocate ((std::size_t) (size * lanes));
    bins.allocate ((std::size_t) ((size / 2 + 1) * lanes));

    const std::lock_guard<std::mutex> guard (plannerLock());
    int n = size;

    // Lanes interleaved: stride = lanes between samples of one lane, the next lane one further.
    forwardPlan = fftw_plan_many_dft_r2c (1, &n, lanes, samples.data(), nullptr, lanes, 1, asFftw (bins.data()), nullptr, lanes, 1, FFTW_ESTIMATE | FFTW_PRESERVE_INPUT);
    backwardPlan = fftw_plan_many_dft_c2r (1, &n, lanes, asFftw (bins.data()), nullptr, lanes, 1, samples.data(), nullptr, lanes, 1, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);

    if (forwardPlan == nullptr || backwardPlan == nullptr)
    {
        // Destroys the plans directly, because destroyPlans would wait for the lock already held
        // here.
        if (forwardPlan != nullptr)
            fftw_destroy_plan (forwardPlan);

        if (backwardPlan != nullptr)
            fftw_destroy_plan (backwardPlan);

        forwardPlan = backwardPlan = nullptr;
        size = 0;
        return false;
    }

    return true;
}

void FftSetup::forward (const double* time, std::complex<double>* spectrum) noexcept
{
    if (isValid())
        fftw_execute_dft_r2c (forwardPlan, const_cast<double*> (time), asFftw (spectrum));
}

void FftSetup::backward (std::complex<double>* spectrum, double* time) noexcept
{
    if (isValid())
        fftw_execute_dft_c2r (backwardPlan, asFftw (spectrum), time);
}

void FftSetup::forwardOrdered (const double* time, double* packed) noexcept
{
    if (! isValid() || lanes != 1)
        return;

    // The whole input is copied before packed is written, so both may be the same array.
    std::copy (time, time + size, samples.data());
    forward (samples.data(), bins.data());

    const int half = size / 2;
    // For real input the DC and Nyquist bins have no imaginary part, so size values hold
    // everything. With size 8, slots 0 and 1 take bins 0 and 4, and slots 2 to 7 take bins 1 to 3.
    packed[0] = bins[0].real();
    packed[1] = bins[(std::size_t) half].real();

    for (int k = 1; k < half; ++k)
    {
        packed[2 * k] = bins[(std::size_t) k].real();
        packed[2 * k + 1] = bins[(std::size_t) k].imag();
    }
}

void FftSetup::backwardOrdered (const double* packed, double* time) noexcept
{
    if (! isValid() || lanes != 1)
        return;

    const int half = size / 2;
    bins[0] = packed[0];
    bins[(std::size_t) half] = packed[1];

    for (int k = 1; k < half; ++k)
        bins[(std::size_t) k] = { packed[2 * k], packed[2 * k + 1] };

    // Unnormalised as well: forwardOrdered followed by this returns the signal times size.
    backward (bins.data(), samples.data());
    std::copy (samples.data(), samples.data() + size, time);
}
