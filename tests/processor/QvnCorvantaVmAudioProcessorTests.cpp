#include "common/TemporaryHome.h"
#include "common/Watchdog.h"
#include "processor/GuiDataId.h"
#include "processor/ParameterTable.h"
#include "processor/QvnCorvantaVmAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
/** What a format wrapper does around each block: the callback lock, then processBlock. */
void processAsWrapper (QvnCorvantaVmAudioProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (buffer, midi);
}
} // namespace

class LatheProcessor : public testing::Test
{
protected:
    TemporaryHome home;
    QvnCorvantaVmAudioProcessor processor;
    ParamController& params = processor.getParamController();
};

TEST_F (LatheProcessor, StartsWithOneSideAFreshSeedAndNoTail)
{
    EXPECT_EQ (processor.getStateElement().getIntAttribute ("side_count"), 1);
    EXPECT_GE (processor.getSeed(), 0);
    EXPECT_LE (processor.getSeed(), 9999998);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (params.getNumParameters(), 43);
}

// The names come from the build's one statement of the product; what hosts and files store
// must not move with it.
TEST_F (LatheProcessor, StoredNamesAreTheProductsOwn)
{
    EXPECT_EQ (processor.getName(), "QVN Corvanta KVO");
    EXPECT_EQ (processor.getProductInfo().version, "1.0.5");
    EXPECT_EQ (params.getSettingsFileName(), "QVN Corvanta KVO.conf");
    EXPECT_EQ (juce::File (params.getSettingsFilePath()).getParentDirectory().getFileName(), "Quendrel Labs");

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    const auto root = processor.getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "QVNCorvantaKVO");

    juce::String value;
    ASSERT_TRUE (params.getSetting ("rendering", "always_highest_quality", value));
    const auto settings = juce::XmlDocument::parse (juce::File (params.getSettingsFilePath()));
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getTagName(), "QuendrelLabs");
}

TEST_F (LatheProcessor, ANewSeedAsksForThePickupToBeSetUpAgain)
{
    params.testAndClearChangeBits (pickupTypeIndex, Parameter::changeDispatch);

    for (int i = 0; i < 20; ++i)
    {
        processor.newRandomSeed();
        EXPECT_GE (processor.getSeed(), 0);
        EXPECT_LE (processor.getSeed(), 9999998);
        EXPECT_TRUE (params.testAndClearChangeBits (pickupTypeIndex, Parameter::changeDispatch));
    }
}

TEST_F (LatheProcessor, SavesAndRestoresItsSeed)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    QvnCorvantaVmAudioProcessor other;
    other.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (other.getSeed(), processor.getSeed());
}

TEST_F (LatheProcessor, TheAutomatedPlayheadPositionSpansThirtyMinutes)
{
    processor.prepareToPlay (48000.0, 512);
    params.setParameterWithoutHistory (automatedPlayheadIndex, 1.0f);
    params.setParameterWithoutHistory (automatedPlayheadPositionIndex, 0.5f);
    processor.parameterChanged (automatedPlayheadIndex);
    processor.parameterChanged (automatedPlayheadPositionIndex);

    juce::AudioPlayHead::PositionInfo info;
    ASSERT_TRUE (processor.getPlayPosition (info));
    EXPECT_EQ (*info.getTimeInSamples(), 43200000);
    EXPECT_DOUBLE_EQ (*info.getTimeInSeconds(), 900.0);
    EXPECT_TRUE (info.getIsPlaying());
}

TEST_F (LatheProcessor, WithoutAPlayHeadTheSnapshotRunsOnTheBlockCount)
{
    processor.prepareToPlay (48000.0, 480);
    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();

    for (int i = 0; i < 100; ++i)
        processAsWrapper (processor, buffer);

    const auto snapshot = processor.getPlayheadSnapshot();
    EXPECT_EQ (snapshot.valid, 0);
    EXPECT_DOUBLE_EQ (snapshot.time, 1.0);
}

// Prepare and state restore dispatch parameter changes under the callback lock, while a
// dispatch under the callback lock (the audio thread's poll, or a host thread that got the
// lock) enters the engine lock for a quality change: the two must never meet in opposite orders.
TEST_F (LatheProcessor, PrepareAndRestoreNeverDeadlockWithQualityChangesUnderTheCallbackLock)
{
    const Watchdog watchdog;
    processor.prepareToPlay (48000.0, 64);
    juce::MemoryBlock state;
    processor.getStateInformation (state);

    std::atomic<bool> stop { false };
    std::atomic<int> changes { 0 };

    std::thread dispatcher ([&]
                            {
        for (int round = 0; ! stop; ++round)
        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.setQuality (static_cast<Quality> (round % 2));
            ++changes;
        } });

    const auto deadline = juce::Time::getMillisecondCounter() + 1000;

    for (int round = 0; juce::Time::getMillisecondCounter() < deadline; ++round)
    {
        params.setParameterWithoutHistory (qualityIndex, (float) (round % 2));

        if (round % 2 == 0)
            processor.prepareToPlay (48000.0, 64);
        else
            processor.setStateInformation (state.getData(), (int) state.getSize());
    }

    stop = true;
    dispatcher.join();
    EXPECT_GT (changes.load(), 0);
}

TEST_F (LatheProcessor, OfflineRendersUseTheHighestQualityWhenTheUserAskedForIt)
{
    processor.setAlwaysHighestQuality (true);
    processor.setNonRealtime (true);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getEngine().getQuality(), Quality::highest);
    processor.releaseResources();

    // Playing in real time, the parameter's "Precise" holds.
    processor.setNonRealtime (false);
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getEngine().getQuality(), Quality::precise);
    EXPECT_EQ (processor.getLatencySamples(), (int) processor.getEngine().getLatencySamples());
}

TEST_F (LatheProcessor, RunsMonoToMono)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (processor.setBusesLayout (mono));

    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (1, 256);
    double energy = 0.0;

    for (int b = 0; b < 200; ++b)
    {
        for (int i = 0; i < 256; ++i)
            buffer.setSample (0, i, 0.3f * std::sin (0.02f * (float) (b * 256 + i)));

        processAsWrapper (processor, buffer);

        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
            energy += buffer.getSample (0, i) * buffer.getSample (0, i);
        }
    }

    EXPECT_GT (energy, 1.0);
}

// A quality change made while the audio ran leaves its latency pending for the editor; a prepare
// that follows reports its own latency, and the stale request must not be applied after it.
TEST_F (LatheProcessor, PrepareSettlesALatencyChangeStillPending)
{
    processor.prepareToPlay (96000.0, 512);
    const auto precise = processor.getLatencySamples();
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();

    processor.getParameters()[qualityIndex]->setValue (0.0f);

    for (int i = 0; i < 8; ++i)
        processAsWrapper (processor, buffer);

    ASSERT_EQ (processor.getEngine().getQuality(), Quality::eco);
    ASSERT_NE (processor.getRequestedLatency(), precise) << "the two qualities share a latency at this rate";
    ASSERT_TRUE (processor.takePendingLatencyChange (false));

    processor.prepareToPlay (48000.0, 512);
    EXPECT_FALSE (processor.takePendingLatencyChange (false));
    EXPECT_EQ (processor.getLatencySamples(), (int) processor.getEngine().getLatencySamples());
    EXPECT_EQ (processor.getRequestedLatency(), processor.getLatencySamples());
}

// A host may restore a state from its own thread while a block runs under the callback lock:
// the restored seed reaches the engine only once that block is over.
TEST_F (LatheProcessor, RestoreWaitsForTheRunningBlockBeforeItPreparesTheEngine)
{
    const Watchdog watchdog;
    processor.prepareToPlay (48000.0, 512);
    QvnCorvantaVmAudioProcessor other;

    while (other.getSeed() == processor.getSeed())
        other.newRandomSeed();

    juce::MemoryBlock state;
    other.getStateInformation (state);
    const auto before = processor.getSeed();
    std::atomic<bool> restored { false };

    processor.getCallbackLock().enter();
    std::thread host ([&]
                      {
        processor.setStateInformation (state.getData(), (int) state.getSize());
        restored = true; });

    juce::Thread::sleep (100);
    EXPECT_FALSE (restored.load());
    EXPECT_EQ (processor.getSeed(), before) << "the engine was prepared while a block ran";
    processor.getCallbackLock().exit();

    host.join();
    EXPECT_EQ (processor.getSeed(), other.getSeed());
}

// Bypassed, the output is the dry path alone: after a second prepare it must start silent for
// the latency and then carry the input, with nothing left over from before.
TEST_F (LatheProcessor, APrepareEmptiesTheDryPathAndKeepsItAtTheLatency)
{
    params.setParameterFromHost (masterBypassIndex, 1.0f);
    juce::AudioBuffer<float> buffer (2, 256);

    const auto fill = [&buffer] (int block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f + 0.001f * (float) ((block * 256 + i) % 300) + 0.1f * (float) c);
    };

    for (int round = 0; round < 2; ++round)
    {
        processor.prepareToPlay (48000.0, 256);
        const auto latency = processor.getLatencySamples();
        ASSERT_GT (latency, 0);
        std::vector<float> in[2], out[2];

        for (int block = 0; block * 256 < latency + 1024; ++block)
        {
            fill (block);

            for (int c = 0; c < 2; ++c)
                in[c].insert (in[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 256);

            processAsWrapper (processor, buffer);

            for (int c = 0; c < 2; ++c)
                out[c].insert (out[c].end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + 256);
        }

        for (int c = 0; c < 2; ++c)
        {
            for (size_t t = 0; t < out[c].size(); ++t)
            {
                const auto expected = t < (size_t) latency ? 0.0f : in[c][t - (size_t) latency];
                ASSERT_EQ (out[c][t], expected) << "prepare " << round << ", channel " << c << ", frame " << t;
            }
        }
    }
}

// A quality change while the audio runs moves the latency: the bypassed programme comes out
// after the new latency at once, not after the one prepare found.
TEST_F (LatheProcessor, AQualityChangeWhileRunningKeepsTheDryPathAtTheLatency)
{
    params.setParameterFromHost (masterBypassIndex, 1.0f);
    params.setParameterFromHost (qualityIndex, 1.0f);
    processor.prepareToPlay (48000.0, 256);
    const auto before = (int) processor.getEngine().getLatencySamples();
    juce::AudioBuffer<float> buffer (2, 256);

    const auto processSilence = [&] (int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            buffer.clear();
            processAsWrapper (processor, buffer);
        }
    };

    processSilence (4);

    // The host automates "Quality" to "Eco"; the audio thread's poll applies it.
    params.setParameterFromHost (qualityIndex, 0.0f);
    processSilence (2 * parameterCount * 32 / 256 + 2);
    ASSERT_EQ (processor.getEngine().getQuality(), Quality::eco);
    const auto after = (int) processor.getEngine().getLatencySamples();
    ASSERT_NE (after, before);

    // Silence has filled the delay; an impulse shows where the dry path ends.
    std::vector<float> out;
    const int blocks = (after + 512) / 256 + 1;

    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();

        if (block == 0)
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, 0, 0.5f);

        processAsWrapper (processor, buffer);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
    }

    for (int t = 0; t < (int) out.size(); ++t)
        ASSERT_EQ (out[(size_t) t], t == after ? 0.5f : 0.0f) << "frame " << t << ", latency " << before << " then " << after;
}

// The rate-dependent parameters are marked again only when the engine is really prepared again.
TEST_F (LatheProcessor, OnlyAQualityChangePreparesTheEngineAgain)
{
    processor.prepareToPlay (48000.0, 512);
    const int rateDependent[] = { discSpeedRPMIndex, ellipticalHPFreqIndex, hpFreqIndex, velocityLPFreqIndex, pickupTypeIndex };
    const auto quality = processor.getEngine().getQuality();
    const auto other = quality == Quality::eco ? Quality::precise : Quality::eco;

    for (const auto& [next, prepares] : { std::pair { quality, false }, std::pair { other, true } })
    {
        for (auto index : rateDependent)
            params.testAndClearChangeBits (index, Parameter::changeDispatch);

        processor.setQuality (next);
        EXPECT_EQ (processor.getEngine().getQuality(), next);

        for (auto index : rateDependent)
            EXPECT_EQ (params.testAndClearChangeBits (index, Parameter::changeDispatch), prepares) << "quality " << (int) next << ", parameter " << index;
    }
}

// Prepare moves the engine through every quality under the engine lock to reserve memory: a
// quality change made meanwhile must not take the passing value for the one in force.
TEST_F (LatheProcessor, AQualityChangeDuringPrepareIsNotMistakenForTheOneInForce)
{
    processor.prepareToPlay (48000.0, 512);
    const auto inForce = processor.getEngine().getQuality();
    const auto next = inForce == Quality::eco ? Quality::precise : Quality::eco;
    std::atomic<bool> returned { false };
    std::thread change;

    {
        const juce::ScopedLock lock (processor.getEngineLock());
        processor.getEngine().setQuality (next);

        change = std::thread ([&]
                              {
            processor.setQuality (next);
            returned = true; });

        // Long enough for a change that skips to have done so; one that waits passes either way.
        for (int i = 0; i < 40 && ! returned; ++i)
            juce::Thread::sleep (5);

        processor.getEngine().setQuality (inForce);
    }

    change.join();
    EXPECT_EQ (processor.getEngine().getQuality(), next);
}

// A host may let the processor go while the refresh builds the models of sides of hours, which
// on a loaded machine takes longer than the stop waits before it kills the thread (and with it
// the host). The round ends at the next side instead: here the refresh is held before its first
// side's build until the stop arrives, and builds no other side.
TEST_F (LatheProcessor, ARefreshRoundEndsAtItsNextSideWhenTheProcessorGoes)
{
    const Watchdog watchdog;
    auto leaving = std::make_unique<QvnCorvantaVmAudioProcessor>();

    for (int i = 0; i < 3; ++i)
        leaving->setData ((int) GuiControlId::addSide, 0.0);

    ASSERT_GE (leaving->getEngine().getNumSides(), 3);

    std::atomic<int> sidesReached { 0 };
    std::atomic<bool> held { false };

    leaving->setModelBuildGate ([&]
                                {
                                    if (++sidesReached > 1)
                                        return;

                                    held = true;

                                    while (! juce::Thread::currentThreadShouldExit())
                                        juce::Thread::yield(); });

    while (! held.load())
        std::this_thread::yield();

    leaving.reset();
    EXPECT_EQ (sidesReached.load(), 1);
}
