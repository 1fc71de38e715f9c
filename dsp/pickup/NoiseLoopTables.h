#pragma once

#include "dsp/lathe/PickupType.h"

#include <cstdint>

/** A recorded surface-noise loop: values in 16-bit scale, 2000 per second at 33 1/3 RPM. */
struct NoiseLoopTable
{
    const int16_t* values;
    int count;
};

/** The loop of a pickup for one wall (0 left, 1 right); empty for the lathe's own types. */
NoiseLoopTable noiseLoopTable (PickupType type, int channel) noexcept;
