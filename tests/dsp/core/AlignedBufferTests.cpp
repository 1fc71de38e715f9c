#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

// Sizes on both sides of the one from which blocks may be mapped on their own rather than taken
// from the heap; a block allocated again, where the heap may hand back the same dirty memory,
// is zeroed all the same.
TEST (AlignedBuffer, IsAlignedZeroFilledAndPaddedToEightElements)
{
    constexpr std::size_t mappedDoubles = CommittedBlock::mappedFrom / sizeof (double);

    for (std::size_t size : { std::size_t { 1 }, std::size_t { 7 }, std::size_t { 8 }, std::size_t { 9 }, std::size_t { 1000 }, mappedDoubles - 8, mappedDoubles + 1 })
    {
        AlignedBuffer<StereoFrame, 16> frames (size);
        AlignedBuffer<double, 64> fftData (size);

        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (frames.data()) % 16, 0u);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (fftData.data()) % 64, 0u);
        EXPECT_EQ (fftData.getCapacity() % 8, 0u);
        EXPECT_GE (fftData.getCapacity(), size);

        for (std::size_t i = 0; i < fftData.getCapacity(); ++i)
            ASSERT_EQ (fftData[i], 0.0);

        fftData[size - 1] = 3.0;
        fftData.clear();
        EXPECT_EQ (fftData[size - 1], 0.0);

        std::fill (fftData.data(), fftData.data() + fftData.getCapacity(), 3.0);
        fftData.allocate (size);

        for (std::size_t i = 0; i < fftData.getCapacity(); ++i)
            ASSERT_EQ (fftData[i], 0.0) << size;
    }

    AlignedBuffer<double> empty (0);
    EXPECT_EQ (empty.data(), nullptr);
}

// Under the address checker a large block is mapped on its own rather than taken from the
// checker's heap, between poisoned guards: a read just past either end is reported as the
// heap's redzones would report it.
TEST (AlignedBufferDeathTest, AReadPastEitherEndOfALargeBlockIsReported)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    AlignedBuffer<double> buffer (CommittedBlock::mappedFrom / sizeof (double) + 3);
    const volatile double* const data = buffer.data();
    const auto capacity = (std::ptrdiff_t) buffer.getCapacity();

    EXPECT_DEATH ((void) data[capacity], "AddressSanitizer");
    EXPECT_DEATH ((void) data[-1], "AddressSanitizer");
    EXPECT_EQ (data[capacity - 1], 0.0);
#else
    GTEST_SKIP() << "only the address checker reports the read";
#endif
}
