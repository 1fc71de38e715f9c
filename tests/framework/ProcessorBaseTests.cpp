#include "TestProcessor.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"

#include "framework/LastInstanceRelease.h"
#include "framework/settings/SettingsStore.h"

#include <algorithm>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace
{
/** A project made of program 5, then the gain set to 0.9; returns the program's gain. */
float saveProgramThenAnEdit (juce::MemoryBlock& project)
{
    TestProcessor saved;
    saved.setCurrentProgram (5);
    const auto programGain = saved.getParamController().getNormalisedValue (TestProcessor::gain);
    saved.getParamController().setParameters ({ { TestProcessor::gain, 0.9f } });
    saved.getStateInformation (project);
    return programGain;
}

struct ProcessorBase : ::testing::Test
{
    TemporaryHome home;

    std::unique_ptr<juce::XmlElement> readSettingsFile (const juce::String& name) const
    {
        return juce::parseXML (home.getMakerFolder().getChildFile (name));
    }
};

juce::String numbered (int n)
{
    return "QVN Corvanta KVO (" + juce::String (n) + ")";
}

/** A thread of the host's that makes the calls it is handed, one at a time, each awaited. As
    the host's audio thread it processes a block before it takes any. */
class HostThread
{
public:
    HostThread (TestProcessor& processor, bool processesAudio)
        : worker ([this, &processor, processesAudio]
                  {
                      if (processesAudio)
                          processor.processFrames (32);

                      std::unique_lock<std::mutex> lock (mutex);

                      for (;;)
                      {
                          wake.wait (lock, [this] { return call != nullptr || quit; });

                          if (call == nullptr)
                              return;

                          call();
                          call = nullptr;
                          wake.notify_all();
                      } })
    {
        run ([] {});
    }

    ~HostThread()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            quit = true;
        }

        wake.notify_all();
        worker.join();
    }

    void run (std::function<void()> f)
    {
        std::unique_lock<std::mutex> lock (mutex);
        call = std::move (f);
        wake.notify_all();
        wake.wait (lock, [this]
                   { return call == nullptr; });
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    std::function<void()> call;
    bool quit = false;
    std::thread worker;
};
} // namespace

TEST_F (ProcessorBase, ConstructionWritesTheMissingSettingsDefaults)
{
    TestProcessor processor;

    auto product = readSettingsFile ("QVN Corvanta KVO.conf");
    ASSERT_NE (product, nullptr);
    auto* rendering = product->getChildByName ("rendering");
    auto* onLoad = product->getChildByName ("on_load");
    ASSERT_NE (rendering, nullptr);
    ASSERT_NE (onLoad, nullptr);
    EXPECT_EQ (rendering->getStringAttribute ("always_highest_quality"), "no");
    EXPECT_EQ (onLoad->getStringAttribute ("AAX_stepped_force_old_behavior"), "0");
    EXPECT_EQ (onLoad->getStringAttribute ("AAX_useLegacyPluginID"), "0");
    EXPECT_FALSE (processor.isAlwaysHighestQuality());

    auto global = readSettingsFile ("global.conf");
    ASSERT_NE (global, nullptr);

    for (auto* id : { "sliderMode", "mouseSensitivity", "useOpenGL", "checkForUpdate", "showUpdateNotifications", "cacheAnalyzedAudioFiles", "id" })
        EXPECT_NE (global->getChildByName (id), nullptr) << id;

    EXPECT_EQ (processor.getGlobalSettings().getParameter (GlobalParamList::mouseSensitivity).getValueAsInt(), 100);
}

TEST_F (ProcessorBase, StoredSettingsWinOverDefaults)
{
    {
        TestProcessor first;
        first.setAlwaysHighestQuality (true);
        first.getParamController().setSetting ("on_load", "AAX_stepped_force_old_behavior", "1");
    }

    TestProcessor second;
    EXPECT_TRUE (second.isAlwaysHighestQuality());
    EXPECT_TRUE (QuendrelLabsAudioProcessor::isSteppedParameterFlagSet());
    EXPECT_FALSE (QuendrelLabsAudioProcessor::isLegacyPluginIdFlagSet());

    second.setAlwaysHighestQuality (false);
    second.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (second.isAlwaysHighestQuality());
}

TEST_F (ProcessorBase, InstancesAreNumberedAndFreedNumbersAreReused)
{
    auto first = std::make_unique<TestProcessor>();
    auto second = std::make_unique<TestProcessor>();
    auto third = std::make_unique<TestProcessor>();

    EXPECT_EQ (first->getInstanceName(), numbered (1));
    EXPECT_EQ (second->getInstanceName(), numbered (2));
    EXPECT_EQ (third->getInstanceName(), numbered (3));
    EXPECT_TRUE (first->hasDefaultName());

    first.reset();
    TestProcessor fourth;
    EXPECT_EQ (fourth.getInstanceName(), numbered (1));
    EXPECT_EQ (QuendrelLabsAudioProcessor::getInstances().size(), 3u);
}

TEST_F (ProcessorBase, RenamingRules)
{
    TestProcessor first, second, third;
    first.setInstanceName ("Bass 2", false);
    third.setInstanceName ("Keys", false);

    struct Case
    {
        const char* typed;
        const char* expected;
    };

    const Case cases[] = {
        { "Lead", "Lead" }, // a free name is taken as it is
        { "Bass 2", "Bass (1)" }, // taken, ends in a digit after a space: numbered
        { "Bass 2", "Bass (1)" }, // its own name never conflicts with itself
        { "Bass 2x", "Bass 2x" }, // free
        { "Keys", "Bass 2x" }, // taken, no trailing digit: unchanged
        { "Pad3", "Pad3" }, // free
    };

    for (auto& c : cases)
    {
        second.setInstanceName (c.typed, false);
        EXPECT_EQ (second.getInstanceName(), c.expected) << c.typed;
        EXPECT_FALSE (second.hasDefaultName());
    }

    EXPECT_FALSE (second.isInstanceNameFree ("Pad3"));
    EXPECT_FALSE (second.isInstanceNameFree ("Bass 2"));
    EXPECT_TRUE (second.isInstanceNameFree ("Bass (1)"));
}

TEST_F (ProcessorBase, TwoInstancesMadeAtOnceGetDifferentNumbers)
{
    std::unique_ptr<TestProcessor> a, b;
    std::thread other ([&]
                       { b = std::make_unique<TestProcessor>(); });
    a = std::make_unique<TestProcessor>();
    other.join();

    EXPECT_NE (a->getInstanceName(), b->getInstanceName());
}

namespace
{
// A process-wide resource of another layer, registered for release as the font registry is.
std::atomic<int> sharedResourceReleases { 0 };

void releaseSharedResource() { ++sharedResourceReleases; }
} // namespace

TEST_F (ProcessorBase, LastInstanceReleasesTheProcessWideObjects)
{
    // The settings store counts its loads: a store still held is not read again.
    auto first = std::make_unique<TestProcessor>();
    auto second = std::make_unique<TestProcessor>();
    sharedResourceReleases = 0;
    LastInstanceRelease::add (&releaseSharedResource);
    LastInstanceRelease::add (&releaseSharedResource);
    const auto loadsWhileHeld = SettingsStore::getGeneration();

    first.reset();
    EXPECT_EQ (sharedResourceReleases, 0);
    first = std::make_unique<TestProcessor>();
    EXPECT_EQ (SettingsStore::getGeneration(), loadsWhileHeld);

    first.reset();
    second.reset();
    EXPECT_EQ (sharedResourceReleases, 1) << "registered twice, released once";
    EXPECT_EQ (LastInstanceRelease::getNumPending(), 0);

    // A new instance afterwards rebuilds the store on first use; a resource built again
    // registers again and goes with the last instance again.
    auto third = std::make_unique<TestProcessor>();
    EXPECT_GT (SettingsStore::getGeneration(), loadsWhileHeld);
    juce::String value;
    EXPECT_TRUE (third->getParamController().getSetting ("rendering", "always_highest_quality", value));
    EXPECT_EQ (value, "no");
    LastInstanceRelease::add (&releaseSharedResource);
    third.reset();
    EXPECT_EQ (sharedResourceReleases, 2);
}

TEST_F (ProcessorBase, BypassParameterIsTheHostBypassKind)
{
    TestProcessor withBypass;
    ASSERT_NE (withBypass.getBypassParameter(), nullptr);
    EXPECT_EQ (withBypass.getBypassParameter()->getName (100), "MasterBypass");

    TestProcessor::Options options;
    options.withBypass = false;
    TestProcessor without (options);
    EXPECT_EQ (without.getBypassParameter(), nullptr);
}

TEST_F (ProcessorBase, ClaimsAnEditorOnlyWhenItMakesOne)
{
    // A host that is told of an editor opens a window for it and may not expect none.
    TestProcessor processor;
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (processor.hasEditor(), editor != nullptr);
}

TEST_F (ProcessorBase, FloatBlocksGoThroughOneReusedDoubleBuffer)
{
    TestProcessor processor;
    processor.prepareToPlay (44100.0, 64);

    juce::MidiBuffer midi;
    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    mono.setSample (0, 3, 0.25f);

    {
        const juce::ScopedLock sl (processor.getCallbackLock());
        processor.processBlock (mono, midi);
        processor.processBlock (mono, midi);

        juce::AudioBuffer<float> stereo (2, 40);
        stereo.clear();
        processor.processBlockBypassed (stereo, midi);
        EXPECT_FLOAT_EQ (stereo.getSample (1, 0), 1.0f); // the missing input channel arrived as zeros
    }

    // The missing channel was processed as zeros and only the present channel came back.
    EXPECT_EQ (processor.processedChannels[0], 2);
    EXPECT_FLOAT_EQ (mono.getSample (0, 3), 4 * 0.25f);
    EXPECT_FLOAT_EQ (mono.getSample (0, 4), 0.0f);
    EXPECT_TRUE (processor.lastBypassed);

    ASSERT_EQ (processor.processedBuffers.size(), 3u);
    EXPECT_EQ (processor.processedBuffers[0], processor.processedBuffers[1]);
    EXPECT_EQ (processor.processedBuffers[1], processor.processedBuffers[2]);
}

TEST_F (ProcessorBase, ProgramsFollowThePresetBank)
{
    TestProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 28);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (99), "N/A");

    // An empty user slot selects nothing, but pending changes are still dispatched.
    processor.getParamController().markChanged (TestProcessor::width);
    processor.setCurrentProgram (20);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.changed, (std::vector<int> { TestProcessor::width }));

    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 3);
}

TEST_F (ProcessorBase, ProgramChangeOnTheAudioThreadIsLeftToTheMessageThread)
{
    TestProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    const auto onAudioThread = [&] (const std::function<void()>& f)
    {
        std::thread audio ([&]
                           {
                               processor.processFrames (32);
                               f(); });
        audio.join();
    };

    // The editor holds the controller lock while the audio thread changes the program twice.
    {
        const LockHeldElsewhere editor (processor.getParamController().getLock());
        onAudioThread ([&]
                       {
                           const juce::ScopedLock sl (processor.getCallbackLock());
                           processor.setCurrentProgram (2);
                           processor.setCurrentProgram (4); });
        EXPECT_TRUE (editor.isHeld()) << "a program change on the audio thread waited for the controller lock";
    }

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    const auto changesBefore = processor.changed.size();

    // The later one is applied on the message thread, and dispatched there as the lock is free.
    ASSERT_TRUE (runMessagesUntil ([&]
                                   { return processor.getCurrentProgram() != 0; }));
    EXPECT_EQ (processor.getCurrentProgram(), 4);
    ASSERT_GT (processor.changed.size(), changesBefore);

    for (auto i = changesBefore; i < processor.changed.size(); ++i)
        EXPECT_EQ (processor.changedOnThreads[i], std::this_thread::get_id());

    // A host thread that processes no audio selects at once.
    std::thread host ([&]
                      { processor.setCurrentProgram (3); });
    host.join();
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    // A selection on the message thread, or a state load, is newer than a change on its way;
    // the state shows the program it was made in.
    juce::MemoryBlock stateOfProgram3;
    processor.getStateInformation (stateOfProgram3);

    struct Case
    {
        const char* what;
        std::function<void()> newer;
        int expected;
    };

    const Case cases[] = {
        { "selection", [&]
          { processor.setCurrentProgram (1); },
          1 },
        { "state load", [&]
          { processor.setStateInformation (stateOfProgram3.getData(), (int) stateOfProgram3.getSize()); },
          3 },
    };

    for (auto& c : cases)
    {
        onAudioThread ([&]
                       { processor.setCurrentProgram (5); });
        c.newer();
        runMessagesUntil ([]
                          { return false; },
                          150);
        EXPECT_EQ (processor.getCurrentProgram(), c.expected) << c.what;
    }
}

/** A host that sets the program, then restores, may take the program's reports for edits of
    its own and write them back after the restore, as Ardour does with its controls, later than
    an echo is awaited: it is shown what the restore gave before it does. */
TEST_F (ProcessorBase, AHostWritingBackReportsAfterItsRestoreWritesTheRestoredValues)
{
    const Watchdog watchdog;

    // The project: program 5, then an edit of the gain.
    juce::MemoryBlock project;
    const auto programGain = saveProgramThenAnEdit (project);

    ASSERT_NE (programGain, 0.9f);

    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    TestProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor.prepareToPlay (44100.0, 512);
    HostRecorder host;
    processor.addListener (&host);

    // The host loads the project on a thread of its own: program first, then the state.
    std::atomic<bool> loaded { false };
    std::thread loader ([&]
                        {
                            processor.setCurrentProgram (5);
                            processor.setStateInformation (project.getData(), (int) project.getSize());
                            loaded = true; });
    EXPECT_TRUE (runMessagesUntil ([&]
                                   { return loaded.load(); }));
    loader.join();

    auto& gain = *processor.getParameters()[TestProcessor::gain];
    const auto restored = gain.getValue();
    const auto hostCopy = [&]
    {
        float last = -1.0f;

        for (const auto& [index, value] : host.values)
            if (index == TestProcessor::gain)
                last = value;

        return last;
    };

    // The restored values may already have followed the program's by now: look for the report
    // among everything the host was shown.
    const auto programReport = processor.getParamController().toHostNormalised (TestProcessor::gain, programGain);
    ASSERT_TRUE (std::any_of (host.values.begin(), host.values.end(), [&] (const auto& entry)
                              { return entry.first == TestProcessor::gain && juce::approximatelyEqual (entry.second, programReport); }))
        << "the program was reported";
    EXPECT_TRUE (runMessagesUntil ([&]
                                   { return hostCopy() == restored; }))
        << "the host was not shown the restored value";

    // The host writes its copy back after audio has run: no echo is awaited any more.
    std::thread audio ([&]
                       { processor.processFrames (32); });
    audio.join();
    gain.setValue (hostCopy());
    EXPECT_FLOAT_EQ (processor.getParamController().getNormalisedValue (TestProcessor::gain), 0.9f);
    processor.removeListener (&host);
}

namespace
{
/** JUCE's VST3 wrapper as the host hears through it: a value reported on the message thread
    reaches the host, unless the host's state call runs (the wrapper's inSetState), where the
    wrapper drops it. */
struct Vst3StateCallModel : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            return;

        if (inStateCall.load())
            ++dropped;
        else
            told.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    /** The last value of index the host was told; -1 when none. */
    float lastTold (int index) const
    {
        float last = -1.0f;

        for (const auto& [i, value] : told)
            if (i == index)
                last = value;

        return last;
    }

    std::atomic<bool> inStateCall { false }; // set by the host's thread around its state call
    int dropped = 0; // message thread only
    std::vector<std::pair<int, float>> told; // message thread only
};

/** Another thread than the message thread: returns once the message thread has run every
    message posted before. */
void awaitMessagesPostedSoFar()
{
    const auto ran = std::make_shared<juce::WaitableEvent>();
    juce::MessageManager::callAsync ([ran]
                                     { ran->signal(); });
    ran->wait();
}

/** Holds the message thread at a message of its own: what is posted after hold runs only once
    release is called. */
class MessageThreadHold
{
public:
    void hold()
    {
        released->reset();
        juce::MessageManager::callAsync ([r = released]
                                         { r->wait(); });
    }

    void release() { released->signal(); }

private:
    std::shared_ptr<juce::WaitableEvent> released = std::make_shared<juce::WaitableEvent> (true);
};

} // namespace

/** A VST3 host that sets a program, then restores its project, holds the program's reports and
    writes them back unless it is told the restored values; JUCE's wrapper drops what the
    plug-in reports while the host's state call runs. Inside the last call (ours, or the
    wrapper's share after ours has returned) the message thread runs everything posted so far:
    whatever the restore posted, and a report posted before a call began. It is held from there
    until the host's thread has left the call, so that the order decides, not the machine's
    speed. Then the host hands the controller the state, which reads the program. */
TEST_F (ProcessorBase, AVst3HostIsToldTheRestoredValuesAfterItsStateCallsReturn)
{
    const Watchdog watchdog;
    juce::MemoryBlock project;
    const auto programGain = saveProgramThenAnEdit (project);

    ASSERT_NE (programGain, 0.9f);

    struct Case
    {
        const char* what;
        int restores; // the message thread runs everything posted so far inside the last
        bool inWrappersShare; // after our share of the last call has returned
    };

    const Case cases[] = {
        { "one restore", 1, false },
        { "a second restore while the first one's report waits", 2, false },
        { "the message thread runs before the wrapper's share of the call returns", 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        TestProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.prepareToPlay (44100.0, 512);
        Vst3StateCallModel wrapper;
        processor.addListener (&wrapper);
        MessageThreadHold hold;
        int restores = 0; // the host's thread's

        const auto runPostedSoFar = [&]
        {
            hold.release();
            awaitMessagesPostedSoFar();
            hold.hold();
        };

        processor.onRestore = [&]
        {
            if (++restores == c.restores && ! c.inWrappersShare)
                runPostedSoFar();
        };

        const auto loaded = std::make_shared<std::atomic<bool>> (false);
        std::thread host ([&]
                          {
                              processor.setCurrentProgram (5);
                              hold.hold();

                              for (int i = 0; i < c.restores; ++i)
                              {
                                  wrapper.inStateCall = true;
                                  processor.setStateInformation (project.getData(), (int) project.getSize());

                                  if (i == c.restores - 1 && c.inWrappersShare)
                                      runPostedSoFar();

                                  wrapper.inStateCall = false;
                              }

                              // JUCE's VST3 controller takes the restored state.
                              processor.getCurrentProgram();

                              // After whatever the calls posted.
                              juce::MessageManager::callAsync ([loaded]
                                                               { *loaded = true; });
                              hold.release(); });
        const auto ran = runMessagesUntil ([&]
                                           { return loaded->load(); });
        host.join();
        processor.removeListener (&wrapper);
        ASSERT_TRUE (ran) << "the host's calls never ended";

        const auto programReport = processor.getParamController().toHostNormalised (TestProcessor::gain, programGain);
        ASSERT_TRUE (std::any_of (wrapper.told.begin(), wrapper.told.end(), [&] (const auto& entry)
                                  { return entry.first == TestProcessor::gain && juce::approximatelyEqual (entry.second, programReport); }))
            << "the program was reported";
        EXPECT_FLOAT_EQ (wrapper.lastTold (TestProcessor::gain), processor.getParameters()[TestProcessor::gain]->getValue())
            << "the host was not told the restored value; reports dropped inside its calls: " << wrapper.dropped;
    }
}

/** A host may queue a program's reports as edits of its own and hand them back after a restore
    it makes next (JUCE's VST3 host does, from its timer or at its next save): the restore
    stands, only that one echo is left unapplied, and the host, which holds the echo, is shown
    at once what the restore gave: after its call, from the message thread, in either format
    and whether the echo came on a thread of the host's own or on its audio thread. */
TEST_F (ProcessorBase, AProgramsReportHandedBackAfterALaterRestoreIsNotApplied)
{
    juce::MemoryBlock project;
    const auto programGain = saveProgramThenAnEdit (project);

    ASSERT_NE (programGain, 0.9f);
    constexpr float hostEdit = 0.3f;
    constexpr float restored = 0.9f;
    constexpr float report = -1.0f; // the program's value, as it was reported

    /** A host write of value, after a save if asked; expected is what the parameter then holds. */
    struct Write
    {
        float value;
        bool saveFirst;
        float expected;
    };

    struct Case
    {
        const char* what;
        std::vector<Write> writes;
    };

    // The echo is the report's own value; what follows it is the host's. A write of the value
    // held tells nothing and leaves the echo awaited.
    const Case cases[] = {
        { "the echo, then the same value again", { { report, false, restored }, { report, false, report } } },
        { "the restored value, then the echo", { { restored, false, restored }, { report, false, restored } } },
        { "an edit of the host's, then the report's value", { { hostEdit, false, hostEdit }, { report, false, report } } },
        { "a save, then the report's value", { { report, true, report } } },
    };

    // The writes come on a thread of the host's own, as its queue is handed on, or on its audio
    // thread, which processed a block before the program and writes before its next one.
    struct Host
    {
        const char* what;
        juce::AudioProcessor::WrapperType format;
        bool audioThread;
    };

    const Host hosts[] = {
        { "VST3, a host thread", juce::AudioProcessor::wrapperType_VST3, false },
        { "VST3, the audio thread", juce::AudioProcessor::wrapperType_VST3, true },
        { "VST2, a host thread", juce::AudioProcessor::wrapperType_VST, false },
        { "VST2, the audio thread", juce::AudioProcessor::wrapperType_VST, true },
    };

    const Watchdog watchdog;

    for (const auto& h : hosts)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            SCOPED_TRACE (h.what);
            juce::AudioProcessor::setTypeOfNextNewPlugin (h.format);
            TestProcessor processor;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
            processor.prepareToPlay (44100.0, 512);
            HostThread hostThread (processor, h.audioThread);
            HostRecorder host;
            processor.addListener (&host);
            auto& controller = processor.getParamController();
            const auto normalised = [&] (float value)
            { return value == report ? programGain : value; };

            processor.setCurrentProgram (5);
            ASSERT_FALSE (host.values.empty()) << "the program was reported";
            processor.setStateInformation (project.getData(), (int) project.getSize());
            ASSERT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::gain), restored);

            // The host's loop runs: what goes out after a restore by itself has gone.
            dispatchPendingMessages();

            for (const auto& w : c.writes)
            {
                juce::MemoryBlock ignored;

                if (w.saveFirst)
                    processor.getStateInformation (ignored);

                // The restored value is written as the host reads it back.
                auto& gain = *processor.getParameters()[TestProcessor::gain];
                const auto written = w.value == restored ? gain.getValue() : controller.toHostNormalised (TestProcessor::gain, normalised (w.value));
                host.values.clear();
                hostThread.run ([&]
                                { gain.setValue (written); });
                EXPECT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::gain), normalised (w.expected));

                // An echo left unapplied: the host, which holds it, is shown the restored value
                // without a save. Not inside its call, where a wrapper drops what it is told.
                if (w.value == report && w.expected == restored)
                {
                    EXPECT_TRUE (host.values.empty()) << "the host was told inside its own call";
                    const auto shown = [&]
                    {
                        const auto last = std::find_if (host.values.rbegin(), host.values.rend(), [] (const auto& v)
                                                        { return v.first == TestProcessor::gain; });
                        return last != host.values.rend() && juce::approximatelyEqual (last->second, controller.toHostNormalised (TestProcessor::gain, restored));
                    };
                    EXPECT_TRUE (runMessagesUntil (shown)) << "the host was not shown the restored value";
                }
            }

            processor.removeListener (&host);
        }
    }
}

/** A user who picks the program's value after a restore gets it: a report of the program is
    awaited back only when it was still out at the restore, and only until the first block, the
    first save or a short time after the restore. */
TEST_F (ProcessorBase, AUsersPickOfAProgramsValueAfterTheEchoWindowApplies)
{
    juce::MemoryBlock project;
    const auto programGain = saveProgramThenAnEdit (project);
    constexpr auto longerThanTheWindow = (int) ReportEchoes::windowMs + 50;

    struct Case
    {
        const char* what;
        int programToRestoreMs;
        bool blockAfterRestore;
        int restoreToEditMs;
    };

    const Case cases[] = {
        { "the program long before the restore", longerThanTheWindow, false, 0 },
        { "a block after the restore", 0, true, 0 },
        { "the pick long after the restore", 0, false, longerThanTheWindow },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
        TestProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.prepareToPlay (44100.0, 512);
        auto& controller = processor.getParamController();
        auto& gain = *processor.getParameters()[TestProcessor::gain];

        processor.setCurrentProgram (5);
        const auto pick = gain.getValue();
        juce::Thread::sleep (c.programToRestoreMs);
        processor.setStateInformation (project.getData(), (int) project.getSize());
        ASSERT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::gain), 0.9f);

        if (c.blockAfterRestore)
        {
            std::thread audio ([&]
                               { processor.processFrames (32); });
            audio.join();
        }

        juce::Thread::sleep (c.restoreToEditMs);
        std::thread hostThread ([&]
                                { gain.setValue (pick); });
        hostThread.join();
        EXPECT_FLOAT_EQ (controller.getNormalisedValue (TestProcessor::gain), programGain);
    }
}

TEST_F (ProcessorBase, ASaveHoldsTheProgramChangeOnItsWayAndNoneLandsInsideIt)
{
    TestProcessor processor;
    processor.prepareToPlay (44100.0, 512);

    // Program 5 holds a gain of its own.
    juce::MemoryBlock program0, program5, saved;
    processor.setCurrentProgram (5);
    processor.getParamController().setParameters ({ { TestProcessor::gain, 0.9f } });
    processor.getStateInformation (program5);
    processor.setCurrentProgram (0);
    processor.getStateInformation (program0);
    ASSERT_NE (program5, program0);

    // The thread that processed a block goes on as the host's: its change is deferred, and
    // its save comes before the message thread has run. The product's share sees it too.
    float gainInProductShare = -1.0f;
    processor.onStoreState = [&]
    { gainInProductShare = processor.getParamController().getNormalisedValue (TestProcessor::gain); };

    std::thread host ([&]
                      {
                          processor.processFrames (32);
                          processor.setCurrentProgram (5);
                          processor.getStateInformation (saved); });
    host.join();

    EXPECT_EQ (saved, program5);
    EXPECT_EQ (processor.getCurrentProgram(), 5);
    EXPECT_EQ (gainInProductShare, 0.9f);

    // A change that arrives while a save runs on another thread waits for that save: the
    // message thread polls for it meanwhile, but applies it only after.
    processor.setCurrentProgram (0);
    std::atomic<bool> inProductShare { false }, resume { false };
    processor.onStoreState = [&]
    {
        std::thread audio ([&]
                           {
                               processor.processFrames (32);
                               processor.setCurrentProgram (5); });
        audio.join();
        inProductShare = true;

        while (! resume)
            std::this_thread::yield();
    };

    {
        const Watchdog watchdog;
        std::thread saver ([&]
                           { processor.getStateInformation (saved); });
        EXPECT_TRUE (runMessagesUntil ([&]
                                       { return inProductShare.load(); }));
        runMessagesUntil ([]
                          { return false; },
                          150);
        resume = true;
        saver.join();
    }

    EXPECT_EQ (saved, program0) << "a program change landed inside the save";
    processor.onStoreState = nullptr;
    EXPECT_TRUE (runMessagesUntil ([&]
                                   { return processor.getCurrentProgram() == 5; }))
        << "the change was lost";
}

TEST_F (ProcessorBase, EveryPrepareSetsTheRestartedFlag)
{
    TestProcessor processor;
    EXPECT_FALSE (processor.takeRestarted());

    // Two prepares before the editor looks count once; taking the flag clears it.
    processor.prepareToPlay (44100.0, 256);
    processor.releaseResources();
    processor.prepareToPlay (48000.0, 512);
    EXPECT_TRUE (processor.takeRestarted());
    EXPECT_FALSE (processor.takeRestarted());

    // A new editor starts from a clear flag.
    processor.prepareToPlay (48000.0, 512);
    processor.clearRestarted();
    EXPECT_FALSE (processor.takeRestarted());
}

TEST_F (ProcessorBase, LatencyIsAppliedOnlyWhileAudioIsNotRunning)
{
    TestProcessor processor;
    HostRecorder host;
    processor.addListener (&host);

    processor.requestLatency (128);
    EXPECT_EQ (processor.getLatencySamples(), 128);
    EXPECT_TRUE (host.latencyChanged);
    EXPECT_FALSE (processor.takePendingLatencyChange (false));

    processor.prepareToPlay (44100.0, 256);
    processor.requestLatency (256);
    EXPECT_EQ (processor.getLatencySamples(), 128);
    EXPECT_EQ (processor.getRequestedLatency(), 256);
    EXPECT_TRUE (processor.takePendingLatencyChange (false));
    EXPECT_TRUE (processor.takePendingLatencyChange (true));
    EXPECT_FALSE (processor.takePendingLatencyChange (false));

    processor.requestLatency (300);
    processor.releaseResources();
    EXPECT_FALSE (processor.takePendingLatencyChange (false));
    EXPECT_EQ (processor.getRequestedLatency(), 128);

    processor.requestLatency (128); // equal to the requested one: nothing to do
    EXPECT_EQ (processor.getLatencySamples(), 128);
    processor.removeListener (&host);
}

TEST_F (ProcessorBase, LatencyWhileAudioRunsFollowsTheWrapper)
{
    struct Case
    {
        juce::AudioProcessor::WrapperType wrapper;
        bool hostIsReaper;
        bool appliedNow;
    };

    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_VST3, true, false },
        { juce::AudioProcessor::wrapperType_VST, false, false },
        { juce::AudioProcessor::wrapperType_AAX, false, true },
        { juce::AudioProcessor::wrapperType_AudioUnit, true, true },
        { juce::AudioProcessor::wrapperType_AudioUnit, false, false }, // neither REAPER nor Logic
    };

    for (auto& c : cases)
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (c.wrapper);
        TestProcessor::Options options;
        options.hostIsReaper = c.hostIsReaper;
        TestProcessor processor (options);
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        processor.prepareToPlay (44100.0, 256); // without REAPER's engine state, prepared means running
        processor.requestLatency (64);
        EXPECT_EQ (processor.getLatencySamples(), c.appliedNow ? 64 : 0) << c.wrapper;
        EXPECT_NE (processor.takePendingLatencyChange (false), c.appliedNow) << c.wrapper;
    }
}

TEST_F (ProcessorBase, VendorCalls)
{
    TestProcessor processor;
    constexpr juce::pointer_sized_int beef = 0xBEEF;

    struct StepCase
    {
        juce::pointer_sized_int index;
        juce::pointer_sized_int expected;
    };

    for (auto c : { StepCase { TestProcessor::diameter, beef }, StepCase { TestProcessor::active, beef }, StepCase { TestProcessor::width, 0 }, StepCase { TestProcessor::gain, 0 }, StepCase { -1, 0 }, StepCase { 1LL << 32, 0 }, StepCase { TestProcessor::numParameters, 0 } })
        EXPECT_EQ (processor.handleVstManufacturerSpecific (8, c.index, nullptr, 0.0f), c.expected) << c.index;

    struct TextCase
    {
        juce::pointer_sized_int index;
        const char* text;
        juce::pointer_sized_int expected;
        juce::String written;
    };

    const auto gainOfMinus6 = juce::String (processor.getParamController().getParameter (TestProcessor::gain).valueToNormalised (-6.0), 6);

    const TextCase cases[] = {
        { TestProcessor::gain, "-6", beef, gainOfMinus6 },
        { TestProcessor::diameter, "10", beef, "0.500000" },
        { TestProcessor::width, "abc", beef, "" },
        { TestProcessor::width, "50", beef, "0.250000" },
    };

    for (auto& c : cases)
    {
        char buffer[256] = {};
        strcpy (buffer, c.text);
        EXPECT_EQ (processor.handleVstManufacturerSpecific (27, c.index, buffer, 0.0f), c.expected) << c.text;
        EXPECT_EQ (juce::String (buffer), c.written) << c.text;
    }

    EXPECT_EQ (processor.handleVstManufacturerSpecific (27, TestProcessor::gain, nullptr, 0.0f), 0);
    EXPECT_EQ (processor.handleVstManufacturerSpecific (9, TestProcessor::gain, nullptr, 0.0f), 0);
    EXPECT_EQ (processor.handleVstPluginCanDo (0, 0, (void*) "hasCockosExtensions", 0.0f), 0);

    // A text without its terminating zero is read no further than 256 bytes.
    std::vector<char> unterminated (300, 'x');
    unterminated[299] = 0;
    EXPECT_EQ (processor.handleVstManufacturerSpecific (27, TestProcessor::width, unterminated.data(), 0.0f), beef);
    EXPECT_EQ (std::string (unterminated.data()), "");
    EXPECT_EQ (unterminated[1], 'x');
}
