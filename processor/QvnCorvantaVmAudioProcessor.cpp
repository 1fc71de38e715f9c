#include "QvnCorvantaVmAudioProcessor.h"

QvnCorvantaVmAudioProcessor::QvnCorvantaVmAudioProcessor()
    : juce::AudioProcessor (makeBusesProperties())
{
}

QvnCorvantaVmAudioProcessor::~QvnCorvantaVmAudioProcessor() = default;

juce::AudioProcessor::BusesProperties QvnCorvantaVmAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

bool QvnCorvantaVmAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    return in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo();
}

void QvnCorvantaVmAudioProcessor::prepareToPlay (double, int)
{
}

void QvnCorvantaVmAudioProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
}
