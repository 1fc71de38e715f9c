#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The render tool's built-in stereo programme: tones, a sweep and a band-limited noise
    passage, the same samples on every run.
*/
class TestProgramme
{
public:
    /** Total length of the programme in seconds. */
    static double getLengthSeconds();

    /** Writes the programme at the given rate into a new stereo buffer. */
    static juce::AudioBuffer<float> generate (double sampleRate);
};
