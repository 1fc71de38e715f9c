/*
 * Loads a VST2 plug-in from a shared object, drives it through its dispatcher and keeps the
 * parameter values a host would believe in. That copy is filled from the plug-in once, then
 * follows only the automation calls it sends; a lock guards it between callback and reader.
 * prepare() must come before process(), as it sizes the output buffer.
 */
#include "RecordingVst2Host.h"

// Both must stand before the include; FST2VST makes the header offer the VST2 names used below.
#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#include <dlfcn.h>

namespace
{
using EntryPoint = AEffect* (*) (audioMasterCallback);

constexpr int hostProcessLevelRealtime = 2;
} // namespace

std::unique_ptr<RecordingVst2Host> RecordingVst2Host::load (const juce::File& sharedObject)
{
    auto* library = dlopen (sharedObject.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return {};

    auto entry = (EntryPoint) dlsym (library, "VSTPluginMain");
    // The plug-in may already call back from here, before effect->user points to a host, so the
    // callback has to answer without one.
    auto* effect = entry != nullptr ? entry ((audioMasterCallback) callback) : nullptr;

    if (effect == nullptr || effect->magic != kEffectMagic)
    {
        dlclose (library);
        return {};
    }

    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    return std::unique_ptr<RecordingVst2Host> (new RecordingVst2Host (library, effect));
}

RecordingVst2Host::RecordingVst2Host (void* libraryToUse, AEffect* effectToUse)
    : library (libraryToUse)
    , effect (effectToUse)
{
    const std::lock_guard<std::mutex> lock (copyLock);

    for (int i = 0; i < effect->numParams; ++i)
        hostCopy.push_back (effect->getParameter (effect, i));

    // Set last, so that a callback which reaches this object finds an entry for each parameter.
    effect->user = this;
}

RecordingVst2Host::~RecordingVst2Host()
{
    if (resumed)
        effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);

    // The effect's code lives in the library, so it is closed first and unloaded last.
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose (library);
}

juce::pointer_sized_int RecordingVst2Host::callback (AEffect* effect, int opcode, int index, juce::pointer_sized_int, void*, float option)
{
    auto* host = effect != nullptr ? static_cast<RecordingVst2Host*> (effect->user) : nullptr;

    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;

        case audioMasterGetCurrentProcessLevel:
            return hostProcessLevelRealtime;

        case audioMasterAutomate:
            if (host != nullptr)
            {
                const std::lock_guard<std::mutex> lock (host->copyLock);

                // An index outside the copy, such as -1 or the parameter count, is ignored.
                if (juce::isPositiveAndBelow (index, (int) host->hostCopy.size()))
                    host->hostCopy[(size_t) index] = option;
            }

            return 0;

        default:
            return 0;
    }
}

int RecordingVst2Host::getNumParameters() const { return effect->numParams; }

float RecordingVst2Host::getHostValue (int index) const
{
    const std::lock_guard<std::mutex> lock (copyLock);
    return juce::isPositiveAndBelow (index, (int) hostCopy.size()) ? hostCopy[(size_t) index] : 0.0f;
}

// The program number travels in the value argument, not the index. The host's copy is not
// refreshed here; it changes only if the plug-in reports its new values.
void RecordingVst2Host::setProgram (int index) { effect->dispatcher (effect, effSetProgram, 0, index, nullptr, 0.0f); }

juce::MemoryBlock RecordingVst2Host::getState()
{
    void* chunk = nullptr;
    const auto size = effect->dispatcher (effect, effGetChunk, 0, 0, &chunk, 0.0f);
    // The chunk's memory stays the plug-in's, so its bytes are copied. A null chunk or a size of
    // zero or less gives an empty block.
    return chunk != nullptr && size > 0 ? juce::MemoryBlock (chunk, (size_t) size) : juce::MemoryBlock();
}

void RecordingVst2Host::prepare (double sampleRate, int maximumBlockSize)
{
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    effect->dispatcher (effect, effSetBlockSize, 0, maximumBlockSize, nullptr, 0.0f);
    output.setSize (juce::jmax (1, effect->numOutputs), maximumBlockSize);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    resumed = true;
}

void RecordingVst2Host::process (juce::AudioBuffer<float>& buffer)
{
    const auto frames = buffer.getNumSamples();
    output.clear();
    // The block may not be longer than prepare() allowed, and needs a channel for each plug-in
    // input.
    effect->processReplacing (effect, const_cast<float**> (buffer.getArrayOfWritePointers()), const_cast<float**> (output.getArrayOfWritePointers()), frames);

    // Channels beyond the plug-in's outputs keep their input: with 2 outputs, channels 2 and 3 of
    // four stay as they were.
    for (int channel = 0; channel < buffer.getNumChannels() && channel < output.getNumChannels(); ++channel)
        buffer.copyFrom (channel, 0, output, channel, 0, frames);
}
