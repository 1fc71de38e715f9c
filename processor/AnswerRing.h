#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Answers of one fixed form (an array of a set number of values) for the editor's channel,
    made ahead so that answering allocates nothing: the audio thread answers too.

    The channel keeps the current answer of a slot and the one it replaced; the editor reads
    a slot's value until it asks for the slot again. An answer is therefore written again only
    after ringSize - 1 newer answers of its ring: long after the editor has let go of it.
    The ring holds a reference to every answer, so the audio thread never frees one either.
    Fill and hand out under the processor's callback lock.
*/
class AnswerRing
{
public:
    static constexpr int ringSize = 4;

    /** Message thread: makes every answer an array of count elements. */
    void prepare (int count)
    {
        for (auto& answer : answers)
        {
            juce::Array<juce::var> values;
            values.resize (count);
            answer = juce::var (std::move (values));
        }
    }

    /** The elements of the next answer, to be filled, then handed out by current(). */
    juce::Array<juce::var>& next() noexcept
    {
        position = (position + 1) % ringSize;
        return *answers[(size_t) position].getArray();
    }

    /** Copying the answer only counts a reference. */
    const juce::var& current() const noexcept { return answers[(size_t) position]; }

private:
    std::array<juce::var, ringSize> answers;
    int position = 0;
};
