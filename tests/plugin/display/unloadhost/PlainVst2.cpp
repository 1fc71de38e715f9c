/*
 * Drives a VST2 plug-in through the single AEffect structure its entry point returns.
 * makePlainVst2 loads the binary, checks the structure and hands both to PlainVst2, which from
 * then on owns them. Audio goes straight to processReplacing; everything else is an opcode sent
 * through dispatch. endAndUnload plays out one of the closing orders and clears the two pointers
 * as it goes, so that the destructor ends only what is still left.
 */
#include "PlainDesktop.h"
#include "PlainPlugin.h"

// Both macros must stand before the include, since the header reads them while it is being
// preprocessed.
#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#include <cstring>
#include <dlfcn.h>

std::unique_ptr<PlainPlugin> makePlainVst2 (const std::string& binary, std::string& error);

namespace
{
// The plug-in may call this from inside its entry point, before any PlainVst2 exists, so it relies
// on no instance.
t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void* ptr, float)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;

    if (opcode == audioMasterGetProductString && ptr != nullptr)
    {
        // Writes 15 bytes, the terminating null included, into the plug-in's buffer.
        std::strcpy (static_cast<char*> (ptr), "qvn plain host");
        return 1;
    }

    // Everything else a plain host leaves unanswered: no time info, no resizing.
    return 0;
}

using EntryPoint = AEffect* (*) (audioMasterCallback);

class PlainVst2 final : public PlainPlugin
{
public:
    PlainVst2 (void* libraryToKeep, AEffect* effectToUse)
        : library (libraryToKeep)
        , effect (effectToUse)
    {
        // Open comes first, as the plug-in is set up only after it. Rate and block size follow
        // while processing is still off; the rate travels in the float argument, the block size in
        // the integer one.
        dispatch (effOpen);
        dispatch (effSetSampleRate, 0, 0, nullptr, (float) sampleRate);
        dispatch (effSetBlockSize, 0, blockSize);
    }

    ~PlainVst2() override
    {
        // Ended by endAndUnload in the tests; a host that fails early still lets it go.
        if (effect != nullptr)
            dispatch (effClose);

        // Only after effClose, whose code lies in this library.
        if (library != nullptr)
            dlclose (library);
    }

    void resume() override { dispatch (effMainsChanged, 0, 1); }

    void process (float* const* inputs, float* const* outputs, int frames) override
    {
        // The casts only drop const to fit the C signature; the channel arrays are passed on
        // without a copy.
        effect->processReplacing (effect, const_cast<float**> (inputs), const_cast<float**> (outputs), frames);
    }

    void suspend() override { dispatch (effMainsChanged, 0, 0); }

    uint32_t openEditor (PlainDesktop& desktop) override
    {
        // The plug-in points this at a rectangle of its own, so it is read and not freed. It is
        // asked for before the editor opens, because the host's window needs its size first: left
        // 0 and right 600 give a width of 600.
        ERect* rectangle = nullptr;
        dispatch (effEditGetRect, 0, 0, &rectangle);

        if (rectangle == nullptr)
            return 0;

        const auto window = desktop.createWindow (rectangle->right - rectangle->left, rectangle->bottom - rectangle->top);

        if (window == 0)
            return 0;

        // The X window id itself travels in the pointer argument; it is not the address of
        // anything.
        dispatch (effEditOpen, 0, 0, reinterpret_cast<void*> ((uintptr_t) window));
        return window;
    }

    void idle() override { dispatch (effEditIdle); }

    std::string endAndUnload (const std::string& order, PlainDesktop& desktop, uint32_t window, const std::function<void()>& stopAudio) override
    {
        // The audio stops, and the plug-in is suspended, just before it is closed.
        const auto close = [this, &stopAudio]
        {
            stopAudio();
            dispatch (effClose);
            // Marks the plug-in as closed, so the destructor does not close it again. Nothing may
            // be dispatched after this point, as dispatch reads effect unchecked.
            effect = nullptr;
        };

        if (order == "editclose")
        {
            dispatch (effEditClose);
            desktop.destroyWindow (window);
            close();
        }
        else if (order == "close")
        {
            // Some hosts close a project so: the editor goes with the plug-in.
            close();
            desktop.destroyWindow (window);
        }
        else if (order == "window-editclose")
        {
            // Takes the editor's embedded window along, so the plug-in hears of the close when its
            // window no longer exists.
            desktop.destroyWindow (window);
            dispatch (effEditClose);
            close();
        }
        else if (order == "window-close")
        {
            desktop.destroyWindow (window);
            close();
        }
        else if (order == "editclose-twice")
        {
            dispatch (effEditClose);
            // This one reaches the plug-in with no editor open.
            dispatch (effEditClose);
            desktop.destroyWindow (window);
            close();
        }
        else
        {
            // Nothing has been ended at this point; the destructor still closes the plug-in and
            // the library.
            return "no such order: " + order;
        }

        if (dlclose (library) != 0)
            return std::string ("dlclose failed: ") + dlerror();

        library = nullptr;
        return {};
    }

private:
    // The effect goes in twice: once to find the function, once as its first argument, since a C
    // function has no object of its own.
    t_fstPtrInt dispatch (int opcode, int index = 0, t_fstPtrInt value = 0, void* ptr = nullptr, float option = 0.0f)
    {
        return effect->dispatcher (effect, opcode, index, value, ptr, option);
    }

    void* library;
    AEffect* effect;
};
} // namespace

std::unique_ptr<PlainPlugin> makePlainVst2 (const std::string& binary, std::string& error)
{
    // RTLD_NOW resolves all symbols at once, so a missing one fails here with a message and not in
    // the middle of a run. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded
    // later.
    auto* library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        error = dlerror();
        return {};
    }

    const auto entry = reinterpret_cast<EntryPoint> (dlsym (library, "VSTPluginMain"));
    auto* effect = entry != nullptr ? entry (reinterpret_cast<audioMasterCallback> (hostCallback)) : nullptr;

    // The magic number tells a real effect structure from some other pointer, before its function
    // pointers are used.
    if (effect == nullptr || effect->magic != kEffectMagic)
    {
        error = "no usable entry point";
        dlclose (library);
        return {};
    }

    return std::make_unique<PlainVst2> (library, effect);
}
