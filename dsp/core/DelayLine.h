#pragma once

#include "dsp/core/AlignedBuffer.h"
#include "dsp/core/StereoFrame.h"
#include "dsp/core/WideVectors.h"

#include <algorithm>
#include <cstdint>

/** A ring that delays a stream of samples (doubles or stereo frames) by a whole number of them.

    Each sample comes out exactly getLength() samples after it went in; length 0 passes samples
    through. Resizing keeps the newest samples, so a delay that changes while audio runs stays
    continuous as far as it can. setLength allocates only when the new length exceeds the
    capacity (see reserve), so call it outside the audio path unless capacity was reserved.

    clear and refill write the ring's new content into each slot only as the stream reaches it,
    so that emptying or rebuilding a long ring on the audio thread costs no more than the
    samples that pass through it afterwards. A resize within the capacity does the same with
    the slots it adds, and moves at most the kept samples that lie on the far side of the write
    position: a change of delay on the audio thread costs no pass over the whole ring.
*/
template <typename Sample>
class DelayLine
{
public:
    /** New length = frames + ceil (seconds x rate). The newest min (old, new) samples are kept,
        the newest landing just before write position 0; older new slots get the fill value. */
    void setLength (double seconds, double rate, uint32_t frames, Sample fill = {});
    void setLength (uint32_t frames, Sample fill = {}) { setLength (0.0, 0.0, frames, fill); }

    /** Makes later setLength calls up to this length allocation-free. */
    void reserve (uint32_t frames);

    /** Every slot becomes the fill value, write position 0. */
    void clear (Sample fill = {}) noexcept;

    /** What a refilled ring holds, oldest first: fill writes samples [first, first + count). */
    struct Source
    {
        virtual void fill (uint32_t first, Sample* samples, uint32_t count) const noexcept = 0;

    protected:
        ~Source() = default;
    };

    /** Replaces the whole content with the source's samples, write position 0, as pushing
        getLength() of them would. The source is read as the stream reaches its samples, until
        the ring is cleared or refilled, or a resize drops them: it must hold still and live
        that long. */
    void refill (const Source& source) noexcept;

    /** In place: each sample is exchanged with the oldest one in the ring. */
    void process (Sample* data, int count) noexcept;

    /** One sample in, the oldest out; with length 0 the sample itself. */
    Sample push (Sample x) noexcept
    {
        if (length == 0)
            return x;

        if (writePosition >= filledTo)
            fillUpTo (writePosition + 1);

        auto& slot = ring[writePosition];
        const Sample leaving = slot;
        slot = x;

        if (++writePosition == length)
            writePosition = 0;

        return leaving;
    }

    /** As count pushes (count at most the length, the length above 0) whose samples depend
        on those leaving: next (i, leaving) returns the sample that takes the slot of the one
        leaving at the i-th push. A run at a time up to the ring's end, without a wrap test per
        sample. */
    template <typename Next>
    void exchange (int count, Next&& next) noexcept
    {
        auto position = writePosition;
        fillUpTo (position + (uint32_t) count);

        for (int done = 0; done < count;)
        {
            const auto run = (int) std::min ((uint32_t) (count - done), length - position);
            Sample* const slots = ring.data() + position;

            for (int i = 0; i < run; ++i)
                slots[i] = next (done + i, slots[i]);

            done += run;
            position += (uint32_t) run;

            if (position == length)
                position = 0;
        }

        writePosition = position;
    }

    /** The sample that the next push returns; the length must be above 0. */
    const Sample& oldest() noexcept
    {
        fillUpTo (writePosition + 1);
        return ring[writePosition];
    }

    /** The sample `offset` slots after the write position, modulo the length: offset 0 is the
        oldest, getLength() - 1 the newest. The length must be above 0. */
    const Sample& fromOldest (uint32_t offset) noexcept
    {
        fillUpTo (length);
        return ring[(writePosition + offset) % length];
    }

    /** Slot i of the ring, i below the length: slot getWritePosition() holds the oldest sample.
        For readers that step through neighbouring slots without a modulo each. */
    const Sample& atSlot (uint32_t slot) noexcept
    {
        fillUpTo (length);
        return ring[slot];
    }

    uint32_t getLength() const noexcept { return length; }
    uint32_t getWritePosition() const noexcept { return writePosition; }

    /** process on 128-bit vectors even where the processor has wider ones, for comparing the
        two. */
    void useNarrowVectors() noexcept { wide = false; }

private:
    /** Writes the pending content into the slots before end that the stream has not reached
        yet: it reaches them in order from the write position. */
    void fillUpTo (uint32_t end) noexcept
    {
        if (end > filledTo && filledTo < length)
            fillPending (end);
    }

    void fillPending (uint32_t end) noexcept;
    void setPending (uint32_t begin, uint32_t end, Sample fill, const Source* source, uint32_t offset) noexcept;
    void growInPlace (uint32_t newLength, Sample fill) noexcept;
    void shrinkInPlace (uint32_t newLength) noexcept;

    AlignedBuffer<Sample> ring;
    uint32_t length = 0;
    uint32_t writePosition = 0;
    bool wide = processorHasWideVectors();

    // While filledTo is below the length, slots [filledTo, pendingEnd) hold pending content:
    // slot i the source's sample i + sourceOffset, or the fill value when there is no source.
    // The write position lies at or before filledTo, and the slots between the two hold
    // pending content already written.
    uint32_t filledTo = 0;
    uint32_t pendingEnd = 0;
    uint32_t sourceOffset = 0;
    Sample pendingFill {};
    const Source* pendingSource = nullptr;
};

/** Delays single doubles: one channel, or a per-frame control value such as a gain. */
using MonoDelayLine = DelayLine<double>;

/** Delays stereo frames; keeps parallel paths of the engine in step. */
using StereoDelayLine = DelayLine<StereoFrame>;
