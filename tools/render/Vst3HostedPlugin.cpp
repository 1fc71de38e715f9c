#include "Vst3HostedPlugin.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>

std::unique_ptr<HostedPlugin> Vst3HostedPlugin::load (const juce::File& bundle, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
    {
        error = "No VST3 plug-in found in " + bundle.getFullPathName();
        return {};
    }

    auto instance = format.createInstanceFromDescription (*found.getFirst(), 44100.0, 512, error);

    if (instance == nullptr)
        return {};

    return std::make_unique<Vst3HostedPlugin> (std::move (instance));
}

Vst3HostedPlugin::Vst3HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instanceToUse)
    : instance (std::move (instanceToUse))
{
    // The wrapper adds its own parameters (the program list) that the product does not own.
    for (auto* parameter : instance->getParameters())
        if (parameter->getName (64) != "Program")
            productParameters.add (parameter);
}

Vst3HostedPlugin::~Vst3HostedPlugin()
{
    // A host closes the editor before it lets the plug-in go.
    closeEditor();
    release();
}

juce::String Vst3HostedPlugin::getName() { return instance->getName(); }

juce::String Vst3HostedPlugin::getVendor() { return instance->getPluginDescription().manufacturerName; }

void Vst3HostedPlugin::prepare (double sampleRate, int maximumBlockSize)
{
    release();
    transport.position = 0;
    transport.sampleRate = sampleRate;
    instance->setPlayHead (&transport);
    instance->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    instance->prepareToPlay (sampleRate, maximumBlockSize);
    prepared = true;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> Vst3HostedPlugin::Transport::getPosition() const
{
    PositionInfo info;
    info.setIsPlaying (true);
    info.setTimeInSamples (position);
    info.setTimeInSeconds ((double) position / sampleRate);
    return info;
}

void Vst3HostedPlugin::release()
{
    if (prepared)
        instance->releaseResources();

    prepared = false;
}

void Vst3HostedPlugin::setNonRealtime (bool isNonRealtime) { instance->setNonRealtime (isNonRealtime); }

void Vst3HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    instance->processBlock (buffer, noMidi);
    transport.position += buffer.getNumSamples();
}

int Vst3HostedPlugin::getLatencySamples()
{
    // JUCE's host reads the latency before it activates the plug-in and learns of a change only
    // through a restart request that may still be on its way: ask the plug-in itself, as a host
    // does when it handles that request.
    struct : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }

        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    instance->getExtensions (visitor);
    auto* component = visitor.component;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;

    if (component != nullptr
        && component->queryInterface (Steinberg::Vst::IAudioProcessor::iid, (void**) &processor) == Steinberg::kResultOk
        && processor != nullptr)
    {
        const auto latency = (int) processor->getLatencySamples();
        processor->release();
        return latency;
    }

    return instance->getLatencySamples();
}

int Vst3HostedPlugin::getNumParameters() { return productParameters.size(); }

juce::AudioProcessorParameter* Vst3HostedPlugin::getProductParameter (int index)
{
    return productParameters[index];
}

juce::String Vst3HostedPlugin::getParameterName (int index)
{
    auto* parameter = getProductParameter (index);
    return parameter != nullptr ? parameter->getName (256) : juce::String();
}

juce::String Vst3HostedPlugin::getParameterLabel (int index)
{
    auto* parameter = getProductParameter (index);
    return parameter != nullptr ? parameter->getLabel() : juce::String();
}

juce::String Vst3HostedPlugin::getParameterText (int index)
{
    auto* parameter = getProductParameter (index);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

float Vst3HostedPlugin::getParameterValue (int index)
{
    auto* parameter = getProductParameter (index);
    return parameter != nullptr ? parameter->getValue() : 0.0f;
}

void Vst3HostedPlugin::setParameterValue (int index, float normalisedValue)
{
    if (auto* parameter = getProductParameter (index))
        parameter->setValueNotifyingHost (normalisedValue);
}

bool Vst3HostedPlugin::setParameterText (int index, const juce::String& text)
{
    auto* parameter = getProductParameter (index);

    if (parameter == nullptr)
        return false;

    parameter->setValueNotifyingHost (parameter->getValueForText (text));
    return true;
}

bool Vst3HostedPlugin::hasParameterId (int index, const juce::String& id)
{
    auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (getProductParameter (index));

    if (parameter == nullptr)
        return false;

    // The wrapper derives a parameter's VST3 id from the hash of its id string.
    const auto vst3Id = (juce::uint32) id.hashCode() & 0x7fffffffu;
    return (juce::uint32) parameter->getParameterID().getLargeIntValue() == vst3Id;
}

int Vst3HostedPlugin::getNumPrograms() { return instance->getNumPrograms(); }

juce::String Vst3HostedPlugin::getProgramName (int index) { return instance->getProgramName (index); }

void Vst3HostedPlugin::setProgram (int index) { instance->setCurrentProgram (index); }

int Vst3HostedPlugin::getCurrentProgram() { return instance->getCurrentProgram(); }

juce::MemoryBlock Vst3HostedPlugin::getState()
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    return state;
}

void Vst3HostedPlugin::setState (const juce::MemoryBlock& state)
{
    instance->setStateInformation (state.getData(), (int) state.getSize());
}

// JUCE's VST3 host saves the component's state as base-64 text in an element "IComponent".
juce::MemoryBlock Vst3HostedPlugin::getPluginChunk()
{
    const auto state = getState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    juce::MemoryBlock chunk;

    if (xml == nullptr)
        return chunk;

    if (auto* component = xml->getChildByName ("IComponent"))
        chunk.fromBase64Encoding (component->getAllSubText());

    // JUCE's VST3 wrapper appends its private data: zero padding, the data, its size and a magic text.
    const juce::String magic ("JUCEPrivateData");
    const auto magicSize = (size_t) magic.getNumBytesAsUTF8();

    if (chunk.getSize() >= magicSize + 2 * sizeof (juce::int64)
        && juce::String::fromUTF8 ((const char*) chunk.getData() + chunk.getSize() - magicSize, (int) magicSize) == magic)
    {
        juce::int64 privateSize = 0;
        chunk.copyTo (&privateSize, (int) (chunk.getSize() - magicSize - sizeof (juce::int64)), sizeof (privateSize));
        const auto tail = (juce::int64) (magicSize + 2 * sizeof (juce::int64)) + privateSize;

        if (privateSize >= 0 && tail <= (juce::int64) chunk.getSize())
            chunk.setSize (chunk.getSize() - (size_t) tail);
    }

    return chunk;
}

void Vst3HostedPlugin::setPluginChunk (const juce::MemoryBlock& chunk)
{
    const auto text = chunk.toBase64Encoding();
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (text);

    // The stream that copyXmlToBinary writes grows its block a megabyte at a time, copying it
    // each time: sized up front, a chunk of many megabytes is written in one pass.
    juce::MemoryBlock wrapped;
    wrapped.ensureSize (text.getNumBytesAsUTF8() + 256);
    juce::AudioProcessor::copyXmlToBinary (state, wrapped);
    setState (wrapped);
}

void Vst3HostedPlugin::setBypassed (bool shouldBeBypassed)
{
    if (auto* bypass = instance->getBypassParameter())
        bypass->setValueNotifyingHost (shouldBeBypassed ? 1.0f : 0.0f);
}

class Vst3HostedPlugin::EditorWindow : public juce::Component
{
public:
    explicit EditorWindow (std::unique_ptr<juce::AudioProcessorEditor> editorToShow)
        : editor (std::move (editorToShow))
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());

        // JUCE's view places the plug-in's window once its own window is on the desktop.
        addToDesktop (0);
        setVisible (true);
    }

    ~EditorWindow() override
    {
        // The plug-in's view is taken off while the host window still exists.
        removeChildComponent (editor.get());
        editor.reset();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (child->getWidth(), child->getHeight());
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

bool Vst3HostedPlugin::hasEditor() { return instance->hasEditor(); }

bool Vst3HostedPlugin::openEditor()
{
    if (window != nullptr)
        return true;

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    // JUCE's view of a VST3 editor hands the scale to the plug-in and takes the size it asks
    // for; at 1 the view keeps the scale it gave itself.
    if (contentScale != 1.0f)
        editor->setScaleFactor (contentScale);

    window = std::make_unique<EditorWindow> (std::move (editor));
    return true;
}

void Vst3HostedPlugin::setContentScale (float scale) { contentScale = scale; }

void Vst3HostedPlugin::closeEditor() { window.reset(); }

juce::Rectangle<int> Vst3HostedPlugin::getEditorWindowBounds()
{
    return window != nullptr ? window->getLocalBounds() : juce::Rectangle<int>();
}
