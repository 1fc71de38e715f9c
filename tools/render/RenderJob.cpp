#include "RenderJob.h"

#include "TestProgramme.h"
#include "framework/state/StateChunk.h"
#include "processor/ParameterTable.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
juce::Result readInput (const RenderJob::Settings& settings, juce::AudioBuffer<float>& programme, double& sampleRate)
{
    if (settings.input == juce::File())
    {
        sampleRate = settings.programmeRate;
        programme = TestProgramme::generate (sampleRate);
        return juce::Result::ok();
    }

    juce::WavAudioFormat wav;
    auto stream = settings.input.createInputStream();
    std::unique_ptr<juce::AudioFormatReader> reader (stream != nullptr ? wav.createReaderFor (stream.release(), true) : nullptr);

    if (reader == nullptr)
        return juce::Result::fail ("Cannot read a WAV file from " + settings.input.getFullPathName());

    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return juce::Result::fail ("The input file is too long");

    if (! (reader->sampleRate >= RenderJob::minSampleRate && reader->sampleRate <= RenderJob::maxSampleRate))
        return juce::Result::fail ("The sample rate of " + settings.input.getFullPathName() + " (" + juce::String (reader->sampleRate)
                                   + " Hz) is out of range");

    sampleRate = reader->sampleRate;
    programme.setSize (2, (int) reader->lengthInSamples);
    reader->read (&programme, 0, (int) reader->lengthInSamples, 0, true, reader->numChannels > 1);

    if (reader->numChannels == 1)
        programme.copyFrom (1, 0, programme, 0, 0, programme.getNumSamples());

    return juce::Result::ok();
}

// VST2 knows parameters by name and index only: the product's own table maps its ids.
int findParameter (HostedPlugin& plugin, const ParamManager& table, const juce::String& key)
{
    const auto index = plugin.findParameter (key);

    if (index >= 0)
        return index;

    for (int i = 0; i < table.getNumParameters() && i < plugin.getNumParameters(); ++i)
        if (table.getParameter (i).getID() == key.trim())
            return i;

    return -1;
}

juce::String describeAcceptedTexts (const Parameter& parameter)
{
    if (! parameter.getLabels().isEmpty())
        return "one of " + parameter.getLabels().joinIntoString (", ");

    return "a number from " + parameter.getTextWithUnitForValue (parameter.getMinimum()) + " to "
           + parameter.getTextWithUnitForValue (parameter.getMaximum());
}

juce::Result applySettings (const RenderJob::Settings& settings, HostedPlugin& plugin)
{
    if (settings.state != juce::File())
    {
        juce::MemoryBlock state;

        if (! settings.state.loadFileAsData (state))
            return juce::Result::fail ("Cannot read the state file " + settings.state.getFullPathName());

        plugin.setPluginChunk (state);
    }

    if (settings.hasSeed)
    {
        auto chunk = plugin.getPluginChunk();

        if (RenderJob::setSeedInState (chunk, settings.seed))
            plugin.setPluginChunk (chunk);
    }

    const auto table = createParameters();

    for (const auto& setting : settings.parameters)
    {
        const auto index = findParameter (plugin, *table, setting.key);

        if (index < 0)
            return juce::Result::fail ("No parameter " + setting.key);

        // A host's text conversion answers a value for any text, the current one for nonsense:
        // the product's own table tells whether the text reads.
        const auto& parameter = table->getParameter (index);

        if (double value = 0.0; ! parameter.getValueForText (setting.text, value))
            return juce::Result::fail ("Parameter " + setting.key + " does not take \"" + setting.text + "\"; it takes "
                                       + describeAcceptedTexts (parameter));

        if (! plugin.setParameterText (index, setting.text))
            return juce::Result::fail ("Parameter " + setting.key + " does not take \"" + setting.text + "\"");
    }

    return juce::Result::ok();
}
} // namespace

bool RenderJob::setSeedInState (juce::MemoryBlock& state, int seed)
{
    auto xml = StateChunk::read (state.getData(), (int) state.getSize());

    if (xml == nullptr)
        return false;

    auto* productState = xml->getChildByName ("param");

    if (productState == nullptr)
        return false;

    productState->setAttribute ("seed", seed);
    StateChunk::write (*xml, state);
    return true;
}

RenderJob::Result RenderJob::run (const Settings& settings, const Progress& progress)
{
    Result result;

    juce::AudioBuffer<float> programme;

    if (auto read = readInput (settings, programme, result.sampleRate); read.failed())
    {
        result.error = read.getErrorMessage();
        return result;
    }

    auto plugin = HostedPlugin::load (settings.format, settings.plugin, result.error);

    if (plugin == nullptr)
        return result;

    if (auto applied = applySettings (settings, *plugin); applied.failed())
    {
        result.error = applied.getErrorMessage();
        return result;
    }

    plugin->setNonRealtime (settings.offline);
    plugin->prepare (result.sampleRate, settings.blockSize);
    result.latencySamples = juce::jmax (0, plugin->getLatencySamples());

    // The output is aligned with the input: the first latency frames are dropped and as
    // many frames of silence are fed after the programme.
    const auto inputFrames = programme.getNumSamples();
    const auto totalFrames = inputFrames + result.latencySamples;
    juce::AudioBuffer<float> rendered (2, inputFrames);
    juce::AudioBuffer<float> block (2, settings.blockSize);

    const auto startTicks = juce::Time::getHighResolutionTicks();
    auto lastReportTicks = startTicks;

    for (int start = 0; start < totalFrames; start += settings.blockSize)
    {
        const auto numFrames = juce::jmin (settings.blockSize, totalFrames - start);
        block.setSize (2, numFrames, false, false, true);
        block.clear();

        const auto available = juce::jlimit (0, numFrames, inputFrames - start);

        for (int channel = 0; channel < 2 && available > 0; ++channel)
            block.copyFrom (channel, 0, programme, channel, start, available);

        plugin->process (block);

        // Output frame f of the block belongs to programme frame start + f - latency.
        const auto first = juce::jmax (0, result.latencySamples - start);

        for (int f = first; f < numFrames; ++f)
        {
            const auto target = start + f - result.latencySamples;

            if (target >= inputFrames)
                break;

            for (int channel = 0; channel < 2; ++channel)
                rendered.setSample (channel, target, block.getSample (channel, f));
        }

        const auto now = juce::Time::getHighResolutionTicks();

        if (progress != nullptr && juce::Time::highResolutionTicksToSeconds (now - lastReportTicks) >= 0.5)
        {
            progress ((start + numFrames) / (double) totalFrames);
            lastReportTicks = now;
        }
    }

    const auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTicks);

    if (progress != nullptr)
        progress (1.0);

    plugin->release();

    if (const auto chunk = plugin->getPluginChunk();
        settings.savedState != juce::File() && ! settings.savedState.replaceWithData (chunk.getData(), chunk.getSize()))
    {
        result.error = "Cannot write the state file " + settings.savedState.getFullPathName();
        return result;
    }

    plugin.reset();

    result.frames = inputFrames;
    result.peak = rendered.getMagnitude (0, inputFrames);
    result.realTimeFactor = seconds > 0.0 ? (totalFrames / result.sampleRate) / seconds : 0.0;

    settings.output.deleteFile();
    auto stream = settings.output.createOutputStream();

    if (stream == nullptr)
    {
        result.error = "Cannot write " + settings.output.getFullPathName();
        return result;
    }

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), result.sampleRate, 2, settings.bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        result.error = "Cannot write a WAV file with " + juce::String (settings.bitsPerSample) + " bits";
        return result;
    }

    stream.release(); // the writer owns it now

    if (! writer->writeFromAudioSampleBuffer (rendered, 0, inputFrames))
    {
        result.error = "Writing " + settings.output.getFullPathName() + " failed";
        return result;
    }

    writer.reset();
    result.ok = true;
    return result;
}
