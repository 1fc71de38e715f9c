#include "gui/editor/main/QvnCorvantaVmAudioProcessorEditor.h"

#include <memory>

namespace
{
juce::AudioProcessorEditor* createLatheEditor (QvnCorvantaVmAudioProcessor& processor)
{
    return std::make_unique<QvnCorvantaVmAudioProcessorEditor> (processor).release();
}
} // namespace

// The entry point of every format wrapper: one processor per plug-in instance, owned by the
// host, with the product's editor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_unique<QvnCorvantaVmAudioProcessor>();
    processor->setEditorFactory (createLatheEditor);
    return processor.release();
}
