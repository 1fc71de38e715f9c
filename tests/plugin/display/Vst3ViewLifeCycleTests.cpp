#include "BuiltPlugin.h"
#include "Uncounted.h"
#include "Vst3Instances.h"

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <cstring>
#include <dlfcn.h>
#include <unistd.h>

#include <X11/Xlib.h>

// A host that drives the editor's view through the bare VST3 interfaces, in an order JUCE's own
// hosting never uses: removed() for a view that was never attached, or twice.
namespace vst3_view_life_cycle
{
using namespace Steinberg;

struct Host : public Uncounted<Vst::IHostApplication>
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        name[0] = 0;
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

struct RunLoop : public Uncounted<Linux::IRunLoop>
{
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler*, Linux::FileDescriptor) override { return kResultOk; }
    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler*) override { return kResultOk; }
    tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override { return kResultOk; }
    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override { return kResultOk; }
};

/** The host's frame around the view; it hands out its run loop as hosts on Linux do. */
struct Frame : public IPlugFrame
{
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (queried, Linux::IRunLoop::iid))
            return runLoop.queryInterface (queried, obj);

        if (FUnknownPrivate::iidEqual (queried, IPlugFrame::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }
    tresult PLUGIN_API resizeView (IPlugView*, ViewRect*) override { return kResultOk; }

    RunLoop runLoop;
};

enum class Order
{
    removedBeforeAttached,
    removedTwice
};

/** Loads the bundle's binary, builds its component and controller, and plays the order through
    the editor's view. Returns a description of what failed, or an empty string. */
std::string playOrder (Order order)
{
    const auto binary = BuiltPlugin::getPath (HostedPlugin::Format::vst3)
                            .getChildFile ("Contents/x86_64-linux")
                            .findChildFiles (juce::File::findFiles, false, "*.so")
                            .getFirst();
    auto* library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        return "the binary did not load";

    auto* moduleEntry = (bool (*) (void*)) dlsym (library, "ModuleEntry");
    auto* getFactory = (IPluginFactory * (*) ()) dlsym (library, "GetPluginFactory");

    if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (library))
        return "no entry points";

    auto* factory = getFactory();
    auto [component, controller] = Vst3Instances::create (*factory);

    if (component == nullptr || controller == nullptr)
        return "no component or controller";

    static Host host;
    component->initialize (&host);
    controller->initialize (&host);

    Vst::IConnectionPoint *componentPoint = nullptr, *controllerPoint = nullptr;
    component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
    controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);

    if (componentPoint == nullptr || controllerPoint == nullptr)
        return "no connection points";

    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    auto* view = controller->createView (Vst::ViewType::kEditor);

    if (view == nullptr)
        return "no view";

    static Frame frame;
    view->setFrame (&frame);

    if (order == Order::removedTwice)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return "no display";

        const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1200, 800, 0, 0, 0);
        XMapWindow (display, parent);
        XSync (display, False);

        if (view->attached ((void*) parent, kPlatformTypeX11EmbedWindowID) != kResultOk)
            return "the view did not attach";

        view->removed();
    }

    view->removed();
    return {};
}
} // namespace vst3_view_life_cycle

using namespace vst3_view_life_cycle;

TEST (Vst3ViewLifeCycle, AViewRemovedWithoutBeingAttachedLeavesThePlugInWhole)
{
    // Each order runs in a process of its own: a plug-in that breaks its heap takes that process
    // down, and an alarm ends it should it hang instead.
    for (const auto order : { Order::removedBeforeAttached, Order::removedTwice })
    {
        SCOPED_TRACE ((int) order);
        EXPECT_EXIT (
            {
                alarm (60);
                const auto failure = playOrder (order);

                if (! failure.empty())
                {
                    fprintf (stderr, "%s\n", failure.c_str());
                    _exit (2);
                }

                _exit (0);
            },
            testing::ExitedWithCode (0),
            "");
    }
}
