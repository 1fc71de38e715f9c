#include "DiscSideRig.h"
#include "common/AllocationCounter.h"
#include "common/Watchdog.h"
#include "processor/GuiDataId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
using Id = GuiDataId;

constexpr double replayRate = 48000.0;
constexpr int replayBlockSize = 32;
constexpr int framesPerSecond = 100;
constexpr int blocksPerTick = (int) replayRate / framesPerSecond / replayBlockSize; // 15

/** The ids the editor's tick asks for on the lathe page, in its order. */
std::vector<Id> requestedIds (bool hostSync, bool latheActive)
{
    std::vector<Id> ids { Id::hostBypassed };

    if (hostSync)
        ids.insert (ids.end(), { Id::hostPosition, Id::coarseModel });
    else
        ids.insert (ids.end(), { Id::discPosition, Id::discRotation, Id::cutProgress, Id::manualPlayheadTime });

    ids.insert (ids.end(), { Id::phaseCorrelation, Id::stereoWidthLevels, Id::cutPeakLevels, Id::cutVuLevels, Id::outputPeakLevels, Id::grooveWidth, Id::groovePitch, Id::grooveVelocityRange, Id::headCurrents, Id::distortion, Id::noiseRatio, Id::headTemperature, Id::geometryCurves, Id::breakerTripped });

    if (latheActive)
        ids.push_back (Id::previewBufferFill);

    ids.insert (ids.end(), { Id::captureSeconds, Id::sideRanges });
    return ids;
}

/** The host's audio thread: 32-frame blocks under the callback lock, as many as the editor's
    clock allows, with the play head moving along the side.

    Whether a block waited for the editor outside the channel is decided by order: a block that
    finds the lock taken must find a channel call begun after the last one that had ended
    before it looked.
*/
class AudioThread
{
public:
    AudioThread (QvnCorvantaVmAudioProcessor& p, MovablePlayHead& head)
        : processor (p)
        , playHead (head)
        , thread ([this]
                  { run(); })
    {
    }

    ~AudioThread() { stop(); }

    void allowBlocks (int total) { budget = total; }
    int getBlocksDone() const { return blocksDone.load(); }

    void stop()
    {
        stopping = true;

        if (thread.joinable())
            thread.join();
    }

    /** The editor brackets every channel call with these. */
    void enterChannel() { channelCallsBegun.fetch_add (1); }
    void leaveChannel() { channelCallsEnded.fetch_add (1); }

    int waitsOutsideTheChannel = 0, waitsInsideTheChannel = 0;
    int allocations = -1, releases = -1;
    long long bytesHeld = 0;

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, replayBlockSize);
        juce::MidiBuffer midi;
        const AllocationCounter counter;

        while (! stopping.load())
        {
            if (blocksDone.load() >= budget.load())
            {
                std::this_thread::yield();
                continue;
            }

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < replayBlockSize; ++i)
                    buffer.setSample (c, i, 0.3f * std::sin (0.01f * (float) (phase + i)));

            phase += replayBlockSize;
            playHead.seconds = playHead.seconds.load() + replayBlockSize / replayRate;

            auto& lock = processor.getCallbackLock();
            const auto endedBefore = channelCallsEnded.load();

            if (! lock.tryEnter())
            {
                if (channelCallsBegun.load() > endedBefore)
                    ++waitsInsideTheChannel;
                else
                    ++waitsOutsideTheChannel;

                lock.enter();
            }

            processor.processBlock (buffer, midi);
            lock.exit();
            ++blocksDone;
        }

        allocations = counter.get();
        releases = counter.getReleases();
        bytesHeld = counter.getBytes();
    }

    QvnCorvantaVmAudioProcessor& processor;
    MovablePlayHead& playHead;
    std::atomic<int> budget { 0 }, blocksDone { 0 };
    std::atomic<int> channelCallsBegun { 0 }, channelCallsEnded { 0 };
    std::atomic<bool> stopping { false };
    int phase = 0;
    std::thread thread;
};

/** What the editor side does with a disc model it is handed. */
enum class ModelHolder
{
    movesItOut, // takes the handle's own reference, as the editor does
    keepsACopy // copies it and drops the handle, as any other holder may
};

class EditorTickReplay : public testing::TestWithParam<ModelHolder>
{
};
} // namespace

// The editor's tick at 100 frames per second against 32-frame blocks, for 2000 ticks: it reads
// the side state without locks, polls the answers, keeps the disc model it is handed, asks for
// the next tick's values, and now and then sends commands and fetches the host position at
// once, as its buttons do. The audio thread allocates and frees nothing, and waits for the
// editor only while a channel call runs. When the blocks stop, the ticks still get answers.
// Whether the holder keeps the handle's reference or a copy of it, the audio thread never lets
// go of a model: a handle that comes back still holding one hands it to the message thread.
TEST_P (EditorTickReplay, TwoThousandTicksAgainstSmallBlocksLeaveTheAudioThreadAlone)
{
    const auto holder = GetParam();
    const Watchdog watchdog;
    TemporaryHome home;
    MovablePlayHead playHead { replayRate };
    QvnCorvantaVmAudioProcessor processor;
    auto& params = processor.getParamController();

    params.setParameterFromEditor (qualityIndex, 0.0f);
    processor.setPlayHead (&playHead);
    processor.prepareToPlay (replayRate, replayBlockSize);
    processor.sendControl ((int) GuiControlId::addSide, 0.0);
    processor.sendControl ((int) GuiControlId::setSideRange, juce::Array<juce::var> { 0.0, 600.0 });

    AudioThread audio (processor, playHead);
    std::shared_ptr<const CoarsePlacementModel> currentModel;
    std::vector<Id> askedLastTick;
    int modelsReceived = 0, answersMissing = 0, fetches = 0;

    const auto channel = [&audio] (auto&& call)
    {
        audio.enterChannel();
        call();
        audio.leaveChannel();
    };

    const auto tick = [&] (int index, bool hostSync, bool latheActive)
    {
        // The side state, as the tick reads it: lock-free getters and copied properties.
        juce::ignoreUnused (processor.getSelectedSide(), processor.getSideCount());
        const auto begin = params.getProperty (SideEntry::keys().begin);
        const auto markers = params.getProperty (SideEntry::keys().markers);
        juce::ignoreUnused (begin, markers);

        for (int i = 0; i < parameterCount; ++i)
            params.testAndClearChangeBits (i, Parameter::changeEditor);

        channel ([&]
                 { processor.pollReplies(); });

        // Every value asked for arrives by the next tick, whoever answered it; only the model
        // and the curves go out when they changed.
        for (auto id : askedLastTick)
            if (id != Id::coarseModel && id != Id::geometryCurves && ! processor.isSlotValid ((int) id))
                ++answersMissing;

        // The model replaces the one kept before, which goes on this thread unless its
        // handle still holds it.
        if (processor.isSlotValid ((int) Id::coarseModel))
        {
            if (auto* handle = dynamic_cast<QvnCorvantaVmAudioProcessor::CoarseModelHandle*> (processor.getSlotValue ((int) Id::coarseModel).getObject()))
            {
                if (handle->object != nullptr && handle->object != currentModel)
                {
                    if (holder == ModelHolder::movesItOut)
                        currentModel = std::move (handle->object);
                    else
                        currentModel = handle->object;

                    ++modelsReceived;
                }
            }
        }

        // The processor's timer, every 50 ms.
        if (index % 5 == 0)
            processor.releaseRetiredModels();

        // The buttons' commands and the "< Set" position fetch.
        if (index % 40 == 7)
        {
            channel ([&]
                     { processor.sendControl ((int) GuiControlId::clearConfirmedMarks, {}); });
            channel ([&]
                     { processor.sendControl ((int) GuiControlId::requestGeometryCurves, {}); });
        }

        if (index % 100 == 31)
        {
            channel ([&]
                     { processor.sendControl ((int) GuiControlId::resendCoarseModel, {}); });
            channel ([&]
                     { fetches += processor.requestData ((int) Id::hostPosition) ? 1 : 0; });
        }

        // The model thread publishes a model of the growing cut now and then.
        if (index % 200 == 100)
        {
            const juce::ScopedLock lock (processor.getEngineLock());
            processor.getEngine().refreshSideModels (processor.getEngine().getLathe().getActiveSideIndex());
        }

        if (index % 500 == 250)
            channel ([&]
                     { processor.sendControl ((int) GuiControlId::markersChanged, {}); });

        askedLastTick = requestedIds (hostSync, latheActive);

        for (auto id : askedLastTick)
            processor.markPending ((int) id);

        channel ([&]
                 { processor.sendRequests(); });
    };

    constexpr int ticks = 2000;

    for (int i = 0; i < ticks; ++i)
    {
        // The modes change as the user switches them, on the editor's path.
        const auto hostSync = (i / 500) % 2 == 0;
        const auto latheActive = (i / 250) % 2 == 0;

        if (i % 250 == 0)
        {
            params.setParameterFromEditor (hostPlayHeadSyncIndex, hostSync ? 1.0f : 0.0f);
            params.setParameterFromEditor (latheActiveIndex, latheActive ? 1.0f : 0.0f);
        }

        audio.allowBlocks ((i + 1) * blocksPerTick);
        tick (i, hostSync, latheActive);

        while (audio.getBlocksDone() < (i + 1) * blocksPerTick)
            std::this_thread::yield();
    }

    audio.stop();

    EXPECT_EQ (audio.allocations, 0);
    EXPECT_EQ (audio.releases, 0);
    EXPECT_GE (audio.bytesHeld, 0) << "the audio thread freed memory it had not allocated";
    EXPECT_EQ (audio.waitsOutsideTheChannel, 0) << "and " << audio.waitsInsideTheChannel << " inside it";
    EXPECT_EQ (answersMissing, 0);
    EXPECT_GT (fetches, 0);
    EXPECT_GT (modelsReceived, 0);

    // No more blocks: each tick's requests are answered all the same.
    for (int i = 0; i < 20; ++i)
        tick (ticks + i, true, true);

    EXPECT_EQ (answersMissing, 0) << "after the blocks stopped";
}

INSTANTIATE_TEST_SUITE_P (Holders, EditorTickReplay, testing::Values (ModelHolder::movesItOut, ModelHolder::keepsACopy), [] (const testing::TestParamInfo<ModelHolder>& param)
                          { return param.param == ModelHolder::movesItOut ? "MovesTheModelOut" : "KeepsACopy"; });

// A holder that keeps a copy of each model and drops the handle leaves the handle holding the
// last reference once the side has moved on. The audio thread answers the model request, as
// it does when the editor finds the lock taken, step by step: it lets go of no model, and the
// processor's timer call frees them on its own thread.
TEST (EditorTickReplay, AudioThreadHandsDroppedModelsToTheMessageThread)
{
    const Watchdog watchdog;
    DiscSideRig rig;
    auto& processor = rig.processor;
    processor.sendControl ((int) GuiControlId::addSide, 0.0);
    processor.sendControl ((int) GuiControlId::setSideRange, juce::Array<juce::var> { 0.0, 600.0 });

    std::shared_ptr<const CoarsePlacementModel> kept;
    int audioReleases = 0, modelsReceived = 0;
    long long bytesFreedByTimer = 0;

    // Half a second of programme, then the answers, on a thread of their own as a host's would be.
    constexpr int blocksPerStep = 47;
    const auto audioStep = [&]
    {
        std::thread audio ([&]
                           {
                               const AllocationCounter counter;
                               rig.process (blocksPerStep, 0.3f);
                               rig.playHead.seconds = rig.playHead.seconds.load() + blocksPerStep * DiscSideRig::blockSize / DiscSideRig::sampleRate;

                               const juce::ScopedLock lock (processor.getCallbackLock());
                               processor.flushPending();
                               audioReleases += counter.getReleases(); });
        audio.join();
    };

    for (int step = 0; step < 12; ++step)
    {
        processor.markPending ((int) Id::coarseModel);
        audioStep();

        if (processor.isSlotValid ((int) Id::coarseModel))
        {
            if (auto* handle = dynamic_cast<QvnCorvantaVmAudioProcessor::CoarseModelHandle*> (processor.getSlotValue ((int) Id::coarseModel).getObject()))
            {
                if (handle->object != nullptr && handle->object != kept)
                {
                    kept = handle->object;
                    ++modelsReceived;
                }
            }
        }

        processor.sendRequests();

        {
            const juce::ScopedLock lock (processor.getEngineLock());
            processor.getEngine().refreshSideModels (-1);
        }

        const AllocationCounter counter;
        processor.releaseRetiredModels();
        bytesFreedByTimer -= counter.getBytes();
    }

    EXPECT_EQ (audioReleases, 0);
    EXPECT_GE (modelsReceived, 8);
    EXPECT_GT (bytesFreedByTimer, 0) << "the dropped models were never freed";
}
