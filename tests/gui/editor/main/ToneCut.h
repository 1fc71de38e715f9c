#pragma once

#include "processor/GuiDataId.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

/** Blocks of a steady tone through a prepared processor, each under the callback lock as a
    wrapper processes it, then the side models refreshed: the disc model as the processor
    hands it to an editor, for a scripted peer to pass on.
*/
inline juce::var cutToneForModel (QvnCorvantaVmAudioProcessor& processor, int numBlocks = 40)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int b = 0; b < numBlocks; ++b)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (b * blockSize + i)));

        const juce::ScopedLock lock (processor.getCallbackLock());
        processor.processBlock (buffer, midi);
    }

    {
        const juce::ScopedLock lock (processor.getEngineLock());
        processor.getEngine().refreshSideModels (-1);
    }

    const juce::ScopedLock lock (processor.getCallbackLock());
    return processor.getData ((int) GuiDataId::coarseModel);
}
