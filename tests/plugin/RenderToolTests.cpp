/*
 * Runs the render tool as a child process and judges it by its exit code, its printed text and the
 * files it leaves. Many of the tests write an input with writeWav, pass paths and options to
 * runRenderTool and read the result back with openWav. Two work differently: the parameterised
 * suite calls RenderJob::setParameter in this process on a loaded plug-in, and the signal test
 * spawns the tool itself because it needs the process id while the tool runs. The fixture hands
 * each test its own temporary paths, so the tests share no files.
 */
#include "BuiltPlugin.h"
#include "RenderJob.h"
#include "common/ExpectedParameters.h"
#include "common/Watchdog.h"
#include "processor/ParameterTable.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "framework/state/StateChunk.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
// The tool renders on past the input's end for half a revolution at the slowest speed, 16 2/3
// RPM, which is 1.8 s: at 48 kHz so many frames follow the programme.
constexpr int tailFrames = 86400;

// The defaults describe a failure: a command that cannot be started keeps -1 and an empty output,
// so a test that expects success fails on it. A test that expects a refusal would accept the -1,
// which is why such tests also look for a message.
struct Run
{
    int exitCode = -1;
    // Holds standard output and standard error mixed together, as ChildProcess captures both by
    // default. Checks on this text therefore find warnings as well as ordinary results.
    juce::String output;
};

// Runs a command to its end and collects what it printed. The elements go to the program as
// separate arguments with no shell between, so values such as "45 RPM" or paths with spaces need
// no quoting.
Run runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    Run run;

    if (! process.start (command))
        return run;

    // The output is read before the wait, since a child that fills the pipe would block until
    // somebody reads it. Reading lasts until the child closes its end, so the 120 seconds on the
    // next line count only from then; a child still running after them is reported as -1.
    run.output = process.readAllProcessOutput();
    run.exitCode = process.waitForProcessToFinish (120000) ? (int) process.getExitCode() : -1;
    return run;
}

/** Runs the render tool; environment holds what env takes before the command ("-u NAME",
    "NAME=VALUE"), to run it in an environment of its own. */
Run runRenderTool (const juce::StringArray& arguments, const juce::StringArray& environment = {})
{
    // env replaces itself with the tool, so the exit code that comes back is the tool's own. With
    // an empty environment list it just passes on the variables of the test process.
    juce::StringArray command { "env" };
    command.addArray (environment);
    command.add (QVN_RENDER_TOOL_PATH);
    command.addArray (arguments);
    return runCommand (command);
}

// Gives null when the content is not a WAV file. The stream's ownership passes to the reader in
// either case: the reader keeps it on success, and the true argument has it deleted when opening
// fails.
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    return std::unique_ptr<juce::AudioFormatReader> (wav.createReaderFor (file.createInputStream().release(), true));
}
// Expects a path with no file yet: a JUCE file stream starts at the end of an existing file, so
// writing twice to one path would append. False means that the stream or the writer could not be
// made, or that writing failed. The header gets its final sizes when the writer is destroyed, so
// the file is complete only after the return.
bool writeWav (const juce::File& file, double sampleRate, const juce::AudioBuffer<float>& audio, int bits)
{
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    // The writer takes over the stream only if it is created. Until that is known the stream stays
    // in its own pointer, so that a format the writer refuses, such as an unsupported bit depth,
    // does not leak it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

// A TemporaryFile only picks an unused path and deletes whatever is there when it is destroyed.
// Neither WAV exists when a test begins, so a file found there later was written by the test or by
// a run it started.
class RenderTool : public testing::Test
{
protected:
    TemporaryHome home;
    juce::TemporaryFile first { ".wav" }, second { ".wav" };
};

// Without --in the tool renders a programme of its own, which must last at least 20 s, or 882000
// frames at 44.1 kHz. The files are compared byte for byte, header included, so a random sequence
// that differs from run to run, or a time stamp in the header, would fail the test.
TEST_F (RenderTool, RendersTheBuiltInProgrammeTheSameWayTwice)
{
    for (auto* file : { &first, &second })
    {
        const auto run = runRenderTool ({ "--out", file->getFile().getFullPathName(), "--rate", "44100" });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("Latency: ")) << run.output;
        EXPECT_TRUE (run.output.contains ("Output peak: ")) << run.output;
        EXPECT_TRUE (run.output.contains ("Real-time factor: ")) << run.output;
    }

    auto reader = openWav (first.getFile());
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_GE (reader->lengthInSamples, 20 * 44100);

    juce::MemoryBlock a, b;
    ASSERT_TRUE (first.getFile().loadFileAsData (a));
    ASSERT_TRUE (second.getFile().loadFileAsData (b));
    EXPECT_TRUE (a == b) << "two renders with the same settings differ";
}

// Feeds a mono file and expects stereo back, once with the plug-in's starting values and once with
// two parameters set. The peak is taken over the programme's frames only and leaves out the tail.
TEST_F (RenderTool, RendersAFileThroughTheVst2BuildWithParametersSetById)
{
    // Two seconds, well past the latency and the fades.
    constexpr int frames = 96000;
    juce::TemporaryFile input (".wav");
    juce::AudioBuffer<float> tone (1, frames);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        tone.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));

    ASSERT_TRUE (writeWav (input.getFile(), 48000.0, tone, 24));

    // "InputTrim" starts at -6 dB (factory preset "Default"); -12 dB halves the output. A value
    // may name its unit.
    float peaks[2] {};
    const juce::StringArray trims[] = { {}, { "--set", "InputTrim=-12.0 dB", "--set", "DiscSpeedRPM=45" } };

    for (int i = 0; i < 2; ++i)
    {
        juce::StringArray arguments { "--vst2", "--in", input.getFile().getFullPathName(), "--out", first.getFile().getFullPathName(), "--bits", "32" };
        arguments.addArray (trims[i]);
        const auto run = runRenderTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        auto reader = openWav (first.getFile());
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 2u);
        EXPECT_EQ (reader->lengthInSamples, frames + tailFrames);
        EXPECT_EQ (reader->bitsPerSample, 32u);

        juce::AudioBuffer<float> rendered (2, frames);
        reader->read (&rendered, 0, frames, 0, true, true);
        peaks[i] = rendered.getMagnitude (0, frames);
    }

    // The first check keeps the ratio meaningful, as a silent render would divide by zero. From -6
    // dB to -12 dB the gain changes by 10^(-6/20), about 0.501, so the second peak should be half
    // of the first within 0.02.
    EXPECT_GT (peaks[0], 0.05f);
    EXPECT_NEAR (peaks[1] / peaks[0], 0.5f, 0.02f);
}

TEST_F (RenderTool, AlignsTheOutputWithTheInput)
{
    // Bypassed, the plug-in delays the input by its latency: the tool's realignment gives the
    // input back frame for frame, then silence. Blocks of 100 frames end inside the latency and
    // the programme.
    constexpr int frames = 30000;
    juce::AudioBuffer<float> noise (2, frames);
    juce::Random random (3);

    // The noise stays within 0.3 of zero, clear of full scale. Noise is needed because a periodic
    // signal shifted by a whole period would still match, while here a shift of a single frame
    // shows.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; ++i)
            noise.setSample (channel, i, 0.6f * (random.nextFloat() - 0.5f));

    juce::TemporaryFile input (".wav");
    ASSERT_TRUE (writeWav (input.getFile(), 48000.0, noise, 24));

    const auto run = runRenderTool ({ "--in", input.getFile().getFullPathName(), "--out", first.getFile().getFullPathName(), "--block", "100", "--set", "MasterBypass=On" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // With no latency there would be nothing to realign and the comparison below would prove
    // little. The space after the zero ends the number, so only a latency of exactly 0 matches.
    ASSERT_FALSE (run.output.contains ("Latency: 0 ")) << run.output;

    juce::AudioBuffer<float> expected (2, frames + tailFrames), rendered (2, frames + tailFrames);
    auto inputReader = openWav (input.getFile());
    auto outputReader = openWav (first.getFile());
    ASSERT_NE (inputReader, nullptr);
    ASSERT_NE (outputReader, nullptr);
    ASSERT_EQ (outputReader->lengthInSamples, frames + tailFrames);
    // A new AudioBuffer is not zeroed, and these zeros are the silence expected in the tail. The
    // programme part is read back from the 24-bit file and not copied from noise, so both sides
    // have gone through the same rounding and can be compared exactly.
    expected.clear();
    inputReader->read (&expected, 0, frames, 0, true, true);
    outputReader->read (&rendered, 0, frames + tailFrames, 0, true, true);

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_TRUE (std::equal (expected.getReadPointer (channel), expected.getReadPointer (channel) + frames + tailFrames, rendered.getReadPointer (channel)))
            << "channel " << channel;
}

TEST_F (RenderTool, HoldsTheWholeProgrammeWhenPlaybackComesLate)
{
    // Ten seconds, a click each half second from the first; the last is half a second before
    // the end. Played from the groove in variable pitch, each comes half a revolution late,
    // which the plug-in does not report, so the last one sounds after the input has ended.
    constexpr int frames = 480000, firstClick = 48000, clickSpacing = 24000, numClicks = 18;
    // The last click starts at 48000 + 17 * 24000 = 456000, which is 24000 frames before the end.
    // Half a revolution at 33 1/3 RPM, for example, takes 0.9 s or 43200 frames, which puts that
    // click near 499200, past the 480000 frames of input but inside the tail.
    juce::AudioBuffer<float> clicks (2, frames);
    clicks.clear();

    // Each click lasts 48 frames, 1 ms, with its first half positive and its second negative, so
    // that it adds up to zero and carries no constant offset.
    for (int i = 0; i < numClicks; ++i)
        for (int channel = 0; channel < 2; ++channel)
            for (int j = 0; j < 48; ++j)
                clicks.setSample (channel, firstClick + i * clickSpacing + j, j < 24 ? 0.5f : -0.5f);

    juce::TemporaryFile input (".wav");
    ASSERT_TRUE (writeWav (input.getFile(), 48000.0, clicks, 16));

    // The clicks are counted by level alone, so anything else that rose past the threshold would
    // be counted too. The three PickupDefectActive, PickupNoiseActive and PickupDustActive
    // switches are off for that reason.
    const auto run = runRenderTool ({ "--in", input.getFile().getFullPathName(), "--out", first.getFile().getFullPathName(), "--set", "Pickup Type=Pickup: Hifi", "--set", "PitchModePreset=Variable Pitch", "--set", "PickupDefectActive=Off", "--set", "PickupNoiseActive=Off", "--set", "PickupDustActive=Off" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    auto reader = openWav (first.getFile());
    ASSERT_NE (reader, nullptr);
    const auto length = (int) reader->lengthInSamples;
    ASSERT_EQ (length, frames + tailFrames);
    juce::AudioBuffer<float> rendered (2, length);
    reader->read (&rendered, 0, length, 0, true, true);

    // A click is where the output first rises past a third of its peak after a tenth of a
    // second below it.
    const auto threshold = rendered.getMagnitude (0, length) / 3.0f;
    // Guards the search below: in a silent render the threshold would be 0, no sample would lie
    // under it and the count would mean nothing.
    ASSERT_GT (threshold, 0.01f);
    juce::Array<int> found;
    // Starts far enough back that a loud sample at index 0 would count as a click, since 0 +
    // 480000 is more than 4800.
    int lastLoud = -frames;

    for (int i = 0; i < length; ++i)
    {
        if (std::abs (rendered.getSample (0, i)) < threshold)
            continue;

        // The gap is measured from the latest loud sample, not from the click's start, so ringing
        // keeps extending the same click. The 4800 frames are 0.1 s, well under the 24000 between
        // two clicks, so neighbours are not merged.
        if (i - lastLoud > 4800)
            found.add (i);

        lastLoud = i;
    }

    EXPECT_EQ (found.size(), numClicks);
    // getLast gives 0 for an empty array, so a render without clicks fails here as well.
    EXPECT_GT (found.getLast(), frames) << "the last click is not past the input's end";
}

TEST_F (RenderTool, ShowsProgressOnlyOnATerminal)
{
    juce::TemporaryFile input (".wav"), errors (".txt");
    juce::AudioBuffer<float> silence (1, 4800);
    silence.clear();
    ASSERT_TRUE (writeWav (input.getFile(), 48000.0, silence, 16));

    // A value out of range gives a warning, which a log file keeps.
    const auto command = juce::String (QVN_RENDER_TOOL_PATH).quoted() + " --in " + input.getFile().getFullPathName().quoted() + " --out "
                         + first.getFile().getFullPathName().quoted() + " --set 'Lathe Gain=1000'";

    // Standard error goes to a file, which is no terminal, and is read back from there. The log
    // then holds only what the tool writes to that stream: the warning must be in it, the progress
    // must not.
    const auto logged = runCommand ({ "/bin/sh", "-c", command + " 2>" + errors.getFile().getFullPathName().quoted() });
    ASSERT_EQ (logged.exitCode, 0) << logged.output;
    const auto log = errors.getFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("Warning: Parameter Lathe Gain goes from")) << log;
    EXPECT_FALSE (log.contains ("Rendering")) << log;

    // On a terminal (script gives the tool one), progress is shown.
    const auto shown = runCommand ({ "script", "-qec", command, "/dev/null" });
    ASSERT_EQ (shown.exitCode, 0) << shown.output;
    EXPECT_TRUE (shown.output.contains ("Rendering 100 %")) << shown.output;
}

// Runs each group of settings twice, once with --list and once as a render, and demands the same
// latency from both. The two groups must also differ from each other, so a listing that printed a
// fixed latency would not pass.
TEST_F (RenderTool, ListsTheIdsSetTakesAndTheLatencyARenderHas)
{
    juce::TemporaryFile input (".wav");
    juce::AudioBuffer<float> silence (2, 4800);
    silence.clear();
    ASSERT_TRUE (writeWav (input.getFile(), 44100.0, silence, 16));

    // Cuts the number out of a text such as "Latency: 512 samples", which gives "512". Without a
    // latency line the result is empty, and the search for the full phrase below then fails.
    const auto latencyIn = [] (const juce::String& output)
    { return output.fromFirstOccurrenceOf ("Latency: ", false, false).upToFirstOccurrenceOf (" samples", false, false); };

    const juce::StringArray settings[] = { { "--rate", "44100" }, { "--vst2", "--rate", "44100", "--set", "Quality=Eco" } };
    juce::StringArray latencies;

    for (const auto& arguments : settings)
    {
        auto listing = arguments;
        listing.add ("--list");
        const auto listed = runRenderTool (listing);
        ASSERT_EQ (listed.exitCode, 0) << listed.output;

        auto rendering = arguments;
        rendering.addArray ({ "--in", input.getFile().getFullPathName(), "--out", first.getFile().getFullPathName() });
        const auto rendered = runRenderTool (rendering);
        ASSERT_EQ (rendered.exitCode, 0) << rendered.output;

        EXPECT_TRUE (listed.output.contains ("Latency: " + latencyIn (rendered.output) + " samples at 44100 Hz")) << listed.output;
        latencies.add (latencyIn (listed.output));

        // Each parameter's line starts with its index and its id.
        const auto lines = juce::StringArray::fromLines (listed.output);
        int index = 0;

        // index moves on only when a line matches the next expected row, so it reaches the full
        // count only if each parameter is listed, in table order. Headings and other lines are
        // passed over; on a blank line words[0] is an empty string, which equals no index.
        for (const auto& line : lines)
        {
            EXPECT_FALSE (line.endsWithChar (' ') || line.endsWithChar ('\t')) << "\"" << line << "\"";
            auto words = juce::StringArray::fromTokens (line, false);
            words.removeEmptyStrings();

            if (index < ExpectedParameters::count && words[0] == juce::String (index) && words[1] == ExpectedParameters::rows[index].id)
                ++index;
        }

        EXPECT_EQ (index, ExpectedParameters::count) << listed.output;
    }

    EXPECT_NE (latencies[0], latencies[1]) << "the listing does not follow the quality";
}

// The same three settings must read back alike in both formats. The slope is given as a bare 12
// and still has to be listed with its unit, and an exact choice must not cause a warning.
TEST_F (RenderTool, SetsChoicesNamedWithTheirUnitsAsAsked)
{
    for (const auto vst2 : { false, true })
    {
        SCOPED_TRACE (vst2 ? "VST2" : "VST3");
        juce::StringArray arguments { "--list", "--set", "DiscSpeed=45 RPM", "--set", "Disc Diameter=7 \"", "--set", "EE Slope=12" };

        if (vst2)
            arguments.add ("--vst2");

        const auto listed = runRenderTool (arguments);
        ASSERT_EQ (listed.exitCode, 0) << listed.output;
        EXPECT_FALSE (listed.output.contains ("Warning")) << listed.output;

        for (const auto* line : { "DiscSpeed = 45 RPM", "Disc Diameter = 7 \"", "EE Slope = 12 dB/Oct" })
            EXPECT_TRUE (listed.output.contains (line)) << line << "\n"
                                                        << listed.output;
    }
}

TEST_F (RenderTool, RefusesWhatItCannotDo)
{
    // A crash can look like a zero exit code: each refusal must also say why.
    struct Case
    {
        juce::StringArray arguments;
        juce::String says;
    };

    // A WAV file that claims a sample rate no host runs at.
    juce::TemporaryFile oddRate (".wav");
    juce::AudioBuffer<float> silence (1, 100);
    silence.clear();
    // The rate of 2000000000 still fits a signed 32-bit integer, so it is the tool's range check
    // that has to turn it down, not an overflow on the way into the file.
    ASSERT_TRUE (writeWav (oddRate.getFile(), 2.0e9, silence, 16));

    const auto out = first.getFile().getFullPathName();
    // Two numbers lie just above 32 bits: 4294967338 is 2^32 + 42 and 4294967808 is 2^32 + 512.
    // Cut to 32 bits they would turn into parameter 42 and a block of 512, so the refusals show
    // that neither wraps. The values "1abc" and "1\n2" begin with a valid number and must be
    // refused for what follows it.
    const Case cases[] = { { { "--set", "NoSuchParameter=1", "--out", out }, "No parameter NoSuchParameter" },
                           { { "--set", "Lathe Gain=abc", "--out", out }, "Lathe Gain does not take \"abc\"; it takes a number from -" },
                           { { "--vst2", "--set", "Pickup Type=Bogus", "--out", out }, "Pickup Type does not take \"Bogus\"; it takes one of " },
                           { { "--set", "DiscSpeedRPM=fast", "--out", out }, "it takes one of 33 1/3, 45" },
                           { { "--in", "/nonexistent.wav", "--out", out }, "Cannot read a WAV file" },
                           { { "--in", oddRate.getFile().getFullPathName(), "--out", out }, "out of range" },
                           { { "--plugin", "/nonexistent.vst3", "--out", out }, "No plug-in at" },
                           { { "--set", "4294967338=On", "--out", out }, "No parameter 4294967338" },
                           { { "--set", "LatheGain=1abc", "--out", out }, "LatheGain does not take \"1abc\"" },
                           { { "--set", "LatheGain=1\n2", "--out", out }, "LatheGain does not take \"1\n2\"" },
                           { { "--set", "EllipticalHPFreq=200 dB", "--out", out }, "EllipticalHPFreq does not take \"200 dB\"" },
                           { { "--state", "/dev/zero", "--out", out }, "/dev/zero is not a regular file" }, // a device would never end
                           { { "--bits", "12" }, "out of range" },
                           { { "--block", "4294967808" }, "out of range" },
                           { { "--seed", "-1" }, "The seed is a whole number" },
                           { { "--frobnicate" }, "Unknown option" } };

    for (const auto& c : cases)
    {
        const auto run = runRenderTool (c.arguments);
        EXPECT_NE (run.exitCode, 0) << c.arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;
    }
}

// A state holding a character XML cannot carry, written as a reference, is mended and restored
// whole; a state the plug-in cannot read at all ends the run with a message, never a render on
// the defaults.
TEST_F (RenderTool, RestoresAStateWithAForbiddenReferenceAndRefusesOneItCannotRead)
{
    const auto folder = home.getFolder();
    const auto edited = folder.getChildFile ("edited.chunk");
    const auto saved = folder.getChildFile ("out.chunk");
    const auto out = first.getFile().getFullPathName();
    // The tool makes the state that the cases below edit. The speed and the gain are set on
    // purpose, so that the later checks can tell a restored state from the plug-in's starting
    // values.
    const auto made = runRenderTool ({ "--set", "DiscSpeed=45", "--set", "LatheGain=3", "--save-state", edited.getFullPathName(), "--out", out });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    juce::MemoryBlock editedBytes;
    ASSERT_TRUE (edited.loadFileAsData (editedBytes) && editedBytes.getSize() > 9);
    // The chunk is a four-byte tag, a four-byte length, the XML text and a closing zero byte: 8
    // bytes before the text and 9 around it. The size check above keeps the length positive.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (editedBytes.getData()) + 8, (int) editedBytes.getSize() - 9);
    // The cases replace exactly these two texts. If either were absent, replace would change
    // nothing, and a case would pass without a forbidden character in its state.
    ASSERT_TRUE (text.contains ("projectName=\"\"") && text.contains ("_ProgramName_=\"Default\"")) << text.substring (0, 400);

    // Builds the same layout that was taken apart above. The length counts UTF-8 bytes, not
    // characters, and leaves out the closing zero; writeInt stores it with the low byte first.
    const auto writeChunk = [] (const juce::File& file, const juce::String& xml)
    {
        juce::MemoryOutputStream chunk;
        chunk.write ("VC2!", 4);
        chunk.writeInt ((int) xml.getNumBytesAsUTF8());
        chunk << xml;
        chunk.writeByte (0);
        return file.replaceWithData (chunk.getData(), chunk.getDataSize());
    };

    const auto& xml = text;
    // A control character, zero, half of a surrogate pair and U+FFFE are all outside the
    // characters XML 1.0 allows, even when written as references. They are spread over two
    // attributes, one of them empty in the original state.
    const std::pair<const char*, const char*> cases[] = {
        { "&#1;", "projectName" },
        { "&#0;", "_ProgramName_" },
        { "&#xD800;", "projectName" },
        { "&#xFFFE;", "_ProgramName_" },
    };

    for (const auto& [reference, attribute] : cases)
    {
        SCOPED_TRACE (juce::String (reference) + " in " + attribute);
        const auto before = juce::String (attribute) == "projectName" ? "projectName=\"\"" : "_ProgramName_=\"Default\"";
        // For the first case projectName="" becomes projectName="a&#1;b". The letters on both
        // sides show whether the text around the reference survives.
        ASSERT_TRUE (writeChunk (edited, xml.replace (before, juce::String (attribute) + "=\"a" + reference + "b\"")));
        // The saved state of the previous case must go first, or a run that saved nothing could
        // pass on the old file.
        saved.deleteFile();

        const auto run = runRenderTool ({ "--state", edited.getFullPathName(), "--save-state", saved.getFullPathName(), "--out", out });
        ASSERT_EQ (run.exitCode, 0) << run.output;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (saved.loadFileAsData (bytes));
        const auto state = StateChunk::read (bytes.getData(), (int) bytes.getSize());
        ASSERT_NE (state, nullptr);
        EXPECT_EQ (state->getStringAttribute ("DiscSpeedRPM"), "45");
        EXPECT_EQ (state->getStringAttribute ("LatheGain"), "3.0");

        if (juce::String (attribute) == "projectName")
        {
            // The bytes EF BF BD are U+FFFD, the replacement character, which must stand where the
            // reference was. The literal is split in two because b is a hexadecimal digit and
            // would otherwise be read as part of the last escape.
            EXPECT_EQ (state->getChildByName ("param")->getStringAttribute ("projectName"), juce::String::fromUTF8 ("a\xef\xbf\xbd"
                                                                                                                    "b"));
        }
    }

    // The first text breaks off inside its opening tag. The second stays well-formed and differs
    // only in the product's element name, so it can be refused only by checking that name.
    const std::pair<const char*, juce::String> unreadable[] = {
        { "not XML", "<QVNCorvantaKVO LatheGain=\"3.0\"" },
        { "another product's", xml.replace ("QVNCorvantaKVO", "SomethingElse") },
    };

    for (const auto& [what, chunkText] : unreadable)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (writeChunk (edited, chunkText));
        saved.deleteFile();
        // Both targets are removed before the run, so that the checks for their absence tell what
        // this run wrote and not what an earlier one left.
        first.getFile().deleteFile();

        const auto run = runRenderTool ({ "--state", edited.getFullPathName(), "--save-state", saved.getFullPathName(), "--out", out });
        EXPECT_NE (run.exitCode, 0);
        EXPECT_TRUE (run.output.contains ("The state file " + edited.getFullPathName())) << run.output;
        EXPECT_FALSE (saved.exists());
        EXPECT_FALSE (first.getFile().exists());
    }
}

TEST_F (RenderTool, WarnsWhenItRendersOtherThanAsked)
{
    // Half a second of tone, 16-bit mono: two bytes a frame, the data chunk last in the file.
    constexpr int frames = 24000;
    juce::AudioBuffer<float> tone (1, frames);

    for (int i = 0; i < frames; ++i)
        tone.setSample (0, i, 0.25f * std::sin ((float) i * 0.05f));

    juce::TemporaryFile whole (".wav"), claimsMore (".wav"), cutShort (".wav"), sixChannels (".wav");
    juce::AudioBuffer<float> surround (6, frames);

    for (int channel = 0; channel < 6; ++channel)
        surround.copyFrom (channel, 0, tone, 0, 0, frames);

    ASSERT_TRUE (writeWav (sixChannels.getFile(), 48000.0, surround, 16));

    for (auto* file : { &whole, &claimsMore, &cutShort })
        ASSERT_TRUE (writeWav (file->getFile(), 48000.0, tone, 16));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.getFile().loadFileAsData (bytes));
    const auto* begin = static_cast<const char*> (bytes.getData());
    const char dataTag[] = "data";
    // Finds the tag that opens the sample chunk; the search leaves out the literal's closing zero.
    // In a WAV file the chunk's size follows the four tag characters as a 32-bit number with the
    // low byte first, hence the offset of 4 and the byte order call below.
    const auto* tag = std::search (begin, begin + bytes.getSize(), dataTag, dataTag + 4);
    ASSERT_NE (tag, begin + bytes.getSize());
    const auto dataSizeAt = (size_t) (tag - begin) + 4;

    // The header claims 256 MiB of samples.
    auto claiming = bytes;
    const auto claimedBytes = juce::ByteOrder::swapIfBigEndian ((juce::uint32) 256 << 20);
    std::memcpy (static_cast<char*> (claiming.getData()) + dataSizeAt, &claimedBytes, sizeof (claimedBytes));
    ASSERT_TRUE (claimsMore.getFile().replaceWithData (claiming.getData(), claiming.getSize()));

    // The file ends half way through its samples.
    ASSERT_TRUE (cutShort.getFile().replaceWithData (bytes.getData(), bytes.getSize() - frames));

    struct Case
    {
        juce::StringArray arguments;
        juce::String says;
        int framesRendered;
    };

    const auto in = [] (const juce::TemporaryFile& file)
    { return file.getFile().getFullPathName(); };
    // At two bytes a frame the false header claims 268435456 / 2 = 134217728 frames, while 24000
    // are there. The shortened file lost 24000 of its 48000 sample bytes, which leaves 12000
    // frames. The length expected is that of the samples present plus the tail, so the shortened
    // file renders to 12000 + 86400 = 98400 frames.
    const Case cases[] = { { { "--in", in (claimsMore) }, "claims 134217728 frames but holds 24000", frames },
                           { { "--in", in (cutShort) }, "claims 24000 frames but holds 12000", frames / 2 },
                           { { "--in", in (whole), "--set", "Lathe Gain=1000" }, "Parameter Lathe Gain goes from -", frames },
                           { { "--in", in (sixChannels) }, "has 6 channels: channels 1 and 2 are rendered as left and right, channels 3 to 6 are left out", frames } };

    for (const auto& c : cases)
    {
        auto arguments = c.arguments;
        arguments.addArray ({ "--out", first.getFile().getFullPathName() });
        const auto run = runRenderTool (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("Warning: ")) << run.output;
        EXPECT_TRUE (run.output.contains (c.says)) << run.output;

        auto reader = openWav (first.getFile());
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, c.framesRendered + tailFrames) << c.says;
    }
}

TEST_F (RenderTool, ReachesForNoDisplayWhereNoneIsNamed)
{
    // Every connection the tool tries to an X server is refused and written to a file. With a
    // display named, the plug-in's GUI library reaches for it as it starts: that first case
    // shows that the record is kept.
    juce::TemporaryFile connections (".log");
    // Options already set for the test run are kept and one is added. AddressSanitizer checks at
    // start that its runtime is loaded before other libraries, and the preloaded recorder would
    // break that order; the added option turns the check off.
    const juce::String asanOptions (std::getenv ("ASAN_OPTIONS") != nullptr ? std::getenv ("ASAN_OPTIONS") : "");
    const juce::StringArray recorded { "LD_PRELOAD=" QVN_X_CONNECTION_RECORDER_PATH,
                                       "QVN_X_CONNECTIONS=" + connections.getFile().getFullPathName(),
                                       "ASAN_OPTIONS=" + asanOptions + ":verify_asan_link_order=0" };

    juce::AudioBuffer<float> tone (2, 4800);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            tone.setSample (c, i, 0.25f * std::sin ((float) i * 0.05f));

    ASSERT_TRUE (writeWav (first.getFile(), 48000.0, tone, 24));

    struct Case
    {
        const char* display;
        juce::StringArray arguments;
    };

    const auto render = [&] (const char* option)
    { return juce::StringArray { option, "--in", first.getFile().getFullPathName(), "--out", second.getFile().getFullPathName() }; };
    const Case cases[] = { { ":0", { "--list" } },
                           { nullptr, { "--list" } },
                           { nullptr, { "--vst2", "--list" } },
                           { nullptr, render ("--realtime") },
                           { nullptr, render ("--vst2") } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.display != nullptr ? juce::String ("DISPLAY=") + c.display : juce::String ("no DISPLAY")) + ", "
                      + c.arguments.joinIntoString (" "));
        // Each run must start without a record, or the tries of the first case would be charged to
        // the next. deleteFile also succeeds when there is no file, as before the first run.
        ASSERT_TRUE (connections.getFile().deleteFile());
        juce::StringArray environment;

        if (c.display != nullptr)
            environment.add (juce::String ("DISPLAY=") + c.display);
        else
            environment.addArray ({ "-u", "DISPLAY" });

        // The assignments come after -u, since env stops looking for options at its first
        // NAME=VALUE and would take a later -u for the command to run.
        environment.addArray (recorded);

        const auto run = runRenderTool (c.arguments, environment);
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // A file that was never created reads as an empty string, so no record at all also counts
        // as no tries.
        const auto tries = connections.getFile().loadFileAsString();

        if (c.display != nullptr)
        {
            EXPECT_TRUE (tries.isNotEmpty()) << "the record is not kept";
            continue;
        }

        EXPECT_TRUE (tries.isEmpty()) << tries;
        // The tool must not mention a display either. The stem "authori" matches both spellings of
        // authorisation in a message about X access.
        EXPECT_FALSE (run.output.containsIgnoreCase ("display")) << run.output;
        EXPECT_FALSE (run.output.containsIgnoreCase ("authori")) << run.output;
    }
}

TEST_F (RenderTool, ReplacesATargetOnlyAfterASuccessfulRunAndRefusesWhatIsNoFile)
{
    juce::TemporaryFile input (".wav");
    juce::AudioBuffer<float> tone (2, 4800);

    for (int i = 0; i < tone.getNumSamples(); ++i)
        for (int channel = 0; channel < 2; ++channel)
            tone.setSample (channel, i, 0.25f * std::sin ((float) i * 0.05f));

    ASSERT_TRUE (writeWav (input.getFile(), 48000.0, tone, 24));

    // Hidden files are included, so an unfinished file left beside the target shows up. The names
    // are sorted because a folder gives its entries in no fixed order.
    const auto listing = [] (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    };

    for (const juce::String option : { "--out", "--save-state" })
    {
        SCOPED_TRACE (option);
        const auto folder = home.getFolder().getChildFile (option.substring (2));
        const auto elsewhere = home.getFolder().getChildFile (option.substring (2) + "-elsewhere");
        ASSERT_TRUE (folder.createDirectory() && elsewhere.createDirectory());

        // The other target of each run goes elsewhere, so that the folder shows what this one left.
        const auto other = elsewhere.getChildFile (option == "--out" ? "state.bin" : "render.wav").getFullPathName();
        const juce::StringArray otherArguments { option == "--out" ? "--save-state" : "--out", other };

        // Each entry plays one part: existing is a plain file to replace, link points to linked,
        // fifo and locked are targets that are not regular files, and plain serves as a false
        // parent folder. They lie in one folder, so a single listing shows what a run added or
        // removed.
        const auto existing = folder.getChildFile ("existing");
        const auto linked = folder.getChildFile ("linked");
        const auto link = folder.getChildFile ("link");
        const auto fifo = folder.getChildFile ("fifo");
        const auto plain = folder.getChildFile ("plain");
        const auto locked = folder.getChildFile ("locked");
        const auto oldBytes = juce::String ("the previous file, to keep");

        ASSERT_TRUE (existing.replaceWithText (oldBytes) && linked.replaceWithText (oldBytes) && plain.replaceWithText (oldBytes));
        ASSERT_EQ (::chmod (existing.getFullPathName().toRawUTF8(), 0640), 0);
        ASSERT_TRUE (linked.createSymbolicLink (link, false));
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);
        ASSERT_TRUE (locked.createDirectory());

        // chmod does not stop root: there, a path under a regular file stands for a folder that
        // cannot be written into.
        juce::Array<juce::File> refused { fifo, locked, plain.getChildFile ("render"), folder.getChildFile ("missing").getChildFile ("render") };

        if (::geteuid() != 0)
        {
            ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0555), 0);
            refused.add (locked.getChildFile ("render"));
        }

        const auto before = listing (folder);

        // A plug-in that does not load would fail the run: each refusal must come first.
        for (const auto& target : refused)
        {
            auto arguments = otherArguments;
            arguments.addArray ({ "--in", input.getFile().getFullPathName(), option, target.getFullPathName(), "--plugin", "/nonexistent.vst3" });
            const auto run = runRenderTool (arguments);
            EXPECT_NE (run.exitCode, 0) << target.getFullPathName();
            EXPECT_TRUE (run.output.contains ("Cannot write ")) << run.output;
            EXPECT_TRUE (run.output.contains (target.getFullPathName())) << run.output;
            EXPECT_FALSE (run.output.contains ("No plug-in at")) << run.output;
        }

        EXPECT_EQ (listing (folder), before);
        // The keyword struct is needed because a function has the same name, and the empty braces
        // clear the fields.
        struct stat info
        {
        };
        // The refused pipe must still be a pipe: a tool that moved a finished file over it would
        // have turned it into a regular one.
        EXPECT_TRUE (::stat (fifo.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
        EXPECT_TRUE (locked.isDirectory());

        // A run that fails leaves each target as it was; one that succeeds replaces it.
        for (const auto& target : { folder.getChildFile ("new"), existing, link })
        {
            SCOPED_TRACE (target.getFileName().toStdString());
            // Through the link it is the file it points to that must change, so contents are
            // checked there, while names are compared by the target itself.
            const auto written = target.isSymbolicLink() ? target.getLinkedTarget() : target;
            const auto listed = listing (folder);

            auto arguments = otherArguments;
            arguments.addArray ({ "--in", input.getFile().getFullPathName(), option, target.getFullPathName() });

            auto failing = arguments;
            failing.addArray ({ "--set", "NoSuchParameter=1" });
            const auto failed = runRenderTool (failing);
            EXPECT_NE (failed.exitCode, 0) << failed.output;
            EXPECT_EQ (listing (folder), listed);

            // The target "new" does not exist after the failed run, so both sides are empty. A
            // file that had vanished would pass here too, but the comparison of listings above
            // catches that.
            EXPECT_EQ (written.loadFileAsString(), written.exists() ? oldBytes : juce::String());

            const auto run = runRenderTool (arguments);
            ASSERT_EQ (run.exitCode, 0) << run.output;
            // Only "new" adds a name. For the other two the listing must stay as it was, which
            // also shows that no temporary file is left after a success.
            auto expected = listed;
            expected.addIfNotAlreadyThere (target.getFileName());
            expected.sort (false);
            EXPECT_EQ (listing (folder), expected);

            juce::MemoryBlock bytes;
            ASSERT_TRUE (written.loadFileAsData (bytes));

            const auto readsBack = option == "--out" ? openWav (written) != nullptr : StateChunk::read (bytes.getData(), (int) bytes.getSize()) != nullptr;
            EXPECT_TRUE (readsBack) << bytes.getSize() << " bytes";

            // Only the target given as a link may be one afterwards: replacing the link itself by
            // a regular file would fail here.
            EXPECT_EQ (target.isSymbolicLink(), target == link);
        }

        // A replaced file keeps its permissions.
        ASSERT_EQ (::stat (existing.getFullPathName().toRawUTF8(), &info), 0);
        // The mask drops the bits for the file's type and keeps the permissions. A freshly made
        // file moved into place would have the mode it was created with, so 0640 shows that the
        // old mode was carried over.
        EXPECT_EQ (info.st_mode & 0777, 0640u);
        ::chmod (locked.getFullPathName().toRawUTF8(), 0755);
    }
}

using RenderToolSettings = EachFormat;

// Uses one plug-in for the whole table, so each case starts from the value the previous one left
// and not from the default.
TEST_P (RenderToolSettings, SetsTheChoiceATextNamesOrRefusesByName)
{
    auto plugin = load();
    ASSERT_NE (plugin, nullptr);
    const auto table = createParameters();

    struct Case
    {
        const char* key;
        const char* text;
        const char* shown; // null: refused, and the value stays
        // True where the value is out of range: it is then set to the nearest limit, with a single
        // warning, and not refused.
        bool warns = false;
    };

    // Numbers match a choice only when close: 33 is a third away from 33 1/3 and is taken, 22 is a
    // half away from 22.5 and is refused. An index counts only where the labels hold no numbers,
    // so Quality takes 1, while the speed refuses 1 and the slope refuses 2. Kilo is applied
    // before the range: 0.06 kHz gives 60, and 1 kHz means 1000, which is held to 90.
    const Case cases[] = {
        // Label, label with unit, number, number with unit, wrong unit, between choices.
        { "DiscSpeed", "45", "45" },
        { "DiscSpeed", "33 1/3 RPM", "33 1/3" },
        { "DiscSpeed", "22.5 RPM", "22.5" },
        { "DiscSpeed", "78rpm", "78" },
        { "DiscSpeed", "16.67", "16 2/3" },
        { "DiscSpeed", "33 RPM", "33 1/3" },
        { "DiscSpeed", "45 Hz", nullptr },
        { "DiscSpeed", "40 RPM", nullptr },
        { "DiscSpeed", "22", nullptr },
        { "DiscSpeed", "1", nullptr }, // an index is no speed
        { "Disc Diameter", "7 \"", "7" },
        { "Disc Diameter", "10\"", "10" },
        { "Disc Diameter", "12.0", "12" },
        { "Disc Diameter", "7 cm", nullptr },
        { "Disc Diameter", "8", nullptr },
        { "EE Slope", "12", "12 dB/Oct" },
        { "EE Slope", "6 dB/Oct", "6 dB/Oct" },
        { "EE Slope", "18db/oct", "18 dB/Oct" },
        { "EE Slope", "12 Hz", nullptr },
        { "EE Slope", "9", nullptr },
        { "EE Slope", "2", nullptr },
        { "HP Slope", "24 dB/Oct", "24 dB/Oct" },
        { "LP Slope", "6", "6 dB/Oct" },
        { "LP Slope", "24", nullptr },
        // Named choices: the label, or the index where no label holds a number.
        { "Quality", "eco", "Eco" },
        { "Quality", "1", "Precise" },
        { "Quality", "2", nullptr },
        { "Pickup Type", "Pickup: Club", "Pickup: Club" },
        { "Groove Width", "Wide", nullptr },
        // Continuous values: a number, with or without the unit, kilo before hertz.
        { "HP Freq", "45", "45" },
        { "HP Freq", "50 Hz", "50" },
        { "HP Freq", "0.06 kHz", "60" },
        { "HP Freq", "1 kHz", "90", true },
        { "HP Freq", "1e3", "90", true },
        { "HP Freq", "40 dB", nullptr },
        { "LP Freq", "12.5k", "12500" },
        { "Lathe Gain", "-3 dB", "-3.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.key) + "=" + c.text);
        const auto index = plugin->findParameter (c.key);
        ASSERT_GE (index, 0);
        // Read before the attempt, since a refused text must leave this value in place. After "33
        // RPM", for example, the refused "45 Hz" must still show 33 1/3.
        const auto before = plugin->getParameterText (index);

        juce::StringArray warnings;
        const auto set = RenderJob::setParameter (*plugin, *table, { c.key, c.text }, warnings);

        if (c.shown != nullptr)
        {
            EXPECT_TRUE (set.wasOk()) << set.getErrorMessage();
            EXPECT_EQ (plugin->getParameterText (index), juce::String (c.shown));
            EXPECT_EQ (warnings.size(), c.warns ? 1 : 0) << warnings.joinIntoString ("\n");
        }
        else
        {
            EXPECT_TRUE (set.getErrorMessage().startsWith ("Parameter " + juce::String (c.key) + " does not take \"" + c.text + "\"; it takes "))
                << set.getErrorMessage();
            EXPECT_EQ (plugin->getParameterText (index), before);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, RenderToolSettings, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

TEST_F (RenderTool, RemovesItsUnfinishedFilesWhenASignalEndsIt)
{
    // The polling loop and the last waitpid below have no time limit of their own; the watchdog
    // object lives across both.
    const Watchdog watchdog;
    const auto folder = home.getFolder().getChildFile ("renders");
    ASSERT_TRUE (folder.createDirectory());
    const auto out = folder.getChildFile ("out.wav").getFullPathName();
    const auto state = folder.getChildFile ("state.bin").getFullPathName();

    // Blocks of one frame make the render last seconds: the signal comes while it runs.
    const std::string tool (QVN_RENDER_TOOL_PATH);
    std::vector<std::string> arguments { tool, "--block", "1", "--out", out.toStdString(), "--save-state", state.toStdString() };
    // These pointers lead into the strings of arguments, so that vector must not change while argv
    // is in use. The closing null marks the end of the list for posix_spawn.
    std::vector<char*> argv;

    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);

    for (const auto signalNumber : { SIGINT, SIGTERM, SIGHUP })
    {
        SCOPED_TRACE (strsignal (signalNumber));

        // The tool starts with the default actions, whatever the test runner ignores.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults, none;
        sigemptyset (&defaults);
        sigemptyset (&none);

        for (const auto s : { SIGINT, SIGTERM, SIGHUP })
            sigaddset (&defaults, s);

        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setsigmask (&attributes, &none);
        // The two sets above take effect only with these flags. The empty mask matters as much as
        // the default actions: a signal the child inherited as blocked would stay pending and not
        // end it.
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init (&files);
        posix_spawn_file_actions_addopen (&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);

        pid_t child = 0;
        const auto spawned = posix_spawn (&child, tool.c_str(), &files, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy (&files);
        posix_spawnattr_destroy (&attributes);
        // Checked only after the spawn objects are destroyed, because a failed assertion returns
        // from the test at once.
        ASSERT_EQ (spawned, 0);

        // Both new files exist as soon as the targets are checked, before the plug-in loads.
        int status = 0;
        bool exited = false;

        // Waits for two files whose names begin with a dot, which is how the unfinished targets
        // show. The other condition ends the loop if the tool stops early, as the files would then
        // never appear.
        while (folder.getNumberOfChildFiles (juce::File::findFiles, ".*") < 2 && ! exited)
        {
            exited = ::waitpid (child, &status, WNOHANG) == child;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        // Must come before the kill: once waitpid has collected the child, its process id is free
        // and may belong to another process.
        ASSERT_FALSE (exited) << "the tool ended before it created its files";
        ASSERT_EQ (::kill (child, signalNumber), 0);
        ASSERT_EQ (::waitpid (child, &status, 0), child);

        // The tool has to die by the signal itself. Cleaning up in a handler and then exiting with
        // a code would leave WIFSIGNALED false and fail here.
        EXPECT_TRUE (WIFSIGNALED (status) && WTERMSIG (status) == signalNumber) << "status " << status;
        // This pattern also matches hidden names, so neither an unfinished nor a finished file may
        // remain. The empty folder is also what the next signal's wait for two files relies on.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0)
            << folder.findChildFiles (juce::File::findFiles, false, "*").getFirst().getFileName();
    }
}
