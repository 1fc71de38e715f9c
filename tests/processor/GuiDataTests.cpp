/*
 * Reads the values the editor shows back from the processor and checks their form, their range and
 * how often each is given out. A test feeds blocks through the rig, sends commands with
 * sendControl and then reads answers in one of two ways: directly through getData, or by marking
 * slots pending and having them flushed. Some answers change the processor's state: a model or a
 * set of curves goes out once per change or request, and the peak velocities restart on reading,
 * so the order of asking matters. The last two tests look at the audio side, where answering must
 * not allocate, alone or against a racing editor.
 */
#include "DiscSideRig.h"
#include "common/AllocationCounter.h"
#include "common/LockHeldElsewhere.h"
#include "common/Watchdog.h"
#include "processor/GuiDataId.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <thread>

namespace
{
// The shapes an answer can take in a juce::var. A pair is two finite doubles, an array any number
// of them, and a snapshot a double, a bool and an int in that order.
enum class Form
{
    boolean,
    real,
    int64,
    pair,
    snapshot,
    array,
    objectOrVoid,
    voidForm
};

// Checks the stored type strictly, without conversion: a var holding the int 0 is refused as real,
// because isDouble looks at the type and not at whether the value could be converted.
bool hasForm (const juce::var& v, Form form)
{
    // A negative size accepts any length, so an empty array passes as Form::array but not as
    // Form::pair.
    const auto allDoubles = [] (const juce::var& a, int size)
    {
        if (! a.isArray() || (size >= 0 && a.size() != size))
            return false;

        for (auto& e : *a.getArray())
            if (! e.isDouble() || ! std::isfinite ((double) e))
                return false;

        return true;
    };

    switch (form)
    {
        case Form::boolean:
            return v.isBool();
        case Form::real:
            return v.isDouble() && std::isfinite ((double) v);
        case Form::int64:
            return v.isInt64();
        case Form::pair:
            return allDoubles (v, 2);
        // The length comes first, so that a shorter array is turned down before its elements are
        // indexed.
        case Form::snapshot:
            return v.isArray() && v.size() == 3 && v[0].isDouble() && v[1].isBool() && v[2].isInt();
        case Form::array:
            return allDoubles (v, -1);
        // Void is allowed because such an answer may have nothing new to hand out at the moment of
        // asking.
        case Form::objectOrVoid:
            return v.isVoid() || v.getObject() != nullptr;
        case Form::voidForm:
            return v.isVoid();
    }

    // Reached just for a value outside the enumerators; each named form returns from the switch.
    return false;
}

// Asks for one value directly, without the pending marks and slots. The callback lock is held for
// the whole call, so no block that takes the same lock can run while the answer is put together.
juce::var ask (QvnCorvantaVmAudioProcessor& p, GuiDataId id)
{
    const juce::ScopedLock lock (p.getCallbackLock());
    return p.getData ((int) id);
}

// Sends a control as the editor would. The value defaults to a void var, for controls that take no
// argument, and the callback lock is not taken here.
void command (QvnCorvantaVmAudioProcessor& p, GuiControlId id, const juce::var& value = {})
{
    p.sendControl ((int) id, value);
}

// googletest builds a new fixture for each test, so a model handed out or a side deleted in one
// does not carry over to the next. The rig has to stay declared before the reference that is bound
// to its processor.
class GuiData : public testing::Test
{
protected:
    // Refreshes the side models on the test's own thread, under the engine lock, so that a model
    // is there at a known point and the test need not wait for a background refresh.
    void publishModel()
    {
        const juce::ScopedLock lock (processor.getEngineLock());
        processor.getEngine().refreshSideModels (processor.getEngine().getLathe().getActiveSideIndex());
    }

    DiscSideRig rig;
    QvnCorvantaVmAudioProcessor& processor = rig.processor;
};
} // namespace

TEST_F (GuiData, EveryIdAnswersInItsFormOnAProcessorAt48kHz)
{
    // The span of 60 seconds is what the sideRanges row expects back as the pair 0 and 60.
    rig.setLiveSpan (0.0, 60.0);
    rig.process (20, 0.3f);
    // Curves are answered once per request; without this the geometryCurves row would get void and
    // fail its form.
    command (processor, GuiControlId::requestGeometryCurves);

    using Rule = std::function<bool (const juce::var&)>;
    // For rows whose value is not pinned down; the form is still checked.
    const Rule any = [] (const juce::var&)
    { return true; };
    // Both ends are included. The bounds are captured by copy because the returned lambda outlives
    // this call, and a NaN fails as both comparisons are false.
    const auto within = [] (double low, double high) -> Rule
    { return [=] (const juce::var& v)
      { return (double) v >= low && (double) v <= high; }; };

    struct Case
    {
        GuiDataId id;
        Form form;
        Rule rule;
    };

    // One row per id, asked in this order. Values that follow from the setup are pinned, such as
    // the 60 second side range; the others get a range or just a form.
    const Case cases[] = {
        { GuiDataId::hostBypassed, Form::boolean, [] (const juce::var& v)
          { return ! (bool) v; } },
        { GuiDataId::hostPosition, Form::snapshot, [] (const juce::var& v)
          { return (int) v[2] == 1 && (bool) v[1]; } },
        { GuiDataId::coarseModel, Form::objectOrVoid, any },
        { GuiDataId::grooveCapture, Form::objectOrVoid, any },
        { GuiDataId::previewBufferFill, Form::real, within (0.0, 1.0) },
        { GuiDataId::captureSeconds, Form::real, within (0.0, 18.0) },
        { GuiDataId::sideRanges, Form::array, [] (const juce::var& v)
          { return v.size() == 2 && (double) v[0] == 0.0 && std::abs ((double) v[1] - 60.0) < 1e-9; } },
        { GuiDataId::stereoWidthLevels, Form::pair, any },
        { GuiDataId::phaseCorrelation, Form::real, within (-1.0, 1.0) },
        { GuiDataId::cutPeakLevels, Form::pair, [] (const juce::var& v)
          { return (double) v[0] > 0.0; } },
        { GuiDataId::cutVuLevels, Form::pair, any },
        { GuiDataId::outputPeakLevels, Form::pair, any },
        { GuiDataId::grooveVelocityRange, Form::pair, [] (const juce::var& v)
          { return (double) v[0] >= 0.0; } },
        { GuiDataId::pendingPair, Form::pair, any },
        { GuiDataId::headCurrents, Form::pair, any },
        { GuiDataId::grooveWidth, Form::real, within (-1.0, 0.0) },
        { GuiDataId::groovePitch, Form::real, within (0.0, 1.0) },
        { GuiDataId::distortion, Form::real, within (0.0, 10.0) },
        { GuiDataId::noiseRatio, Form::real, within (0.0, 10.0) },
        { GuiDataId::headTemperature, Form::real, within (0.0, 500.0) },
        { GuiDataId::breakerTripped, Form::boolean, [] (const juce::var& v)
          { return ! (bool) v; } },
        { GuiDataId::discPosition, Form::real, within (0.05, 0.15) },
        { GuiDataId::discRotation, Form::real, within (0.0, 360.0) },
        { GuiDataId::consumptionRatio, Form::real, [] (const juce::var& v)
          { return (double) v == 0.0; } },
        { GuiDataId::manualPlayheadTime, Form::real, [] (const juce::var& v)
          { return (double) v == 0.0; } },
        { GuiDataId::cutProgress, Form::int64, [] (const juce::var& v)
          { return (juce::int64) v == 0; } },
        { GuiDataId::geometryCurves, Form::array, [] (const juce::var& v)
          { return v.size() == 500 && (double) v[0] == 15.0; } },
    };

    // A slot added to the interface without a row here stops the test. The 27 rows stand for the
    // ids 0 to 26.
    ASSERT_EQ (std::size (cases), (size_t) DataInterface::numSlots);

    for (const auto& c : cases)
    {
        // Asked once and kept for both checks, since asking again could give a different answer
        // for ids that change as they are read.
        const auto answer = ask (processor, c.id);
        EXPECT_TRUE (hasForm (answer, c.form)) << "id " << (int) c.id << ": " << answer.toString();
        EXPECT_TRUE (c.rule (answer)) << "id " << (int) c.id << ": " << answer.toString();
    }

    // The two ids just outside the valid range, one below 0 and one past 26, answer void. The 27
    // is written out, so it has to move when a slot is added.
    EXPECT_TRUE (ask (processor, static_cast<GuiDataId> (-1)).isVoid());
    EXPECT_TRUE (ask (processor, static_cast<GuiDataId> (27)).isVoid());
}

// Follows one model through three requests: handed out, then void because it has not changed, then
// handed out again after resendCoarseModel.
TEST_F (GuiData, AModelGoesOutOnceUntilTheEditorAsksAgain)
{
    publishModel();
    const auto first = ask (processor, GuiDataId::coarseModel);
    ASSERT_NE (first.getObject(), nullptr);

    // The var only knows a reference-counted base object, so the cast proves the concrete handle
    // type. The raw pointer stays valid as long as first holds its reference.
    auto* handle = dynamic_cast<QvnCorvantaVmAudioProcessor::CoarseModelHandle*> (first.getObject());
    ASSERT_NE (handle, nullptr);
    ASSERT_NE (handle->object, nullptr);

    EXPECT_TRUE (ask (processor, GuiDataId::coarseModel).isVoid());

    command (processor, GuiControlId::resendCoarseModel);
    const auto again = ask (processor, GuiDataId::coarseModel);
    ASSERT_NE (again.getObject(), nullptr);
    // The model objects are compared, not the handles around them: a resend gives out the same
    // model and does not build a new one.
    EXPECT_EQ (dynamic_cast<QvnCorvantaVmAudioProcessor::CoarseModelHandle*> (again.getObject())->object, handle->object);
}

// A new editor's first request gets the model even when it did not change. The processor
// forgets the model it handed out under the callback lock, as a block that reads it holds it.
TEST_F (GuiData, ANewEditorIsHandedTheModelAgain)
{
    // Static so that the factory lambda below can count its calls without a capture.
    static int built = 0;
    publishModel();
    ASSERT_FALSE (ask (processor, GuiDataId::coarseModel).isVoid());
    ASSERT_TRUE (ask (processor, GuiDataId::coarseModel).isVoid());

    // Without a factory (the processor alone, as the tests build it) there is no editor.
    EXPECT_FALSE (processor.hasEditor());
    // Even a call that yields no editor makes the processor forget what it handed out, as the next
    // request shows.
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_FALSE (ask (processor, GuiDataId::coarseModel).isVoid());

    // Returning null is enough here: the test needs to know that the factory ran, not to have a
    // window.
    processor.setEditorFactory ([] (QvnCorvantaVmAudioProcessor&) -> juce::AudioProcessorEditor*
                                {
                                    ++built;
                                    return nullptr; });
    EXPECT_TRUE (processor.hasEditor());

    // Written on the message thread and read here after the join; the atomic keeps the write and
    // the read well defined.
    std::atomic<bool> returnedWhileHeld { false };

    {
        // While this holds the callback lock, createEditor on the other thread has to wait before
        // it can forget the model.
        LockHeldElsewhere block (processor.getCallbackLock());
        std::thread message ([&]
                             {
                                 processor.createEditor();
                                 // Sampled right after createEditor returns. If the call had not
                                 // waited for the lock, the lock would still be held at this point
                                 // and the flag would become true.
                                 returnedWhileHeld = block.isHeld(); });

        // Room for the call to reach the lock; the verdict is by order, not by time.
        juce::Thread::sleep (20);
        // The release has to come before the join: the thread is waiting for this lock, and
        // joining first would wait for ever.
        block.release();
        message.join();
    }

    EXPECT_FALSE (returnedWhileHeld.load()) << "the model was forgotten while a block could read it";
    // One and not two, because the first createEditor call came before the factory was set.
    EXPECT_EQ (built, 1);
    EXPECT_FALSE (ask (processor, GuiDataId::coarseModel).isVoid());
}

TEST_F (GuiData, RemovedSidesForgetTheModelHandedOut)
{
    // Two sides, so that one is left to build a model from after the second is deleted.
    rig.layOutSides ({ { 0.0, 60.0 }, { 100.0, 160.0 } });
    publishModel();
    ASSERT_FALSE (ask (processor, GuiDataId::coarseModel).isVoid());

    // Deleting the side must also drop the memory of the model handed out above. If that memory
    // were kept, a new model that happened to get the old one's address would be taken for
    // unchanged and withheld.
    command (processor, GuiControlId::deleteSide, 1);
    publishModel();

    // Whatever address the new model has, it goes out.
    EXPECT_FALSE (ask (processor, GuiDataId::coarseModel).isVoid());
}

TEST_F (GuiData, ReadingStateChangingIdsAndWithheldValues)
{
    // Gives the peak readings below something to pick up before they are read.
    rig.process (20, 0.5f);

    // The peak velocities start again as they are read.
    ask (processor, GuiDataId::pendingPair);
    // No block is processed between the two reads, so the second sees the restarted values,
    // exactly 0.
    const auto second = ask (processor, GuiDataId::pendingPair);
    EXPECT_EQ ((double) second[0], 0.0);
    EXPECT_EQ ((double) second[1], 0.0);

    // Curves only when asked for.
    command (processor, GuiControlId::requestGeometryCurves);
    // One request pays for one answer: the first read gets the curves, the second gets void.
    EXPECT_FALSE (ask (processor, GuiDataId::geometryCurves).isVoid());
    EXPECT_TRUE (ask (processor, GuiDataId::geometryCurves).isVoid());

    // An inactive lathe's look-ahead is full.
    rig.setText (latheActiveIndex, "Off");
    EXPECT_EQ ((double) ask (processor, GuiDataId::previewBufferFill), 1.0);

    // Groove capture is made for the editor's request, stamped with the seed.
    ASSERT_TRUE (processor.requestData ((int) GuiDataId::grooveCapture));
    // Read from the slot that requestData filled, not through getData. The pointer is borrowed
    // from the handle the slot holds, so it is fetched afresh after the next request.
    auto* capture = dynamic_cast<QvnCorvantaVmAudioProcessor::GrooveCaptureHandle*> (processor.getSlotValue ((int) GuiDataId::grooveCapture).getObject());
    ASSERT_NE (capture, nullptr);
    EXPECT_EQ (capture->object->seed, processor.getSeed());

    // The new seed must show in the next capture; a capture kept from before would still carry the
    // old stamp.
    command (processor, GuiControlId::newSeed);
    ASSERT_TRUE (processor.requestData ((int) GuiDataId::grooveCapture));
    capture = dynamic_cast<QvnCorvantaVmAudioProcessor::GrooveCaptureHandle*> (processor.getSlotValue ((int) GuiDataId::grooveCapture).getObject());
    EXPECT_EQ (capture->object->seed, processor.getSeed());
}

// With the last side gone the answer is an empty array and not void, so a reader can loop over it
// without a special case.
TEST_F (GuiData, SidesOffAnswerNoRanges)
{
    command (processor, GuiControlId::deleteSide, 0);
    ASSERT_EQ (processor.getSideCount(), 0);
    const auto ranges = ask (processor, GuiDataId::sideRanges);
    ASSERT_TRUE (ranges.isArray());
    EXPECT_EQ (ranges.size(), 0);
}

// Marks the slots pending and has a single flush answer them, as the audio thread would. Each must
// then be valid, and the flush itself must not touch the heap.
TEST_F (GuiData, AFlushAnswersEveryIdButTheCaptureWithoutAllocating)
{
    rig.setLiveSpan (0.0, 60.0);
    rig.process (20, 0.3f);

    // Twice the ring size, so that the rounds go well past one turn of the ring and an allocation
    // that shows up only on reuse is caught as well.
    for (int round = 0; round < 2 * AnswerRing::ringSize; ++round)
    {
        // Renewed each round, as the model and the curves are handed out once; without this their
        // slots would have nothing to answer with from the second round on.
        publishModel();
        command (processor, GuiControlId::requestGeometryCurves);
        command (processor, GuiControlId::resendCoarseModel);

        // The groove capture is left out because it is made on request through requestData and not
        // by the flush.
        for (int id = 0; id < DataInterface::numSlots; ++id)
            if (id != (int) GuiDataId::grooveCapture)
                processor.markPending (id);

        // As the audio thread serves it: inside the callback lock.
        const juce::ScopedLock lock (processor.getCallbackLock());
        // Started after the marking and the locking, so that the count covers the flush alone.
        const AllocationCounter counter;
        processor.flushPending();
        EXPECT_EQ (counter.get(), 0) << "round " << round;

        for (int id = 0; id < DataInterface::numSlots; ++id)
        {
            if (id != (int) GuiDataId::grooveCapture)
            {
                EXPECT_TRUE (processor.isSlotValid (id)) << "id " << id << " round " << round;
            }
        }
    }
}

// Runs a block loop on one thread and an editor's marks, polls and commands on another, with no
// coordination beyond the processor's own. It passes when both come to an end and the audio thread
// has not allocated.
TEST_F (GuiData, RequestsAndCommandsRaceProcessingAndTheModelThread)
{
    // Declared before the thread starts, so it is in force until the join is over.
    const Watchdog watchdog;
    rig.setLiveSpan (0.0, 60.0);
    rig.process (4, 0.3f);

    std::atomic<bool> editorDone { false };
    std::atomic<int> audioAllocations { 0 };

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, DiscSideRig::blockSize);
                           juce::MidiBuffer midi;
                           int blocks = 0;
                           // Created after the buffers, whose own allocation must not count, and
                           // read on this same thread once the loop has ended.
                           const AllocationCounter counter;

                           // Until the editor is done, and at least a few hundred blocks.
                           while (! editorDone.load() || blocks < 300)
                           {
                               for (int c = 0; c < 2; ++c)
                                   for (int i = 0; i < buffer.getNumSamples(); ++i)
                                       buffer.setSample (c, i, 0.3f * std::sin (0.05f * (float) (blocks * 512 + i)));

                               // Taken after the buffer is filled and dropped at the end of each
                               // pass, which leaves the editor's side a gap between blocks.
                               const juce::ScopedLock lock (processor.getCallbackLock());
                               processor.processBlock (buffer, midi);
                               ++blocks;
                           }

                           audioAllocations = counter.get(); });

    for (int round = 0; round < 200; ++round)
    {
        // Marked without the callback lock on purpose, so that the marks can land in the middle of
        // a block.
        for (int id = 0; id < DataInterface::numSlots; ++id)
            if (id != (int) GuiDataId::grooveCapture)
                processor.markPending (id);

        processor.pollReplies();
        processor.sendControl ((int) GuiControlId::requestGeometryCurves, {});
        processor.sendControl ((int) GuiControlId::resendCoarseModel, {});
        // Even rounds clear the marks and odd rounds restart the cut, so both commands meet
        // running blocks 100 times.
        processor.sendControl ((int) (round % 2 == 0 ? GuiControlId::clearConfirmedMarks : GuiControlId::restartCut), {});

        // Rounds 0, 50, 100 and 150, four captures in all.
        if (round % 50 == 0)
            processor.requestData ((int) GuiDataId::grooveCapture);
    }

    // Set before the join, or the loop on the other thread would never end.
    editorDone = true;
    audio.join();
    EXPECT_EQ (audioAllocations.load(), 0);
}
