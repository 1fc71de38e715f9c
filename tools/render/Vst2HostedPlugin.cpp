/*
 * Loads a VST2 plug-in from a shared object and drives its effect struct through the dispatcher
 * and the struct's own function pointers. Calls run both ways: the host's methods call into the
 * effect, and the effect calls back into hostCallback, which finds its host object through the
 * effect's user word. Both directions write the host's copy of the parameter values, so a lock
 * guards it. A prepare must come before process, because it sizes the scratch output and switches
 * the plug-in on.
 */
#include "Vst2HostedPlugin.h"

#include "X11HostWindow.h"

// The free headers name the effect struct as JUCE already declares it.
#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#include <cstring>
#include <dlfcn.h>

namespace
{
// Host opcodes the free headers leave unnamed.
constexpr int hostGetSampleRate = 16;
constexpr int hostGetBlockSize = 17;
constexpr int hostGetVendorString = 32;
constexpr int hostGetProductString = 33;
constexpr int hostIOChanged = 13;
constexpr int hostSizeWindow = 15;
constexpr int hostCanDo = 37;

constexpr int parameterTextCapacity = 64;

// The host keeps its own flags in the effect's host-reserved word, and itself in its user word.
t_fstPtrInt hostCallback (AEffect* effect, int opcode, int index, t_fstPtrInt value, void* const ptr, float option)
{
    // The plug-in may call while the entry point still runs, before the constructor has stored the
    // host in the user word, so each case that needs the host checks for null.
    auto* host = effect != nullptr ? static_cast<Vst2HostedPlugin*> (effect->user) : nullptr;

    switch (opcode)
    {
        case audioMasterVersion:
            return kVstVersion;
        case audioMasterAutomate:
            if (host != nullptr)
                host->keepHostValue (index, option);
            return 0;
        case audioMasterGetCurrentProcessLevel:
            return effect != nullptr && effect->resvd1 != 0 ? kVstProcessLevelOffline : kVstProcessLevelRealtime;
        // Accepted without further work, since latency and channel counts are read from the effect
        // struct each time they are asked for.
        case hostIOChanged:
            return 1;
        case hostCanDo:
            // Only "sizeWindow" is claimed; any other ability gets 0.
            return ptr != nullptr && std::strcmp ((const char*) ptr, "sizeWindow") == 0 ? 1 : 0;
        case hostSizeWindow:
            // The width travels in index and the height in value: index 800 with value 600 asks
            // for an 800 by 600 window.
            return host != nullptr && host->resizeEditorWindow (index, (int) value) ? 1 : 0;
        case hostGetVendorString:
            juce::String ("Quendrel Labs").copyToUTF8 ((char*) ptr, 64);
            return 1;
        case hostGetProductString:
            juce::String ("qvn render").copyToUTF8 ((char*) ptr, 64);
            return 1;
        // The rate and block size are not answered here; the plug-in gets them from prepare.
        case hostGetSampleRate:
        case hostGetBlockSize:
        default:
            return 0;
    }
}

using EntryPoint = AEffect* (*) (audioMasterCallback);
} // namespace

std::unique_ptr<HostedPlugin> Vst2HostedPlugin::load (const juce::File& sharedObject, juce::String& error)
{
    // RTLD_NOW resolves the symbols here, so a missing one fails the load and not a later call.
    // RTLD_LOCAL keeps the plug-in's symbols from being used by libraries loaded after it.
    auto* library = dlopen (sharedObject.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        error = "Cannot open the VST2 plug-in: " + juce::String (dlerror());
        return {};
    }

    auto entry = (EntryPoint) dlsym (library, "VSTPluginMain");
    auto* effect = entry != nullptr ? entry ((audioMasterCallback) hostCallback) : nullptr;

    // The magic number is checked before any function pointer of the struct is called.
    if (effect == nullptr || effect->magic != kEffectMagic)
    {
        error = "The VST2 plug-in has no usable entry point";
        dlclose (library);
        return {};
    }

    // The plug-in is opened first because the constructor reads its parameters. The new object
    // then owns both the library handle and the effect; its constructor is private, so make_unique
    // cannot be used.
    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    return std::unique_ptr<HostedPlugin> (new Vst2HostedPlugin (library, effect));
}

Vst2HostedPlugin::Vst2HostedPlugin (void* libraryToUse, AEffect* effectToUse)
    : library (libraryToUse)
    , effect (effectToUse)
{
    {
        const std::lock_guard<std::mutex> lock (hostCopyLock);

        // Entry i holds parameter i. The vector keeps this size for the object's life, and later
        // index checks rely on it.
        for (int i = 0; i < effect->numParams; ++i)
            hostCopy.push_back (effect->getParameter (effect, i));
    }

    // From here on the plug-in's callbacks reach this object, with the copy already filled.
    effect->user = this;
}

Vst2HostedPlugin::~Vst2HostedPlugin()
{
    // A host closes the editor before it lets the plug-in go.
    closeEditor();
    // Processing stops before effClose, after which the effect is not touched again. The library
    // goes last because the effect's code lives in it.
    release();
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose (library);
}

juce::pointer_sized_int Vst2HostedPlugin::dispatch (int opcode, int index, juce::pointer_sized_int value, void* ptr, float opt)
{
    return effect->dispatcher (effect, opcode, index, value, ptr, opt);
}

int Vst2HostedPlugin::getNumInputs() const { return effect->numInputs; }

int Vst2HostedPlugin::getNumOutputs() const { return effect->numOutputs; }

juce::int32 Vst2HostedPlugin::getUniqueId() const { return effect->uniqueID; }

juce::int32 Vst2HostedPlugin::getVersion() const { return effect->version; }

juce::int32 Vst2HostedPlugin::getFlags() const { return effect->flags; }

juce::String Vst2HostedPlugin::getText (int opcode, int index, size_t capacity)
{
    // The dispatcher is not told the capacity. The zeroed extra byte ends a text that fills it, so
    // 64 characters get 65 bytes, and a plug-in that writes nothing yields an empty string.
    juce::HeapBlock<char> text (capacity + 1, true);
    dispatch (opcode, index, 0, text.get(), 0.0f);
    return juce::String::fromUTF8 (text.get());
}

juce::String Vst2HostedPlugin::getName() { return getText (effGetEffectName, 0, 64); }

juce::String Vst2HostedPlugin::getVendor() { return getText (effGetVendorString, 0, 64); }

void Vst2HostedPlugin::prepare (double sampleRate, int maximumBlockSize)
{
    // The plug-in is switched off while its rate and block size change, then on again with the new
    // ones.
    release();
    // The rate goes in the float argument, the block size in the value argument.
    dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
    dispatch (effSetBlockSize, 0, maximumBlockSize, nullptr, 0.0f);
    outputScratch.setSize (juce::jmax (1, getNumOutputs()), maximumBlockSize);
    dispatch (effMainsChanged, 0, 1, nullptr, 0.0f);
    resumed = true;
}

void Vst2HostedPlugin::release()
{
    // Safe to repeat: prepare and the destructor both call this, and the plug-in hears of it only
    // if it was on.
    if (resumed)
        dispatch (effMainsChanged, 0, 0, nullptr, 0.0f);

    resumed = false;
}

void Vst2HostedPlugin::setNonRealtime (bool isNonRealtime)
{
    // Answered to the plug-in's process-level question at its next block.
    effect->resvd1 = isNonRealtime ? 1 : 0;
}

void Vst2HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    const auto numFrames = buffer.getNumSamples();
    jassert (numFrames <= outputScratch.getNumSamples());

    // The plug-in writes to separate scratch channels, so it never overwrites input it has yet to
    // read. Blocks may not be longer than the maximum given to prepare.
    outputScratch.clear();
    effect->processReplacing (effect, const_cast<float**> (buffer.getArrayOfWritePointers()), const_cast<float**> (outputScratch.getArrayOfWritePointers()), numFrames);

    // Channels the plug-in has no output for are silenced: with a stereo buffer and one output,
    // channel 0 is copied and channel 1 cleared.
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        if (channel < outputScratch.getNumChannels())
            buffer.copyFrom (channel, 0, outputScratch, channel, 0, numFrames);
        else
            buffer.clear (channel, 0, numFrames);
    }
}

int Vst2HostedPlugin::getLatencySamples() { return effect->initialDelay; }

int Vst2HostedPlugin::getNumParameters() { return effect->numParams; }

juce::String Vst2HostedPlugin::getParameterName (int index) { return getText (effGetParamName, index, parameterTextCapacity); }

juce::String Vst2HostedPlugin::getParameterLabel (int index) { return getText (effGetParamLabel, index, parameterTextCapacity); }

juce::String Vst2HostedPlugin::getParameterText (int index) { return getText (effGetParamDisplay, index, parameterTextCapacity); }

float Vst2HostedPlugin::getParameterValue (int index) { return effect->getParameter (effect, index); }

void Vst2HostedPlugin::setParameterValue (int index, float normalisedValue)
{
    // Stored before the plug-in hears of it, so a different value it reports from within
    // setParameter comes later and stands. The lock is free again by then, so that report can take
    // it.
    keepHostValue (index, normalisedValue);
    effect->setParameter (effect, index, normalisedValue);
}

float Vst2HostedPlugin::getHostValue (int index) const
{
    const std::lock_guard<std::mutex> lock (hostCopyLock);
    return juce::isPositiveAndBelow (index, (int) hostCopy.size()) ? hostCopy[(size_t) index] : 0.0f;
}

void Vst2HostedPlugin::keepHostValue (int index, float normalisedValue)
{
    const std::lock_guard<std::mutex> lock (hostCopyLock);

    // An index outside the copy is ignored, as it comes straight from the plug-in.
    if (juce::isPositiveAndBelow (index, (int) hostCopy.size()))
        hostCopy[(size_t) index] = normalisedValue;
}

bool Vst2HostedPlugin::setParameterText (int index, const juce::String& text)
{
    // The dispatcher takes a writable pointer, so the text goes into a block of its own with room
    // for the terminator: "0.5" needs 4 bytes.
    juce::MemoryBlock utf8 (text.getNumBytesAsUTF8() + 1, true);
    text.copyToUTF8 ((char*) utf8.getData(), utf8.getSize());
    return dispatch (effString2Parameter, index, 0, utf8.getData(), 0.0f) != 0;
}

bool Vst2HostedPlugin::hasParameterId (int, const juce::String&)
{
    // VST2 knows parameters by index and name only.
    return false;
}

int Vst2HostedPlugin::getNumPrograms() { return effect->numPrograms; }

juce::String Vst2HostedPlugin::getProgramName (int index) { return getText (effGetProgramNameIndexed, index, 64); }

void Vst2HostedPlugin::setProgram (int index) { dispatch (effSetProgram, 0, index, nullptr, 0.0f); }

int Vst2HostedPlugin::getCurrentProgram() { return (int) dispatch (effGetProgram, 0, 0, nullptr, 0.0f); }

juce::MemoryBlock Vst2HostedPlugin::getState()
{
    void* chunk = nullptr;
    // Index 0 asks for the whole bank, not one program. The plug-in keeps ownership of the chunk,
    // so its bytes are copied out at once; no chunk gives an empty block.
    const auto size = dispatch (effGetChunk, 0, 0, &chunk, 0.0f);
    return chunk != nullptr && size > 0 ? juce::MemoryBlock (chunk, (size_t) size) : juce::MemoryBlock();
}

void Vst2HostedPlugin::setState (const juce::MemoryBlock& state)
{
    // The dispatcher takes a writable pointer, so the caller's block is not handed over itself.
    juce::MemoryBlock copy (state);
    dispatch (effSetChunk, 0, (juce::pointer_sized_int) copy.getSize(), copy.getData(), 0.0f);

    // Hosts read every value anew after loading a chunk, as JUCE's VST3 host does.
    const std::lock_guard<std::mutex> lock (hostCopyLock);

    for (size_t i = 0; i < hostCopy.size(); ++i)
        hostCopy[i] = effect->getParameter (effect, (int) i);
}

void Vst2HostedPlugin::setBypassed (bool shouldBeBypassed)
{
    // The free headers leave effSetBypass unnamed; the product's host bypass is its last parameter.
    const auto index = findParameter ("MasterBypass");

    // Going through setParameterValue keeps the host's copy in step. Without such a parameter
    // nothing happens.
    if (index >= 0)
        setParameterValue (index, shouldBeBypassed ? 1.0f : 0.0f);
}

bool Vst2HostedPlugin::hasEditor() { return (effect->flags & effFlagsHasEditor) != 0; }

bool Vst2HostedPlugin::openEditor()
{
    if (window != nullptr)
        return true;

    if (! hasEditor())
        return false;

    // The host sizes its window as the editor asks before it hands the window over.
    ERect* rect = nullptr;
    // The plug-in points rect at its own struct. If it leaves it null, both sizes are 0 and the
    // window starts at one pixel each way.
    dispatch (effEditGetRect, 0, 0, &rect, 0.0f);
    const auto width = rect != nullptr ? rect->right - rect->left : 0;
    const auto height = rect != nullptr ? rect->bottom - rect->top : 0;

    // Stored in the member before effEditOpen, so a resize the plug-in asks for while opening
    // already finds the window.
    window = X11HostWindow::create (width, height);

    if (window == nullptr)
        return false;

    // A zero reply means no editor opened, so the window goes without an effEditClose.
    if (dispatch (effEditOpen, 0, 0, window->getHandle(), 0.0f) == 0)
    {
        window.reset();
        return false;
    }

    return true;
}

void Vst2HostedPlugin::closeEditor()
{
    if (window == nullptr)
        return;

    // The editor closes while its parent window still exists.
    dispatch (effEditClose, 0, 0, nullptr, 0.0f);
    window.reset();
}

juce::Rectangle<int> Vst2HostedPlugin::getEditorWindowBounds()
{
    return window != nullptr ? window->getBounds() : juce::Rectangle<int>();
}

void Vst2HostedPlugin::idle()
{
    HostedPlugin::idle();

    if (window != nullptr)
        dispatch (effEditIdle, 0, 0, nullptr, 0.0f);
}

bool Vst2HostedPlugin::resizeEditorWindow (int width, int height)
{
    // The false becomes a 0 reply, which tells the plug-in its request was not met.
    if (window == nullptr || width <= 0 || height <= 0)
        return false;

    window->setSize (width, height);
    return true;
}
