#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST (AlignedBuffer, IsAlignedZeroFilledAndPaddedToEightElements)
{
    for (std::size_t size : { 1u, 7u, 8u, 9u, 1000u })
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
    }

    AlignedBuffer<double> empty (0);
    EXPECT_EQ (empty.data(), nullptr);
}
