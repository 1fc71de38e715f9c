#include "processor/QvnCorvantaVmAudioProcessor.h"

// The entry point of every format wrapper: one processor per plug-in instance, owned by the host.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QvnCorvantaVmAudioProcessor();
}
