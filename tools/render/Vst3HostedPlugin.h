#pragma once

#include "HostedPlugin.h"

/** The VST3 build hosted by JUCE's own VST3 host. */
class Vst3HostedPlugin : public HostedPlugin
{
public:
    static std::unique_ptr<HostedPlugin> load (const juce::File& bundle, juce::String& error);

    explicit Vst3HostedPlugin (std::unique_ptr<juce::AudioPluginInstance> instanceToUse);
    ~Vst3HostedPlugin() override;

    /** The instance as JUCE's host sees it, with every parameter the wrapper adds. */
    juce::AudioPluginInstance& getInstance() { return *instance; }

    juce::String getName() override;
    juce::String getVendor() override;
    void prepare (double sampleRate, int maximumBlockSize) override;
    void release() override;
    void setNonRealtime (bool isNonRealtime) override;
    void process (juce::AudioBuffer<float>& buffer) override;
    int getLatencySamples() override;
    int getNumParameters() override;
    juce::String getParameterName (int index) override;
    juce::String getParameterLabel (int index) override;
    juce::String getParameterText (int index) override;
    float getParameterValue (int index) override;
    void setParameterValue (int index, float normalisedValue) override;
    bool setParameterText (int index, const juce::String& text) override;
    int getNumPrograms() override;
    juce::String getProgramName (int index) override;
    void setProgram (int index) override;
    int getCurrentProgram() override;
    juce::MemoryBlock getState() override;
    void setState (const juce::MemoryBlock& state) override;
    juce::MemoryBlock getPluginChunk() override;
    void setPluginChunk (const juce::MemoryBlock& chunk) override;
    void setBypassed (bool shouldBeBypassed) override;
    bool hasEditor() override;
    bool openEditor() override;
    void closeEditor() override;
    bool isEditorOpen() override { return window != nullptr; }
    juce::Rectangle<int> getEditorWindowBounds() override;

    /** The scale the host asks the plug-in's view to draw at, as a host on a scaled display
        does (IPlugViewContentScaleSupport): editors opened from now on take it before they
        are shown, and their windows hold the view's physical pixels.
    */
    void setContentScale (float scale);

protected:
    bool hasParameterId (int index, const juce::String& id) override;

private:
    /** A transport that plays from the start of the first prepared block, as a host that
        renders or plays a project does; the lathe cuts only while the host plays. */
    class Transport : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override;

        juce::int64 position = 0;
        double sampleRate = 44100.0;
    };

    /** The host's window: a bare window on the desktop around JUCE's view of the editor,
        which takes the size the editor asks for. */
    class EditorWindow;

    juce::AudioProcessorParameter* getProductParameter (int index);

    Transport transport;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<EditorWindow> window; // before the instance goes
    juce::Array<juce::AudioProcessorParameter*> productParameters;
    juce::MidiBuffer noMidi;
    float contentScale = 1.0f;
    bool prepared = false;
};
