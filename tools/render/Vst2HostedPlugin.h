#pragma once

#include "HostedPlugin.h"

#include <mutex>
#include <vector>

struct AEffect;
class X11HostWindow;

/** The VST2 build driven through its entry point VSTPluginMain and its dispatcher.

    JUCE's own VST2 host does not match the free VST2 headers this build uses, so this
    host speaks the handful of opcodes it needs itself.
*/
class Vst2HostedPlugin : public HostedPlugin
{
public:
    static std::unique_ptr<HostedPlugin> load (const juce::File& sharedObject, juce::String& error);

    ~Vst2HostedPlugin() override;

    /** Calls the plug-in's dispatcher directly. */
    juce::pointer_sized_int dispatch (int opcode, int index, juce::pointer_sized_int value, void* ptr, float opt);

    int getNumInputs() const;
    int getNumOutputs() const;

    /** What the effect says of itself: its unique id, its version and its effFlags bits. */
    juce::int32 getUniqueId() const;
    juce::int32 getVersion() const;
    juce::int32 getFlags() const;
    int getNumPrograms() override;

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
    juce::String getProgramName (int index) override;
    void setProgram (int index) override;
    int getCurrentProgram() override;
    juce::MemoryBlock getState() override;
    void setState (const juce::MemoryBlock& state) override;
    juce::MemoryBlock getPluginChunk() override { return getState(); }
    void setPluginChunk (const juce::MemoryBlock& chunk) override { setState (chunk); }
    void setBypassed (bool shouldBeBypassed) override;
    bool hasEditor() override;
    bool openEditor() override;
    void closeEditor() override;
    bool isEditorOpen() override { return window != nullptr; }
    juce::Rectangle<int> getEditorWindowBounds() override;

    /** The host's turn, then effEditIdle while an editor is open. */
    void idle() override;

    /** The plug-in asks the host to resize the editor's window (audioMasterSizeWindow). */
    bool resizeEditorWindow (int width, int height);

    /** The host's own copy of a parameter's normalised value, as hosts that show or automate
        parameters keep one: read from the plug-in once when loaded, then what the host writes
        and what the plug-in reports (audioMasterAutomate, on whatever thread it reports); read
        anew after a chunk is loaded. */
    float getHostValue (int index) const;
    void keepHostValue (int index, float normalisedValue);

protected:
    bool hasParameterId (int index, const juce::String& id) override;

private:
    Vst2HostedPlugin (void* libraryToUse, AEffect* effectToUse);

    juce::String getText (int opcode, int index, size_t capacity);

    void* library = nullptr;
    AEffect* effect = nullptr;
    std::unique_ptr<X11HostWindow> window;
    juce::AudioBuffer<float> outputScratch;
    bool resumed = false;

    mutable std::mutex hostCopyLock;
    std::vector<float> hostCopy;
};
