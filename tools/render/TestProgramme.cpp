/*
 * Synthesises a fixed stereo signal of tones, a sweep, noise and silence from a constant table, so
 * a render needs no input file. The generator sizes one buffer from the section lengths, then has
 * each section written directly after the one before. Oscillators, filters and the random
 * generator start afresh in every section, so nothing carries over between sections or calls.
 */
#include "TestProgramme.h"

#include <cmath>

namespace
{
enum class SectionKind
{
    tone,
    twoTone,
    sweep,
    noise,
    silence
};

struct Section
{
    SectionKind kind;
    double seconds;
    double levelDb;
    // For noise, the two frequencies are the high-pass and low-pass corners instead.
    double frequencyHz; // the tone, the lower tone, or where the sweep starts
    double secondFrequencyHz; // the upper tone, or where the sweep ends
    double rightPhaseTurns; // the right channel's phase offset, for a stereo image
};

// Levels stay well below full scale: the lathe adds gain and its own peaks.
constexpr Section sections[] = {
    { SectionKind::silence, 1.0, 0.0, 0.0, 0.0, 0.0 },
    { SectionKind::tone, 4.0, -12.0, 1000.0, 0.0, 0.0 },
    { SectionKind::tone, 3.0, -18.0, 100.0, 0.0, 0.25 },
    { SectionKind::tone, 3.0, -18.0, 10000.0, 0.0, 0.5 },
    { SectionKind::twoTone, 4.0, -15.0, 60.0, 7000.0, 0.0 },
    { SectionKind::sweep, 10.0, -15.0, 20.0, 20000.0, 0.0 },
    { SectionKind::noise, 8.0, -18.0, 100.0, 8000.0, 0.0 },
    { SectionKind::silence, 1.0, 0.0, 0.0, 0.0, 0.0 },
};

constexpr double fadeSeconds = 0.01;
constexpr juce::int64 noiseSeed = 0x51564e;

// Returns the phase in turns, not radians; the caller multiplies by two pi. A sweep needs the
// integral of its frequency, since frequency times time would run too fast. From 20 to 20000 Hz in
// 10 s the rate is ln(1000) / 10, about 0.691, so at 5 s the frequency is about 632 Hz. The two
// frequencies must be positive and differ, because the rate is a divisor.
double phaseAt (const Section& section, double t)
{
    if (section.kind == SectionKind::sweep)
    {
        // Exponential sweep: the instantaneous frequency rises by the same ratio each second.
        const auto rate = std::log (section.secondFrequencyHz / section.frequencyHz) / section.seconds;
        return section.frequencyHz * (std::exp (rate * t) - 1.0) / rate;
    }

    return section.frequencyHz * t;
}

// The buffer must have two channels and room for numFrames from start; nothing here checks it.
void writeSection (const Section& section, double sampleRate, juce::AudioBuffer<float>& buffer, int start, int numFrames)
{
    const auto gain = juce::Decibels::decibelsToGain (section.levelDb);
    // At 48000 Hz this is 480 frames; the minimum of 1 keeps the division below valid.
    const auto fadeFrames = juce::jmax (1, (int) (fadeSeconds * sampleRate));
    auto* left = buffer.getWritePointer (0, start);
    auto* right = buffer.getWritePointer (1, start);

    juce::Random random (noiseSeed);
    juce::IIRFilter highPass[2], lowPass[2];

    for (int c = 0; c < 2; ++c)
    {
        highPass[c].setCoefficients (juce::IIRCoefficients::makeHighPass (sampleRate, section.frequencyHz));
        lowPass[c].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, section.secondFrequencyHz));
    }

    for (int i = 0; i < numFrames; ++i)
    {
        const auto t = i / sampleRate;
        // Distance to the nearer end sets the fade: 0 on the first and last frame, 0.5 at frame
        // 240 of 480, then 1. Neighbouring sections therefore meet at zero, without a click.
        const auto envelope = juce::jmin (1.0, juce::jmin (i, numFrames - 1 - i) / (double) fadeFrames);
        double l = 0.0, r = 0.0;

        switch (section.kind)
        {
            case SectionKind::tone:
            case SectionKind::sweep:
            {
                const auto phase = phaseAt (section, t);
                l = std::sin (juce::MathConstants<double>::twoPi * phase);
                // A quarter turn puts the right channel 90 degrees ahead; half a turn inverts it.
                r = std::sin (juce::MathConstants<double>::twoPi * (phase + section.rightPhaseTurns));
                break;
            }
            case SectionKind::twoTone:
                // Four parts low tone to one part high tone, as in intermodulation tests.
                l = r = 0.8 * std::sin (juce::MathConstants<double>::twoPi * section.frequencyHz * t)
                        + 0.2 * std::sin (juce::MathConstants<double>::twoPi * section.secondFrequencyHz * t);
                break;
            case SectionKind::noise:
                // Both channels draw alternately from one generator, so their noise differs yet
                // repeats exactly.
                l = lowPass[0].processSingleSampleRaw (highPass[0].processSingleSampleRaw (random.nextFloat() * 2.0f - 1.0f));
                r = lowPass[1].processSingleSampleRaw (highPass[1].processSingleSampleRaw (random.nextFloat() * 2.0f - 1.0f));
                break;
            case SectionKind::silence:
                break;
        }

        left[i] = (float) (l * gain * envelope);
        right[i] = (float) (r * gain * envelope);
    }
}
} // namespace

double TestProgramme::getLengthSeconds()
{
    double total = 0.0;

    for (const auto& section : sections)
        total += section.seconds;

    return total;
}

juce::AudioBuffer<float> TestProgramme::generate (double sampleRate)
{
    int totalFrames = 0;

    // Rounded per section, exactly as in the loop below; rounding the total instead could leave
    // the buffer a few frames short.
    for (const auto& section : sections)
        totalFrames += (int) std::round (section.seconds * sampleRate);

    juce::AudioBuffer<float> buffer (2, totalFrames);
    buffer.clear();

    int start = 0;

    for (const auto& section : sections)
    {
        const auto numFrames = (int) std::round (section.seconds * sampleRate);
        writeSection (section, sampleRate, buffer, start, numFrames);
        start += numFrames;
    }

    return buffer;
}
