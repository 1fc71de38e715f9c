#include "RenderJob.h"

#include "TargetFile.h"
#include "TestProgramme.h"
#include "dsp/disc/DiscSpeeds.h"
#include "framework/presets/StateCode.h"
#include "framework/state/RegularFileStream.h"
#include "framework/state/StateChunk.h"
#include "processor/DiscSideState.h"
#include "processor/ParameterTable.h"
#include "processor/ProductIdentity.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <charconv>
#include <cmath>

namespace
{
// Hands the WAV reader the file's bytes and notes the bytes its sample reads got: a header
// may claim more data than the file holds, and the reader pads what is missing with silence.
class CountingStream : public juce::InputStream
{
public:
    explicit CountingStream (std::unique_ptr<juce::InputStream> sourceToUse)
        : source (std::move (sourceToUse))
    {
    }

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    int read (void* destination, int maxBytes) override
    {
        const auto got = source->read (destination, maxBytes);
        bytesRead += juce::jmax (0, got);
        cameShort = cameShort || got < maxBytes;
        return got;
    }

    void restartCount() noexcept
    {
        bytesRead = 0;
        cameShort = false;
    }

    juce::int64 bytesRead = 0;
    bool cameShort = false;

private:
    std::unique_ptr<juce::InputStream> source;
};

juce::Result readInput (const RenderJob::Settings& settings, juce::AudioBuffer<float>& programme, double& sampleRate, juce::StringArray& warnings)
{
    if (settings.input == juce::File())
    {
        sampleRate = settings.programmeRate;
        programme = TestProgramme::generate (sampleRate);
        return juce::Result::ok();
    }

    const auto name = settings.input.getFullPathName();
    auto fileStream = settings.input.createInputStream();
    auto* counted = fileStream != nullptr ? new CountingStream (std::move (fileStream)) : nullptr;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (counted != nullptr ? wav.createReaderFor (counted, true) : nullptr);

    if (reader == nullptr)
        return juce::Result::fail ("Cannot read a WAV file from " + name);

    if (! (reader->sampleRate >= RenderJob::minSampleRate && reader->sampleRate <= RenderJob::maxSampleRate))
        return juce::Result::fail ("The sample rate of " + name + " (" + juce::String (reader->sampleRate) + " Hz) is out of range");

    // The reader sizes nothing by the file: a header may claim any length. No more frames
    // than the file's bytes can hold are ever asked for.
    const auto bytesPerFrame = (juce::int64) reader->numChannels * (juce::int64) reader->bitsPerSample / 8;
    const auto claimed = reader->lengthInSamples;
    const auto fileFrames = bytesPerFrame > 0 ? settings.input.getSize() / bytesPerFrame : 0;
    const auto frames = juce::jmin (claimed, fileFrames);

    if (frames > std::numeric_limits<int>::max() / 2)
        return juce::Result::fail ("The input file is too long");

    sampleRate = reader->sampleRate;
    programme.setSize (2, (int) frames);
    counted->restartCount();
    reader->read (&programme, 0, (int) frames, 0, true, reader->numChannels > 1);

    // A read that came short ran into the end of the file: what follows is the reader's padding.
    const auto held = counted->cameShort ? juce::jmin (frames, counted->bytesRead / bytesPerFrame) : frames;

    if (held == 0)
        return juce::Result::fail (name + " holds no audio");

    if (held < claimed)
    {
        warnings.add (name + " claims " + juce::String (claimed) + " frames but holds " + juce::String (held)
                      + ": it is cut short, and only the frames it holds are rendered");
        programme.setSize (2, (int) held, true);
    }

    if (const auto channels = (int) reader->numChannels; channels > 2)
        warnings.add (name + " has " + juce::String (channels) + " channels: channels 1 and 2 are rendered as left and right, "
                      + (channels == 3 ? juce::String ("channel 3 is") : "channels 3 to " + juce::String (channels) + " are") + " left out");

    if (reader->numChannels == 1)
        programme.copyFrom (1, 0, programme, 0, 0, programme.getNumSamples());

    return juce::Result::ok();
}

// VST2 knows parameters by name and index only: the product's own table maps its ids.
int findParameter (HostedPlugin& plugin, const ParamManager& table, const juce::String& key)
{
    // An index is read whole: a number past the table names no parameter, however it wraps.
    if (const auto trimmed = key.trim(); trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789"))
    {
        const auto digits = trimmed.trimCharactersAtStart ("0");
        const auto count = juce::jmin (table.getNumParameters(), plugin.getNumParameters());
        return digits.length() <= 9 && digits.getIntValue() < count ? digits.getIntValue() : -1;
    }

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
    const auto unit = parameter.getUnit().isNotEmpty() ? " (" + parameter.getUnit() + ")" : juce::String();

    if (! parameter.getLabels().isEmpty())
        return "one of " + parameter.getLabels().joinIntoString (", ") + unit;

    return "a number from " + parameter.getTextWithUnitForValue (parameter.getMinimum()) + " to "
           + parameter.getTextWithUnitForValue (parameter.getMaximum());
}

/** A decimal number at the start of the text, with a fraction after it as in "33 1/3"; the rest
    of the text follows. */
struct LeadingNumber
{
    bool found = false;
    double value = 0.0;
    int decimals = 0;
    bool hasFraction = false;
    juce::String rest;
};

LeadingNumber readLeadingNumber (const juce::String& text)
{
    LeadingNumber number;
    const auto p = text.trimStart().replaceCharacter (',', '.');
    const auto digitsFrom = [&p] (int start)
    {
        auto end = start;

        while (end < p.length() && juce::CharacterFunctions::isDigit (p[end]))
            ++end;

        return end - start;
    };

    auto length = digitsFrom (0);

    if (length == 0)
        return number;

    if (p[length] == '.')
    {
        number.decimals = digitsFrom (length + 1);
        length += 1 + number.decimals;
    }

    number.value = p.substring (0, length).getDoubleValue();

    // "33 1/3": a whole number, then a fraction after one space.
    if (number.decimals == 0 && p[length] == ' ')
    {
        const auto numerator = digitsFrom (length + 1);
        const auto slash = length + 1 + numerator;
        const auto denominator = numerator > 0 && p[slash] == '/' ? digitsFrom (slash + 1) : 0;
        const auto below = p.substring (slash + 1, slash + 1 + denominator).getDoubleValue();

        if (denominator > 0 && below > 0.0)
        {
            number.value += p.substring (length + 1, slash).getDoubleValue() / below;
            number.hasFraction = true;
            length = slash + 1 + denominator;
        }
    }

    number.found = true;
    number.rest = p.substring (length).trim();
    return number;
}

bool sameUnit (const juce::String& a, const juce::String& b)
{
    return a.removeCharacters (" ").equalsIgnoreCase (b.removeCharacters (" "));
}

/** Whether a typed number names a choice's number: exactly, or, for a number with a fraction
    such as 33 1/3, its whole part ("33") or its decimals as far as they are written, cut or
    rounded ("33.3", "16.6", "16.67"). */
bool namesChoiceNumber (const LeadingNumber& typed, const LeadingNumber& label)
{
    const auto choice = label.value;

    if (std::abs (typed.value - choice) < 1e-9)
        return true;

    if (typed.hasFraction || ! label.hasFraction)
        return false;

    const auto scale = std::pow (10.0, typed.decimals);
    const auto cut = std::floor (choice * scale) / scale;
    const auto rounded = std::floor (choice * scale + 0.5) / scale;
    return std::abs (typed.value - cut) < 0.5 / scale * 1e-6 || (typed.decimals > 0 && std::abs (typed.value - rounded) < 0.5 / scale * 1e-6);
}

/** The choice a text names: a label, alone or with the unit after it, or a label's number,
    alone or with the unit (the parameter's, or the one the label writes after its number);
    -1 when it names none. */
int findChoice (const Parameter& parameter, const juce::String& text)
{
    const auto& labels = parameter.getLabels();
    const auto trimmed = text.trim();
    const auto unit = parameter.getUnit();

    for (int i = 0; i < labels.size(); ++i)
        if (trimmed.equalsIgnoreCase (labels[i])
            || (unit.isNotEmpty() && trimmed.startsWithIgnoreCase (labels[i]) && sameUnit (trimmed.substring (labels[i].length()), unit)))
            return i;

    const auto typed = readLeadingNumber (trimmed);

    if (! typed.found)
        return -1;

    for (int i = 0; i < labels.size(); ++i)
    {
        const auto choice = readLeadingNumber (labels[i]);

        if (choice.found && namesChoiceNumber (typed, choice)
            && (typed.rest.isEmpty() || (unit.isNotEmpty() && sameUnit (typed.rest, unit)) || (choice.rest.isNotEmpty() && sameUnit (typed.rest, choice.rest))))
            return i;
    }

    return -1;
}

bool labelsHoldNumbers (const Parameter& parameter)
{
    for (const auto& label : parameter.getLabels())
        if (readLeadingNumber (label).found)
            return true;

    return false;
}

/** A number as text that reads back as the same double, whatever the locale. */
juce::String exactNumberText (double x)
{
    char buffer[64];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), x);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}

/** Reads a command-line text for the parameter as a person means it, and gives the text to hand
    the plug-in: a choice's own label, or the number in the parameter's own unit. The plug-in
    reads a number at the start of a text and ignores the rest, as a typed entry does; a
    command line is read whole.

    A choice is named by its label or its number, either with or without the unit; where the
    labels hold no numbers (Off|On, Eco|Precise), by its index too. Nothing else is a choice: a
    number between two choices, or one with another unit, is refused rather than taken for
    some other choice. A continuous value is a number, with or without the unit, and with kilo
    before hertz.
*/
bool readSetting (const Parameter& parameter, const juce::String& text, double& value, juce::String& pluginText)
{
    if (parameter.getNumSteps() > 0 && parameter.getLabels().size() == parameter.getNumSteps())
    {
        auto choice = findChoice (parameter, text);

        if (choice < 0 && ! labelsHoldNumbers (parameter))
        {
            const auto typed = readLeadingNumber (text);

            if (typed.found && typed.rest.isEmpty() && typed.decimals == 0 && ! typed.hasFraction && typed.value < parameter.getNumSteps())
                choice = (int) typed.value;
        }

        if (choice < 0)
            return false;

        value = parameter.getMinimum() + choice;
        pluginText = parameter.getLabels()[choice];
        return true;
    }

    // A label that names an end of the range.
    for (const auto& label : parameter.getLabels())
    {
        if (text.trim().equalsIgnoreCase (label) && parameter.getValueForText (label, value))
        {
            pluginText = label;
            return true;
        }
    }

    const auto decimal = text.trim().replaceCharacter (',', '.');
    auto end = decimal.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (end);

    if (end == decimal.getCharPointer() || ! std::isfinite (number))
        return false;

    const auto rest = juce::String (end).trim();
    const auto unit = parameter.getUnit();
    auto scale = 1.0;

    if (rest.isNotEmpty() && ! (unit.isNotEmpty() && sameUnit (rest, unit)))
    {
        // Kilohertz: "1 kHz", "1k", "1.5 khz".
        if (! (unit == "Hz" && rest.startsWithIgnoreCase ("k") && (rest.length() == 1 || sameUnit (rest.substring (1), unit))))
            return false;

        scale = 1000.0;
    }

    value = number * scale;

    if (! std::isfinite (value))
        return false;

    pluginText = exactNumberText (juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), value));
    return true;
}

juce::Result readState (const juce::File& file, juce::MemoryBlock& state)
{
    // No chunk is longer than its text limit and its nine framing bytes; a file may be any
    // length (a device never ends).
    constexpr auto maxChunkBytes = StateChunk::maxTextBytes + 9;
    juce::String error;

    if (! RegularFileStream::readAtMost (file, maxChunkBytes, state, error))
        return juce::Result::fail ("Cannot read the state file: " + error);

    if (state.getSize() > maxChunkBytes)
        return juce::Result::fail ("The state file " + file.getFullPathName() + " is larger than a state chunk can be ("
                                   + juce::String (maxChunkBytes) + " bytes)");

    // The plug-in keeps its defaults for a state it cannot read: a render on them would look
    // like the one asked for. An empty chunk asks for the defaults.
    if (StateChunk::isEmpty (state.getData(), (int) state.getSize()))
        return juce::Result::ok();

    // Read as the plug-in reads it, with the sides' analysis left unparsed.
    StateChunk::HeldBack held;
    held.names.add (DiscSideState::statisticsAttribute());
    int mended = 0;
    const auto reading = StateChunk::read (state.getData(), (int) state.getSize(), nullptr, mended, &held);

    if (! reading.wasRead())
        return juce::Result::fail ("The state file " + file.getFullPathName() + " cannot be read: " + reading.error);

    if (reading.element->getTagName() != StateCode::tagForProductName (ProductIdentity::name))
        return juce::Result::fail ("The state file " + file.getFullPathName() + " is not a state of " + ProductIdentity::name);

    return juce::Result::ok();
}

juce::Result applySettings (const RenderJob::Settings& settings, HostedPlugin& plugin, juce::StringArray& warnings)
{
    if (settings.state != juce::File())
    {
        juce::MemoryBlock state;

        if (auto read = readState (settings.state, state); read.failed())
            return read;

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
        if (auto set = RenderJob::setParameter (plugin, *table, setting, warnings); set.failed())
            return set;

    return juce::Result::ok();
}
} // namespace

juce::Result RenderJob::setParameter (HostedPlugin& plugin, const ParamManager& table, const ParameterSetting& setting, juce::StringArray& warnings)
{
    const auto index = findParameter (plugin, table, setting.key);

    if (index < 0)
        return juce::Result::fail ("No parameter " + setting.key);

    // A host's text conversion answers a value for any text, the current one for nonsense: the
    // product's own table tells whether the text reads, and the plug-in gets a text it reads
    // to the same value.
    const auto& parameter = table.getParameter (index);
    double value = 0.0;
    juce::String pluginText;

    if (! readSetting (parameter, setting.text, value, pluginText))
        return juce::Result::fail ("Parameter " + setting.key + " does not take \"" + setting.text + "\"; it takes "
                                   + describeAcceptedTexts (parameter));

    if (! plugin.setParameterText (index, pluginText))
        return juce::Result::fail ("Parameter " + setting.key + " does not take \"" + setting.text + "\"");

    if (value < parameter.getMinimum() || value > parameter.getMaximum())
        warnings.add ("Parameter " + setting.key + " goes from " + parameter.getTextWithUnitForValue (parameter.getMinimum()) + " to "
                      + parameter.getTextWithUnitForValue (parameter.getMaximum()) + ": \"" + setting.text + "\" is set as "
                      + parameter.getTextWithUnitForValue (juce::jlimit (parameter.getMinimum(), parameter.getMaximum(), value)));

    return juce::Result::ok();
}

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

std::unique_ptr<HostedPlugin> RenderJob::load (const Settings& settings, Result& result)
{
    auto plugin = HostedPlugin::load (settings.format, settings.plugin, result.error);

    if (plugin == nullptr)
        return {};

    if (auto applied = applySettings (settings, *plugin, result.warnings); applied.failed())
    {
        result.error = applied.getErrorMessage();
        return {};
    }

    return plugin;
}

RenderJob::Result RenderJob::run (const Settings& settings, const Progress& progress)
{
    Result result;

    // Targets that cannot be written are refused before any work is done.
    TargetFile output (settings.output, "the output file");
    std::unique_ptr<TargetFile> savedState;

    if (settings.savedState != juce::File())
        savedState = std::make_unique<TargetFile> (settings.savedState, "the state file");

    for (const auto* target : { &output, savedState.get() })
    {
        if (target != nullptr && target->getCheck().failed())
        {
            result.error = target->getCheck().getErrorMessage();
            return result;
        }
    }

    juce::AudioBuffer<float> programme;

    if (auto read = readInput (settings, programme, result.sampleRate, result.warnings); read.failed())
    {
        result.error = read.getErrorMessage();
        return result;
    }

    auto plugin = load (settings, result);

    if (plugin == nullptr)
        return result;

    plugin->setNonRealtime (settings.offline);
    plugin->prepare (result.sampleRate, settings.blockSize);
    result.latencySamples = juce::jmax (0, plugin->getLatencySamples());

    // The output is aligned with the input: the first latency frames are dropped. In variable
    // pitch the played groove comes a further half revolution late, which the plug-in does not
    // report: silence is fed after the programme for the latency and half a revolution at the
    // slowest speed, so that the output holds the whole programme.
    const auto inputFrames = programme.getNumSamples();
    const auto outputFrames = inputFrames + (int) std::ceil (30.0 / slowestRpm * result.sampleRate);
    const auto totalFrames = outputFrames + result.latencySamples;
    juce::AudioBuffer<float> rendered (2, outputFrames);
    juce::AudioBuffer<float> block (2, settings.blockSize);

    // Both buffers are written through once before the clock starts: the timed loop measures
    // the plug-in, not the kernel's first touch of the output's pages.
    rendered.clear();
    block.clear();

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
        const auto count = juce::jmin (numFrames, outputFrames + result.latencySamples - start) - first;

        for (int channel = 0; channel < 2 && count > 0; ++channel)
            rendered.copyFrom (channel, start + first - result.latencySamples, block, channel, first, count);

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

    if (savedState != nullptr)
    {
        const auto chunk = plugin->getPluginChunk();

        if (auto written = savedState->write (chunk.getData(), chunk.getSize()); written.failed())
        {
            result.error = written.getErrorMessage();
            return result;
        }
    }

    plugin.reset();

    result.frames = outputFrames;
    result.peak = rendered.getMagnitude (0, outputFrames);
    result.realTimeFactor = seconds > 0.0 ? (totalFrames / result.sampleRate) / seconds : 0.0;

    juce::WavAudioFormat wav;
    auto stream = output.createStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), result.sampleRate, 2, settings.bitsPerSample, {}, 0));

    if (writer == nullptr)
    {
        result.error = "Cannot write a WAV file with " + juce::String (settings.bitsPerSample) + " bits";
        return result;
    }

    stream.release(); // the writer owns it now
    const auto wroteAll = writer->writeFromAudioSampleBuffer (rendered, 0, outputFrames);
    writer.reset(); // writes the header's sizes

    if (! wroteAll)
    {
        result.error = "Writing " + settings.output.getFullPathName() + " failed";
        return result;
    }

    for (auto* target : { &output, savedState.get() })
    {
        if (auto committed = target != nullptr ? target->commit() : juce::Result::ok(); committed.failed())
        {
            result.error = committed.getErrorMessage();
            return result;
        }
    }

    result.ok = true;
    return result;
}
