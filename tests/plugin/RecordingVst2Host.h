#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <mutex>
#include <vector>

struct AEffect;

/** The built VST2 through its entry point VSTPluginMain, loaded by a host that keeps its own
    copy of every parameter's value, as hosts that show or automate parameters do: read from the
    plug-in once when loaded, then only as the plug-in reports changes (audioMasterAutomate), on
    whatever thread it reports them.
*/
class RecordingVst2Host
{
public:
    /** Null when the plug-in does not load. */
    static std::unique_ptr<RecordingVst2Host> load (const juce::File& sharedObject);
    ~RecordingVst2Host();

    int getNumParameters() const;

    /** The host's copy of a parameter's normalised value. */
    float getHostValue (int index) const;

    void setProgram (int index);
    juce::MemoryBlock getState();

    void prepare (double sampleRate, int maximumBlockSize);

    /** Processes a stereo buffer in place, on the calling thread. */
    void process (juce::AudioBuffer<float>& buffer);

private:
    RecordingVst2Host (void* libraryToUse, AEffect* effectToUse);

    static juce::pointer_sized_int callback (AEffect* effect, int opcode, int index, juce::pointer_sized_int value, void* ptr, float option);

    void* library = nullptr;
    AEffect* effect = nullptr;
    juce::AudioBuffer<float> output;
    bool resumed = false;

    mutable std::mutex copyLock;
    std::vector<float> hostCopy;
};
