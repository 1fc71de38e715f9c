/*
 * Implements a small processor for tests of the processor base, with overrides that record their
 * calls or run an optional hook. makeParameters and identity feed the base constructor; later
 * calls arrive through parameterChanged, processDoubleBlock and the state functions. A test drives
 * it with processFrames, lets messages through with runMessagesUntil and reads the recorded
 * vectors.
 */
#include "TestProcessor.h"

#include "common/MessageLoop.h"
#include "framework/parameters/BooleanParameter.h"
#include "framework/parameters/DecibelParameter.h"
#include "framework/parameters/DiscreteParameter.h"

#include <xmmintrin.h>

namespace
{
// The bypass parameter exists either way, so the indices stay the same; withBypass only decides
// whether it carries kindHostBypass.
std::unique_ptr<ParamManager> makeParameters (bool withBypass)
{
    auto manager = std::make_unique<ParamManager> (TestProcessor::numParameters, 28, 20);
    manager->setParameter (TestProcessor::gain, std::make_unique<DecibelParameter> ("Gain", "Gain", "dB", -24.0, 12.0, 0.0));
    manager->setParameter (TestProcessor::diameter, std::make_unique<DiscreteParameter> ("Diameter", "Diameter", "\"", 0, 2, 2, "7|10|12"));
    manager->setParameter (TestProcessor::active, std::make_unique<BooleanParameter> ("Active", "Active", "", true, "Off|On"));
    manager->setParameter (TestProcessor::width, std::make_unique<Parameter> ("Width", "Width", "%", 0.0, 200.0, 100.0, 1));
    manager->setParameter (TestProcessor::units,
                           std::make_unique<DiscreteParameter> ("Units", "Units", "", 0, 1, 0, "Metric|Imperial", Parameter::kindMeta));
    manager->setParameter (TestProcessor::position,
                           std::make_unique<Parameter> ("Position", "Position", "", 0.0, 1.0, 0.0, 6, "", Parameter::kindNotSaved));
    manager->setParameter (TestProcessor::bypass,
                           std::make_unique<BooleanParameter> ("MasterBypass", "MasterBypass", "", false, "Off|On", (withBypass ? Parameter::kindHostBypass : 0u) | Parameter::kindNotSaved | Parameter::kindNoUndoHistory));
    manager->setParameter (TestProcessor::inverted,
                           std::make_unique<Parameter> ("Inverted", "Inverted", "", 0.0, 10.0, 5.0, 1, "", Parameter::kindInverted | Parameter::kindNotAutomatable));

    manager->setProperty ("project_begin_time_sec", "0:00:00.000");
    manager->setProperty ("project_end_time_sec", "0:00:01.000");
    manager->setProperty ("markers", {});
    manager->initPresetSlots();
    return manager;
}

} // namespace

TestProcessor::TestProcessor()
    : TestProcessor (Options())
{
}

// The base is built before hostIsReaper is set, and a virtual call from its constructor would not
// reach this class's override, so the option counts only once the base is complete.
TestProcessor::TestProcessor (const Options& options)
    : QuendrelLabsAudioProcessor (identity(), makeParameters (options.withBypass), {}, stereo(), options.hostOrder)
    , hostIsReaper (options.hostIsReaper)
{
}

TestProcessor::ProductInfo TestProcessor::identity()
{
    return { "QVN Corvanta KVO", "1.0.5", "QVN Corvanta KVO.conf" };
}

TestProcessor::BusesProperties TestProcessor::stereo()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

// The three vectors grow together, so entry n of each describes the same call. Bit 0x8000 of the
// SSE control register is flush-to-zero, which is a setting of the calling thread. The hook runs
// last and finds its call already recorded.
void TestProcessor::parameterChanged (int index)
{
    changed.push_back (index);
    changedOnThreads.push_back (std::this_thread::get_id());
    flushToZeroInHandler.push_back ((_mm_getcsr() & 0x8000) != 0);

    if (onChanged)
        onChanged (index);
}

void TestProcessor::storeProductState()
{
    if (onStoreState)
        onStoreState();
}

void TestProcessor::restoreState (const void* data, int sizeInBytes)
{
    QuendrelLabsAudioProcessor::restoreState (data, sizeInBytes);

    if (onRestore)
        onRestore();
}

// Doubles each sample and adds the channel number, so the channels can be told apart: silence
// comes out as 0.0 on channel 0 and 1.0 on channel 1. The buffer needs at least one channel for
// the pointer that is noted first.
void TestProcessor::processDoubleBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&, bool bypassed) noexcept
{
    processedBuffers.push_back (buffer.getReadPointer (0));
    processedChannels.push_back (buffer.getNumChannels());
    lastBypassed = bypassed;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, buffer.getSample (channel, i) * 2.0 + channel);

    // A block of 100 frames gives steps of 32, 32, 32 and 4; an empty block gives none.
    for (int start = 0; start < buffer.getNumSamples(); start += 32)
        announceNextParameter (juce::jmin (32, buffer.getNumSamples() - start));
}

void TestProcessor::processFrames (int numFrames)
{
    juce::AudioBuffer<double> buffer (2, numFrames);
    // A newly sized AudioBuffer is not zeroed, so the silence has to be written.
    buffer.clear();
    juce::MidiBuffer midi;
    const juce::ScopedLock sl (getCallbackLock());
    processBlock (buffer, midi);
}

bool runMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // The condition is tested before the time, so it is looked at once even with a timeout of 0,
    // and a last message that fulfils it still counts after the deadline.
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return false;

        // With true the call returns at once when no message waits, so the deadline is still
        // checked; the sleep keeps the wait from spinning.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }

    return true;
}
