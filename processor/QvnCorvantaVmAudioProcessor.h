#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The product's audio processor, created by the format wrappers through createPluginFilter. */
class QvnCorvantaVmAudioProcessor : public juce::AudioProcessor
{
public:
    QvnCorvantaVmAudioProcessor();
    ~QvnCorvantaVmAudioProcessor() override;

    const juce::String getName() const override { return "QVN Corvanta KVO"; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static BusesProperties makeBusesProperties();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QvnCorvantaVmAudioProcessor)
};
