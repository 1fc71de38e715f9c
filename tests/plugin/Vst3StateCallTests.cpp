#include "BuiltPlugin.h"
#include "Uncounted.h"
#include "Vst3Instances.h"
#include "common/Watchdog.h"

#include "framework/state/StateChunk.h"
#include "processor/ParameterTable.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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

/** The built VST3's factory, its module entered as a host enters it; null when it does not load. */
IPluginFactory* loadFactory()
{
    const auto binary = BuiltPlugin::getPath (HostedPlugin::Format::vst3)
                            .getChildFile ("Contents/x86_64-linux")
                            .findChildFiles (juce::File::findFiles, false, "*.so")
                            .getFirst();
    auto* library = dlopen (binary.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
    {
        ADD_FAILURE() << dlerror();
        return nullptr;
    }

    auto* moduleEntry = (bool (*) (void*)) dlsym (library, "ModuleEntry");
    auto* getFactory = (IPluginFactory * (*) ()) dlsym (library, "GetPluginFactory");
    return moduleEntry != nullptr && getFactory != nullptr && moduleEntry (library) ? getFactory() : nullptr;
}
} // namespace vst3_state_call

TEST (Vst3StateCall, NoRestartRequestArrivesInsideTheHostsStateCalls)
{
    using namespace vst3_state_call;
    const Watchdog watchdog;
    TemporaryHome home;

    auto* factory = loadFactory();
    ASSERT_NE (factory, nullptr);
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

// Ardour 7.3 loading a session that holds the plug-in (VST3Plugin::set_state, VST3PI::load_state):
// on its own thread it first sets the program of the preset last chosen, then writes its saved
// copy of every value into the next block's changes, then restores the chunk: the component's
// state, then the controller's, which JUCE answers "not implemented", so the host reads the
// state back and hands it to the controller once more. A performEdit is not applied at once:
// the value waits in a queue that the next process call empties into that block's changes and
// the host's copy, and no block runs before the whole session has loaded. restartComponent
// (kParamValuesChanged) reads every value from the controller into the host's copy, and queues
// a value that differed too. After the first blocks the host's controls read its copy, which
// hands what the host changed to the controller first.
namespace ardour_session
{
using namespace Steinberg;
using vst3_state_call::PresetStream;

/** One parameter's change in a block. Ardour writes each at sample 0: a later write replaces it. */
struct ValueQueue : public Uncounted<Vst::IParamValueQueue>
{
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return 1; }

    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& pointValue) override
    {
        sampleOffset = 0;
        pointValue = value;
        return index == 0 ? kResultTrue : kResultFalse;
    }

    tresult PLUGIN_API addPoint (int32, Vst::ParamValue pointValue, int32& index) override
    {
        value = pointValue;
        index = 0;
        return kResultTrue;
    }

    Vst::ParamID id = 0;
    Vst::ParamValue value = 0.0;
};

struct ParameterChanges : public Uncounted<Vst::IParameterChanges>
{
    int32 PLUGIN_API getParameterCount() override { return (int32) queues.size(); }

    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return juce::isPositiveAndBelow (index, (int32) queues.size()) ? &queues[(size_t) index] : nullptr;
    }

    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        for (index = 0; index < (int32) queues.size(); ++index)
            if (queues[(size_t) index].id == id)
                return &queues[(size_t) index];

        queues.emplace_back().id = id;
        return &queues.back();
    }

    void set (Vst::ParamID id, Vst::ParamValue value)
    {
        int32 index = 0;
        addParameterData (id, index)->addPoint (0, value, index);
    }

    std::deque<ValueQueue> queues; // a queue handed out stays where it is while others are added
};

/** What a save keeps: the host's copy of every value (Ardour's "Port" nodes) and the chunk. */
struct Session
{
    std::map<Vst::ParamID, Vst::ParamValue> ports;
    juce::MemoryBlock chunk;
};

/** One instance as Ardour 7.3 hosts it. Its thread is Ardour's GUI thread; the plug-in's message
    thread calls performEdit and restartComponent; blocks run on a thread of their own. */
class SessionHost : public Uncounted<Vst::IComponentHandler>
{
public:
    explicit SessionHost (IPluginFactory& factory)
    {
        auto made = Vst3Instances::create (factory);
        component = made.component;
        controller = made.controller;

        if (component == nullptr || controller == nullptr)
            return;

        static vst3_state_call::Host host;
        component->initialize (&host);
        controller->initialize (&host);
        controller->setComponentHandler (this);
        component->queryInterface (Vst::IConnectionPoint::iid, (void**) &componentPoint);
        controller->queryInterface (Vst::IConnectionPoint::iid, (void**) &controllerPoint);
        component->queryInterface (Vst::IAudioProcessor::iid, (void**) &processor);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);

            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programId = info.id;
                programSteps = info.stepCount;
            }
            else if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0)
            {
                titles[juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) info.title))] = info.id;
                copy[info.id] = info.defaultNormalizedValue;
            }
        }

        // VST3PI's constructor hands the component's state to the controller.
        synchroniseStates();

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };

        if (processor != nullptr)
            processor->setupProcessing (setup);

        component->setActive (true);

        if (processor != nullptr)
            processor->setProcessing (true);
    }

    ~SessionHost()
    {
        // Nothing the plug-in posted to this host is left on its way.
        if (isReady())
        {
            int count = 0;

            {
                const std::lock_guard<std::mutex> lock (mutex);
                count = valuesRestarts;
            }

            synchroniseStates();
            awaitValuesRestarts (count + 1);
        }

        if (processor != nullptr)
            processor->setProcessing (false);

        if (component != nullptr)
            component->setActive (false);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }

        vst3_state_call::release (componentPoint);
        vst3_state_call::release (controllerPoint);
        vst3_state_call::release (processor);

        if (controller != nullptr)
        {
            controller->setComponentHandler (nullptr);
            controller->terminate();
        }

        if (component != nullptr)
            component->terminate();

        vst3_state_call::release (controller);
        vst3_state_call::release (component);
    }

    bool isReady() const { return processor != nullptr && programId != Vst::kNoParamId && titles.size() > 3; }
    Vst::ParamID idOf (const juce::String& title) const { return titles.at (title); }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        const std::lock_guard<std::mutex> lock (mutex);

        if (copy.count (id) != 0)
            takeChange (id, value);

        return kResultOk;
    }

    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) == 0)
            return kResultOk;

        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> held;

        for (const auto& entry : titles)
            held.emplace_back (entry.second, controller->getParamNormalized (entry.second));

        const std::lock_guard<std::mutex> lock (mutex);

        for (const auto& [id, value] : held)
        {
            if (copy[id] != value)
            {
                nextBlock.set (id, value);
                takeChange (id, value);
            }
        }

        ++valuesRestarts;
        restarted.notify_all();
        return kResultOk;
    }

    /** Ardour's preset menu on a factory program (VST3PI::set_program). */
    void chooseProgram (int program)
    {
        const auto value = (Vst::ParamValue) program / programSteps;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            nextBlock.set (programId, value);
        }

        controller->setParamNormalized (programId, value);
    }

    /** Ardour's control of a parameter while the plug-in is active (VST3Plugin::set_parameter). */
    void edit (Vst::ParamID id, Vst::ParamValue value)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        takeChange (id, value);
    }

    Session save()
    {
        Session saved;

        {
            const std::lock_guard<std::mutex> lock (mutex);
            saved.ports = copy;
        }

        PresetStream stream;
        component->getState (&stream);
        saved.chunk = stream.bytes;
        return saved;
    }

    /** VST3Plugin::set_state on a session saved with program chosen last. */
    void loadSession (int program, const Session& session)
    {
        controller->setParamNormalized (programId, (Vst::ParamValue) program / programSteps);

        {
            const std::lock_guard<std::mutex> lock (mutex);

            for (const auto& [id, value] : session.ports)
            {
                nextBlock.set (id, value);
                copy[id] = value;
                unshown.insert (id);
            }
        }

        PresetStream stream;
        stream.bytes = session.chunk;
        component->setState (&stream);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);

        if (controller->setComponentState (&stream) != kResultOk)
            synchroniseStates();
    }

    /** One block on the audio thread, the queued changes first. */
    void runBlock() { startBlock (blockSize); }

    void startBlock (int32 numSamples)
    {
        std::thread audio ([this, numSamples]
                           {
                               ParameterChanges changes, output;

                               {
                                   const std::lock_guard<std::mutex> lock (mutex);

                                   for (const auto& [id, value] : queued)
                                   {
                                       nextBlock.set (id, value);
                                       copy[id] = value;
                                       unshown.insert (id);
                                   }

                                   queued.clear();
                                   std::swap (changes.queues, nextBlock.queues);
                               }

                               std::vector<float> left ((size_t) numSamples), right ((size_t) numSamples);
                               float* inChannels[] = { left.data(), right.data() };
                               std::vector<float> outLeft ((size_t) numSamples), outRight ((size_t) numSamples);
                               float* outChannels[] = { outLeft.data(), outRight.data() };
                               Vst::AudioBusBuffers in {}, out {};
                               in.numChannels = out.numChannels = 2;
                               in.channelBuffers32 = inChannels;
                               out.channelBuffers32 = outChannels;

                               Vst::ProcessData data {};
                               data.processMode = Vst::kRealtime;
                               data.symbolicSampleSize = Vst::kSample32;
                               data.numSamples = numSamples;
                               data.numInputs = data.numOutputs = 1;
                               data.inputs = &in;
                               data.outputs = &out;
                               data.inputParameterChanges = &changes;
                               data.outputParameterChanges = &output;
                               processor->process (data);

                               const std::lock_guard<std::mutex> lock (mutex);

                               for (auto& queue : output.queues)
                                   if (copy.count (queue.id) != 0)
                                       copy[queue.id] = queue.value; });
        audio.join();
    }

    /** The host's controls read its copy: a value the host changed goes to the controller first
        (VST3PI::get_parameter). */
    void readControls()
    {
        std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> shown;

        {
            const std::lock_guard<std::mutex> lock (mutex);

            for (auto id : unshown)
                shown.emplace_back (id, copy[id]);

            unshown.clear();
        }

        for (const auto& [id, value] : shown)
            controller->setParamNormalized (id, value);
    }

    /** Until the count of kParamValuesChanged requests has reached count: what the plug-in
        posted before the last of them has arrived too. */
    void awaitValuesRestarts (int count)
    {
        std::unique_lock<std::mutex> lock (mutex);
        restarted.wait (lock, [&]
                        { return valuesRestarts >= count; });
    }

    Vst::ParamValue hostValue (Vst::ParamID id)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return copy[id];
    }

    /** The plug-in's own state, as its chunk holds it. */
    std::unique_ptr<juce::XmlElement> pluginState()
    {
        PresetStream stream;
        component->getState (&stream);
        return StateChunk::read (stream.bytes.getData(), (int) stream.bytes.getSize());
    }

private:
    static constexpr int32 blockSize = 512;

    /** Caller holds the mutex: the host's copy takes the value, which waits for the next block. */
    void takeChange (Vst::ParamID id, Vst::ParamValue value)
    {
        copy[id] = value;
        queued.emplace_back (id, value);
        unshown.insert (id);
    }

    void synchroniseStates()
    {
        PresetStream stream;
        component->getState (&stream);
        stream.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&stream);
    }

    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    Vst::ParamID programId = Vst::kNoParamId;
    int32 programSteps = 1;
    std::map<juce::String, Vst::ParamID> titles;

    std::mutex mutex; // guards everything below
    std::condition_variable restarted;
    int valuesRestarts = 0;
    std::map<Vst::ParamID, Vst::ParamValue> copy;
    std::vector<std::pair<Vst::ParamID, Vst::ParamValue>> queued;
    std::set<Vst::ParamID> unshown;
    ParameterChanges nextBlock;
};
} // namespace ardour_session

/** Program 05 through Ardour's preset menu, three values edited through Ardour's controls,
    saved, and the session loaded again: the edits come back in Ardour's copy and in the
    plug-in, however soon the plug-in's message thread takes what a restore posts. */
TEST (Vst3StateCall, ASessionLoadedAsArdourLoadsItKeepsTheEditsMadeAfterAProgram)
{
    using namespace ardour_session;
    const Watchdog watchdog;
    TemporaryHome home;
    constexpr int program = 5;

    auto* factory = vst3_state_call::loadFactory();
    ASSERT_NE (factory, nullptr);

    auto table = createParameters();
    const auto normalisedOf = [&] (const char* id, double value)
    {
        for (int i = 0; i < table->getNumParameters(); ++i)
            if (table->getParameter (i).getID() == id)
                return (Vst::ParamValue) table->getParameter (i).valueToNormalised (value);

        ADD_FAILURE() << "no parameter " << id;
        return 0.0;
    };

    struct Edit
    {
        const char* id;
        const char* title;
        double value;
    };

    const Edit edits[] = { { "InputTrim", "Input Trim", 0.0 }, { "LatheGain", "Lathe Gain", 9.6 }, { "LatheWidth", "Lathe Width", 60.0 } };

    // Ardour's GUI thread has never processed audio. This process's main thread may have, in
    // another test, and the plug-in takes a thread that has for one that processes audio.
    std::thread gui ([&]
                     {
        Session session;

        {
            SessionHost saving (*factory);
            ASSERT_TRUE (saving.isReady());
            saving.chooseProgram (program);
            saving.runBlock();

            for (const auto& e : edits)
                saving.edit (saving.idOf (e.title), normalisedOf (e.id, e.value));

            saving.runBlock();
            saving.readControls();
            saving.runBlock();
            session = saving.save();
        }

        // Each load is a race between the host's thread, still inside the state call, and the
        // plug-in's message thread: several of them make a lost edit show.
        for (int load = 0; load < 8; ++load)
        {
            SCOPED_TRACE ("load " + juce::String (load));
            SessionHost loading (*factory);
            ASSERT_TRUE (loading.isReady());

            // The restart the constructor's state handover posts comes first.
            loading.awaitValuesRestarts (1);
            loading.loadSession (program, session);

            // The restart the restore posts arrives after whatever the restore posted before it.
            loading.awaitValuesRestarts (2);
            loading.runBlock();
            loading.runBlock();
            loading.readControls();
            loading.runBlock();

            const auto state = loading.pluginState();
            ASSERT_NE (state, nullptr);

            for (const auto& e : edits)
            {
                EXPECT_FLOAT_EQ ((float) loading.hostValue (loading.idOf (e.title)), (float) normalisedOf (e.id, e.value)) << e.id << " in the host";
                EXPECT_DOUBLE_EQ (state->getDoubleAttribute (e.id), e.value) << e.id << " in the plug-in";
            }
        } });
    gui.join();
}
