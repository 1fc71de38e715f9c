/*
 * Hands the fuzz input to the processor as a saved state, then checks that it still renders finite
 * audio and that its own saved state survives another restore. run wraps the input, restores it,
 * renders through processFiniteBlocks and compares two saves, returning a message on the first
 * failure. The processor lives as long as the target, so a run begins with what the previous input
 * left.
 */
#include "FuzzTarget.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <cmath>

namespace
{
constexpr int blockSize = 256;

class StateTarget : public FuzzTarget
{
public:
    StateTarget()
    {
        processor.prepareToPlay (48000.0, blockSize);
    }

    juce::String run (const std::uint8_t* data, size_t size) override
    {
        juce::MemoryOutputStream chunk;
        // The layout that JUCE's copyXmlToBinary writes: a 4-byte mark, the text's length without
        // its closing zero, the text, the zero. Three bytes of input make 4 + 4 + 3 + 1 = 12.
        chunk.write ("VC2!", 4);
        chunk.writeInt ((int) size);
        chunk.write (data, size);
        chunk.writeByte (0);

        processor.setStateInformation (chunk.getData(), (int) chunk.getDataSize());

        if (auto problem = processFiniteBlocks(); problem.isNotEmpty())
            return problem;

        // What a restore keeps, a second save and restore keeps unchanged.
        juce::MemoryBlock saved, savedAgain;
        processor.getStateInformation (saved);
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
        processor.getStateInformation (savedAgain);

        if (savedAgain != saved)
            return "the saved state changed when restored and saved again:\n" + saved.toString() + "\n" + savedAgain.toString();

        return {};
    }

private:
    juce::String processFiniteBlocks()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        // Past the latency, so that the engine's own output is among what is checked.
        const auto blocks = processor.getLatencySamples() / blockSize + 2;

        // With a latency of 1000 samples this is 1000 / 256 + 2 = 5 blocks, or 1280 samples: at
        // least one full block beyond the latency.
        for (int block = 0; block < blocks; ++block)
        {
            // Refilled each time because processBlock works in the same buffer. Counting frames
            // from the first block keeps the sine's phase running across block borders.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.5f * (float) std::sin (0.031 * (block * blockSize + i) * (channel + 1)));

            {
                // As a format wrapper calls it.
                const juce::ScopedLock lock (processor.getCallbackLock());
                processor.processBlock (buffer, midi);
            }

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        return "a sample that is not finite: block " + juce::String (block) + ", channel "
                               + juce::String (channel) + ", frame " + juce::String (i);
        }

        return {};
    }

    QvnCorvantaVmAudioProcessor processor;
};
} // namespace

std::unique_ptr<FuzzTarget> createStateTarget()
{
    return std::make_unique<StateTarget>();
}
