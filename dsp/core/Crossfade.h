#pragma once

#include <atomic>
#include <cstdint>

struct MonoBlock;
struct StereoBlock;

/** A linear switch between a main signal and an alternative, one step per frame.

    The weight of the main signal is position / length. While bypassed the position walks down
    to 0 (the alternative), otherwise up to the length (the main signal). The bypassed flag is
    the only member another thread may write; everything else belongs to the audio thread.
*/
class Crossfade
{
public:
    Crossfade() = default;
    Crossfade (uint32_t lengthFrames, uint32_t startPosition, bool startBypassed) noexcept;

    Crossfade (const Crossfade& other) noexcept;
    Crossfade& operator= (const Crossfade& other) noexcept;

    /** Keeps the position within the new length. */
    void setLength (uint32_t lengthFrames) noexcept;
    uint32_t getLength() const noexcept { return length; }

    void setPosition (uint32_t newPosition) noexcept;
    uint32_t getPosition() const noexcept { return position; }

    /** Any thread. */
    void setBypassed (bool shouldBeBypassed) noexcept { bypassed.store (shouldBeBypassed, std::memory_order_relaxed); }
    bool isBypassed() const noexcept { return bypassed.load (std::memory_order_relaxed); }

    bool restsOnBypass() const noexcept { return isBypassed() && position == 0; }
    bool restsOnMain() const noexcept { return ! isBypassed() && position == length; }

    /** Position 0 if bypassed, else the length. */
    void jumpToTarget() noexcept;

    /** Mixes the alternative into the main block, which holds the result. At rest on bypass the
        main block becomes a copy of the alternative (count included); at rest on the main signal,
        or with an empty alternative, the main block is left bit-exact. */
    void process (const StereoBlock& alternative, StereoBlock& main) noexcept;
    void process (const MonoBlock& alternative, MonoBlock& main) noexcept;

private:
    template <typename Block>
    void mix (const Block& alternative, Block& main) noexcept;

    uint32_t length = 0;
    uint32_t position = 0;
    std::atomic<bool> bypassed { false };
};
