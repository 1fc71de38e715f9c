/*
 * Blends two blocks with a weight that moves on per frame and carries over between calls, so a
 * fade can span many blocks. Both process overloads share mix, which takes its direction from the
 * flag.
 */
#include "dsp/core/Crossfade.h"

#include "dsp/core/MonoBlock.h"
#include "dsp/core/StereoBlock.h"

#include <algorithm>

Crossfade::Crossfade (uint32_t lengthFrames, uint32_t startPosition, bool startBypassed) noexcept
    : length (lengthFrames)
    , position (std::min (startPosition, lengthFrames))
    , bypassed (startBypassed)
{
}

// Written out because std::atomic cannot be copied; the flag goes over as a plain load.
Crossfade::Crossfade (const Crossfade& other) noexcept
    : length (other.length)
    , position (other.position)
    , bypassed (other.isBypassed())
{
}

Crossfade& Crossfade::operator= (const Crossfade& other) noexcept
{
    length = other.length;
    position = other.position;
    setBypassed (other.isBypassed());
    return *this;
}

void Crossfade::setLength (uint32_t lengthFrames) noexcept
{
    length = lengthFrames;
    // Beyond the length the weight would exceed 1 and the rest test in mix would miss; 70 cut to
    // length 40 becomes 40.
    position = std::min (position, length);
}

void Crossfade::setPosition (uint32_t newPosition) noexcept
{
    position = std::min (newPosition, length);
}

void Crossfade::jumpToTarget() noexcept
{
    position = isBypassed() ? 0 : length;
}

void Crossfade::process (const StereoBlock& alternative, StereoBlock& main) noexcept
{
    mix (alternative, main);
}

void Crossfade::process (const MonoBlock& alternative, MonoBlock& main) noexcept
{
    mix (alternative, main);
}

template <typename Block>
void Crossfade::mix (const Block& alternative, Block& main) noexcept
{
    const int n = std::clamp (alternative.count, 0, Block::maxFrames);
    // Read once, so a change from another thread waits for the next block.
    const bool towardsBypass = isBypassed();

    if (towardsBypass && position == 0)
    {
        main.count = n;
        std::copy (alternative.data(), alternative.data() + n, main.data());
        return;
    }

    // With length 0 the position is 0 too, so one of the two rest tests returns before the
    // division.
    if ((! towardsBypass && position == length) || n == 0)
        return;

    auto* out = main.data();
    const auto* other = alternative.data();

    for (int i = 0; i < n; ++i)
    {
        // Weighted before stepping: length 4 from position 4 towards bypass gives 1, 0.75, 0.5,
        // 0.25, 0.
        const double x = (double) position / (double) length;
        out[i] = out[i] * x + other[i] * (1.0 - x);

        if (towardsBypass)
        {
            if (position > 0)
                --position;
        }
        else if (position < length)
        {
            ++position;
        }
    }
}
