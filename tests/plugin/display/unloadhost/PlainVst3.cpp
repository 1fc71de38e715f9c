/*
 * Drives a VST3 plug-in through its bare COM-style interfaces. makePlainVst3 loads the binary and
 * create takes it from module entry through factory, component and controller to a configured
 * processor, each step needing the one before. The host's side is three objects shared by all
 * plug-ins, plus a Frame for each opened editor, through which the view finds the run loop that
 * idle serves. PlainVst3 holds its references as raw pointers, where null means not obtained or
 * already given back. Teardown relies on that: endAndUnload and the destructor share the same
 * helpers, and neither repeats what the other has done.
 */
#include "PlainDesktop.h"
#include "PlainPlugin.h"

// This unit defines the interface ids it uses, as a host built on the bare interfaces does.
#define INIT_CLASS_IID
#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include "Uncounted.h"
#include "Vst3Instances.h"

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <poll.h>

std::unique_ptr<PlainPlugin> makePlainVst3 (const std::string& binary, std::string& error);

namespace
{
using namespace Steinberg;

// The host context given to component and controller when they are initialised.
struct Application final : public Uncounted<Vst::IHostApplication>
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char text[] = "qvn plain host";

        // sizeof counts the terminating null, so the loop copies it too: 15 characters into a
        // field of 128.
        for (size_t i = 0; i < sizeof (text); ++i)
            name[i] = (Vst::TChar) text[i];

        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        // Plug-ins ask here for host-made objects such as messages, and get none from this host.
        return kNotImplemented;
    }
};

// Accepts edits and drops them. As process passes no parameter changes either, a value changed in
// the editor does not reach the processor by way of the host.
struct ComponentHandler final : public Uncounted<Vst::IComponentHandler>
{
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32) override { return kResultOk; }
};

/** The host's GUI loop as the plug-in's views see it: the file descriptors and timers they
    register are served on the host's thread, between the host's own events.
*/
struct RunLoop final : public Uncounted<Linux::IRunLoop>
{
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        // A handler that registers for several descriptors gets an entry for each.
        handlers.push_back ({ handler, fd });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        // Removes all entries of the handler, whatever their descriptor.
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const Registered& r)
                                        { return r.handler == handler; }),
                        handlers.end());
        return kResultOk;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        // Counting starts at registration, so the first call comes a full interval later and not
        // on the next turn.
        timers.push_back ({ handler, std::chrono::milliseconds ((long) milliseconds), std::chrono::steady_clock::now() });
        return kResultOk;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t)
                                      { return t.handler == handler; }),
                      timers.end());
        return kResultOk;
    }

    /** Serves what is ready now, once. A handler may unregister any handler from inside. */
    void serve()
    {
        std::vector<pollfd> polled;

        // Built in the order of handlers, so that index i means the same registration in both
        // lists below.
        for (const auto& r : handlers)
            polled.push_back ({ r.fd, POLLIN, 0 });

        // A timeout of 0 makes poll return at once; the host's loop is never held up waiting for a
        // descriptor.
        if (! polled.empty() && poll (polled.data(), (nfds_t) polled.size(), 0) > 0)
        {
            // Copied because onFDIsSet may register or unregister, which would shift or reallocate
            // handlers under the loop.
            const auto registered = handlers;

            for (size_t i = 0; i < polled.size(); ++i)
                if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && isRegistered (registered[i]))
                    registered[i].handler->onFDIsSet (registered[i].fd);
        }

        const auto now = std::chrono::steady_clock::now();
        // Copied for the same reason: onTimer may change timers during the loop.
        const auto due = timers;

        for (const auto& t : due)
        {
            // Missed ticks are not made up. With an interval of 50 ms, last at 0 and a turn at 120
            // ms, the timer fires once and is next due at 170 ms.
            if (now - t.last < t.interval)
                continue;

            // The loop variable is a copy, so the new time has to be written to the entry in
            // timers. That happens before the call, since the handler may remove its entry inside
            // it.
            for (auto& kept : timers)
                if (kept.handler == t.handler)
                    kept.last = now;

            t.handler->onTimer();
        }
    }

    struct Registered
    {
        Linux::IEventHandler* handler;
        int fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        // When the timer last fired or, before that, when it was registered.
        std::chrono::steady_clock::time_point last;
    };

    // Compares the descriptor as well, since a handler may have dropped one registration and made
    // another since the copy was taken. An entry removed by an earlier handler in the same turn is
    // thus not called.
    bool isRegistered (const Registered& r) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [&r] (const Registered& h)
                            { return h.handler == r.handler && h.fd == r.fd; });
    }

    std::vector<Registered> handlers;
    std::vector<Timer> timers;
};

/** The host's frame around the view: it resizes the host's window and hands out the run loop. */
struct Frame final : public IPlugFrame
{
    Frame (PlainDesktop& desktopToUse, RunLoop& loop)
        : desktop (desktopToUse)
        , runLoop (loop)
    {
    }

    tresult PLUGIN_API queryInterface (const TUID queried, void** object) override
    {
        // The view asks its frame for the run loop. The answer is a different object, so the query
        // is passed on to it.
        if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
            return runLoop.queryInterface (queried, object);

        if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    // Constant counts: PlainVst3 owns the frame through a unique_ptr, and a release by the plug-in
    // must not delete it.
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* size) override
    {
        if (view == nullptr || size == nullptr)
            return kInvalidArgument;

        // Without a window the resize is left out, because an Xlib request for a destroyed window
        // would end the process. The view is told its size in either case, after the window has
        // been resized.
        if (window != 0)
            desktop.resizeWindow (window, size->getWidth(), size->getHeight());

        return view->onSize (size);
    }

    PlainDesktop& desktop;
    RunLoop& runLoop;
    uint32_t window = 0;
};

// The host's side lives as long as the process: a plug-in may hold on to it past its end.
Application application;
ComponentHandler componentHandler;
// One loop for all PlainVst3 objects: idle on one of them also serves what the views of another
// have registered.
RunLoop runLoop;

using FactoryEntry = IPluginFactory*(PLUGIN_API*) ();
using ModuleEntry = bool (*) (void*);
using ModuleExit = bool (*)();

// Each interface pointer stands for one reference that this object must release exactly once.
class PlainVst3 final : public PlainPlugin
{
public:
    explicit PlainVst3 (void* libraryToKeep)
        : library (libraryToKeep)
    {
    }

    ~PlainVst3() override
    {
        // Ended by endAndUnload in the tests; a host that fails early still lets it go.
        if (view != nullptr)
            view->release();

        // Does nothing after a completed endAndUnload, and after a failed create releases just
        // what had been obtained.
        terminateAndRelease();

        if (library != nullptr)
        {
            exitModule();
            dlclose (library);
        }
    }

    // Returns false at the first step that fails and leaves what was made so far in the members,
    // for the destructor to clean up.
    bool create (std::string& error)
    {
        // On Linux a VST3 module must be entered with its own library handle before its factory is
        // asked for. A missing entry function counts as a failure.
        if (const auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry")); entry == nullptr || ! entry (library))
        {
            error = "ModuleEntry failed";
            return false;
        }

        // Set only after a successful entry, so that ModuleExit is called just for a module that
        // was entered.
        entered = true;
        const auto getFactory = reinterpret_cast<FactoryEntry> (dlsym (library, "GetPluginFactory"));
        factory = getFactory != nullptr ? getFactory() : nullptr;

        if (factory == nullptr)
        {
            error = "no factory";
            return false;
        }

        const auto made = Vst3Instances::create (*factory);
        component = made.component;
        controller = made.controller;

        if (component == nullptr || component->initialize (&application) != kResultOk)
        {
            error = "no component";
            return false;
        }

        if (controller == nullptr || controller->initialize (&application) != kResultOk)
        {
            error = "no controller";
            return false;
        }

        // Connected directly, as hosts without proxies do.
        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        // These queries add references of their own. The interface is optional: a pointer left
        // null skips the connection below and is no error.
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }

        controller->setComponentHandler (&componentHandler);
        component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor));

        if (processor == nullptr)
        {
            error = "no audio processor";
            return false;
        }

        // One stereo bus each way, which matches the two channels process passes.
        Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
        processor->setBusArrangements (&stereo, 1, &stereo, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        // Must come before resume activates the component. It also sets the largest block: process
        // may be called with fewer than 512 frames, but not with more.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, sampleRate };
        processor->setupProcessing (setup);
        return true;
    }

    void resume() override
    {
        // Active first, then processing; suspend undoes the two in reverse.
        component->setActive (true);
        processor->setProcessing (true);
    }

    void process (float* const* inputs, float* const* outputs, int frames) override
    {
        Vst::AudioBusBuffers in, out;
        in.numChannels = 2;
        in.channelBuffers32 = const_cast<float**> (inputs);
        out.numChannels = 2;
        out.channelBuffers32 = const_cast<float**> (outputs);

        // The transport rolls while the host plays: the editor shows where.
        Vst::ProcessContext context {};
        // No tempo, bar or time signature flags are set, so the plug-in can rely only on the
        // playing state, the rate and the sample position.
        context.state = Vst::ProcessContext::kPlaying;
        context.sampleRate = sampleRate;
        context.projectTimeSamples = playedFrames;
        context.continousTimeSamples = playedFrames;
        // Advanced after use, so the context holds the block's first frame: blocks of 512 start at
        // 0, 512 and 1024.
        playedFrames += frames;

        // Its constructor clears all the fields, so the event and parameter lists not set below
        // are null.
        Vst::ProcessData data;
        data.processContext = &context;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
        processor->process (data);
    }

    void suspend() override
    {
        processor->setProcessing (false);
        component->setActive (false);
    }

    uint32_t openEditor (PlainDesktop& desktop) override
    {
        view = controller->createView (Vst::ViewType::kEditor);
        ViewRect size;

        // On failure the view stays in the member, and the destructor releases it.
        if (view == nullptr || view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue || view->getSize (&size) != kResultOk)
            return 0;

        frame = std::make_unique<Frame> (desktop, runLoop);
        // Before attached, because the view may need the run loop as soon as it is placed in the
        // window.
        view->setFrame (frame.get());
        // Stored in the frame before attached, so a resizeView called from inside attached already
        // finds the window.
        frame->window = desktop.createWindow (size.getWidth(), size.getHeight());

        if (frame->window == 0 || view->attached (reinterpret_cast<void*> ((uintptr_t) frame->window), kPlatformTypeX11EmbedWindowID) != kResultOk)
            return 0;

        return frame->window;
    }

    void idle() override { runLoop.serve(); }

    // Needs an editor that opened: the named orders all use view and frame unchecked.
    std::string endAndUnload (const std::string& order, PlainDesktop& desktop, uint32_t window, const std::function<void()>& stopAudio) override
    {
        // The audio stops, and the plug-in is deactivated, just before it is terminated.
        const auto terminate = [this, &stopAudio]
        {
            stopAudio();
            terminateAndRelease();
        };
        const auto destroyWindow = [this, &desktop, window]
        {
            // Cleared before the window goes, so that a late resizeView does not touch it.
            frame->window = 0;
            desktop.destroyWindow (window);
        };

        if (order == "removed")
        {
            view->removed();
            releaseView();
            destroyWindow();
            terminate();
        }
        else if (order == "terminate")
        {
            // The plug-in ended and let go while its view is attached; the view goes last.
            terminate();
            releaseView();
            destroyWindow();
        }
        else if (order == "release-attached")
        {
            // The view is given up without removed, while its parent window still exists.
            releaseView();
            destroyWindow();
            terminate();
        }
        else if (order == "window-removed")
        {
            // The embedded window goes along with its parent, so removed finds it already gone.
            destroyWindow();
            view->removed();
            releaseView();
            terminate();
        }
        else
        {
            // Nothing has been ended at this point; the destructor does all of it.
            return "no such order: " + order;
        }

        // After the last reference is released, and before dlclose, since the exit function lies
        // in the library.
        exitModule();

        if (dlclose (library) != 0)
            return std::string ("dlclose failed: ") + dlerror();

        library = nullptr;
        return {};
    }

private:
    void releaseView()
    {
        view->release();
        view = nullptr;
    }

    // Undoes create from the end: connection, processor, controller, component, then factory. Each
    // part is tested for null, so it also works on a half-made plug-in and on a second call.
    void terminateAndRelease()
    {
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        // Goes over the members' addresses, so that the members themselves are set to null and not
        // copies.
        for (auto** point : { &componentPoint, &controllerPoint })
        {
            if (*point != nullptr)
                (*point)->release();

            *point = nullptr;
        }

        if (processor != nullptr)
            processor->release();

        processor = nullptr;

        if (controller != nullptr)
        {
            // Taken away first, so the controller holds no pointer to the handler while it
            // terminates.
            controller->setComponentHandler (nullptr);
            controller->terminate();
            controller->release();
            controller = nullptr;
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
            component = nullptr;
        }

        if (factory != nullptr)
            factory->release();

        factory = nullptr;
    }

    void exitModule()
    {
        if (! entered)
            return;

        // Cleared before the call, so the destructor does not exit the module a second time.
        entered = false;

        if (const auto exit = reinterpret_cast<ModuleExit> (dlsym (library, "ModuleExit")))
            exit();
    }

    void* library;
    bool entered = false;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
    // Must outlive the view, which holds a plain pointer to it. The destructor releases the view
    // in its body, before members are destroyed.
    std::unique_ptr<Frame> frame;
    // The transport position in frames; suspend does not reset it, so playback resumes where it
    // stopped.
    Vst::TSamples playedFrames = 0;
};
} // namespace

std::unique_ptr<PlainPlugin> makePlainVst3 (const std::string& binary, std::string& error)
{
    auto* library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        error = dlerror();
        return {};
    }

    // From here the plug-in object owns the handle, so when create fails its destructor leaves the
    // module and closes the library.
    auto plugin = std::make_unique<PlainVst3> (library);

    if (! plugin->create (error))
        return {};

    return plugin;
}
