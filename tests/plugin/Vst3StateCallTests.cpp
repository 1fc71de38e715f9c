#include "BuiltPlugin.h"
#include "Uncounted.h"
#include "Vst3Instances.h"
#include "common/Watchdog.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <condition_variable>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <string>
#include <thread>

// A host that loads a preset as Ardour 7 does: it holds a lock of its own across the state calls
// (IComponent::setState, then IEditController::setComponentState) and takes the same lock in
// restartComponent. A restart request made on the host's thread inside those calls waits for
// the host itself, for good; made afterwards, or from another thread, it only waits its turn.
namespace vst3_state_call
{
using namespace Steinberg;

/** Names itself as Ardour does. */
struct Host : public Uncounted<Vst::IHostApplication>
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const std::u16string ardour (u"Ardour");
        std::copy (ardour.begin(), ardour.end(), name);
        name[ardour.size()] = 0;
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kNotImplemented;
    }
};

struct PresetStream : public Uncounted<IBStream>
{
    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = (int32) juce::jlimit ((juce::int64) 0, (juce::int64) numBytes, (juce::int64) bytes.getSize() - position);
        std::memcpy (buffer, static_cast<const char*> (bytes.getData()) + position, (size_t) count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if ((size_t) position + (size_t) numBytes > bytes.getSize())
            bytes.setSize ((size_t) position + (size_t) numBytes);

        bytes.copyFrom (buffer, (int) position, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position
                                                                      : (int64) bytes.getSize();
        position = juce::jlimit ((int64) 0, (int64) bytes.getSize(), base + pos);

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }

    juce::MemoryBlock bytes;
    int64 position = 0;
};

/** Notes each restart request and whether it came on the host's thread inside a state call. */
struct ComponentHandler : public Uncounted<Vst::IComponentHandler>
{
    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (insideStateCall && std::this_thread::get_id() == stateThread)
            ++requestsInside;
        else
            flagsOutside |= flags;

        arrived.notify_all();
        return kResultOk;
    }

    std::mutex mutex;
    std::condition_variable arrived;
    bool insideStateCall = false;
    std::thread::id stateThread;
    int requestsInside = 0;
    int32 flagsOutside = 0;
};

template <typename Interface>
void release (Interface*& object)
{
    if (object != nullptr)
        object->release();

    object = nullptr;
}
} // namespace vst3_state_call

TEST (Vst3StateCall, NoRestartRequestArrivesInsideTheHostsStateCalls)
{
    using namespace vst3_state_call;
    const Watchdog watchdog;
    TemporaryHome home;

    const auto binary = BuiltPlugin::getPath (HostedPlugin::Format::vst3)
                            .getChildFile ("Contents/x86_64-linux")
                            .findChildFiles (juce::File::findFiles, false, "*.so")
                            .getFirst();
    auto* library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();

    auto* moduleEntry = (bool (*) (void*)) dlsym (library, "ModuleEntry");
    auto* getFactory = (IPluginFactory * (*) ()) dlsym (library, "GetPluginFactory");
    ASSERT_TRUE (moduleEntry != nullptr && getFactory != nullptr && moduleEntry (library));

    auto* factory = getFactory();
    auto [component, controller] = Vst3Instances::create (*factory);

    ASSERT_TRUE (component != nullptr && controller != nullptr);

    static Host host;
    ComponentHandler handler;
    ASSERT_EQ (component->initialize (&host), kResultOk);
    ASSERT_EQ (controller->initialize (&host), kResultOk);
    controller->setComponentHandler (&handler);

    Vst::IConnectionPoint *componentPoint = nullptr, *controllerPoint = nullptr;
    component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
    controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
    ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    // The host saved a preset earlier; now it loads it.
    PresetStream preset;
    ASSERT_EQ (component->getState (&preset), kResultOk);
    ASSERT_GT (preset.bytes.getSize(), 0u);

    for (int load = 0; load < 3; ++load)
    {
        {
            const std::lock_guard<std::mutex> lock (handler.mutex);
            handler.insideStateCall = true;
            handler.stateThread = std::this_thread::get_id();
            handler.flagsOutside = 0;
        }

        preset.seek (0, IBStream::kIBSeekSet, nullptr);
        EXPECT_EQ (component->setState (&preset), kResultTrue);
        preset.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&preset); // the SDK base answers "not implemented"

        std::unique_lock<std::mutex> lock (handler.mutex);
        handler.insideStateCall = false;
        EXPECT_EQ (handler.requestsInside, 0) << "load " << load;

        if (handler.requestsInside != 0)
            break;

        // The host still hears that the values changed, once its call has returned.
        handler.arrived.wait (lock, [&]
                              { return (handler.flagsOutside & Vst::kParamValuesChanged) != 0; });
    }

    componentPoint->disconnect (controllerPoint);
    controllerPoint->disconnect (componentPoint);
    release (componentPoint);
    release (controllerPoint);
    controller->setComponentHandler (nullptr);
    controller->terminate();
    component->terminate();
    release (controller);
    release (component);
}
