#include "BuiltPlugin.h"
#include "Vst2HostedPlugin.h"
#include "common/ExpectedParameters.h"
#include "common/MessageLoop.h"
#include "common/Watchdog.h"

#include "framework/presets/PresetFile.h"
#include "processor/ParameterTable.h"
#include "processor/ProductIdentity.h"

#include <map>

namespace
{
constexpr int userProgram = 8; // the first user slot
constexpr double programRate = 48000.0;
constexpr int programBlockSize = 512;

// Each program differs from the one before it in some value.
const int programOrder[] = { userProgram, 1, 2, 3, 4, 5, 6, 7, 0 };

/** A user program in the settings file, which the plug-in reads when it loads. */
void storeUserProgram()
{
    auto table = createParameters();
    const std::pair<const char*, double> values[] = { { "DiscDiameterType", 1 }, { "DiscSpeedRPM", 4 }, { "LatheGain", -3.5 }, { "HPFreq", 55 }, { "InputTrim", -12 }, { "EllipticalHPFreq", 222 }, { "PickupType", 3 } };

    for (const auto& [id, value] : values)
        for (int i = 0; i < table->getNumParameters(); ++i)
            if (table->getParameter (i).getID() == id)
                table->getParameter (i).setValue (value, true);

    ASSERT_TRUE (PresetFile (ProductIdentity::settingsFileName).writePreset (*table, userProgram, "Host Program"));
}

/** The plug-in as a host sees it: the host's own copy of each parameter, shown as text. */
class ProgramHost
{
public:
    virtual ~ProgramHost() = default;

    virtual void setProgram (int index) = 0;
    virtual juce::MemoryBlock getPluginChunk() = 0;
    virtual juce::String getHostText (int index) = 0;
    virtual void prepare() = 0;
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;
};

/** JUCE's VST3 host answers for a parameter from its own copy of the value. */
class Vst3ProgramHost : public ProgramHost
{
public:
    explicit Vst3ProgramHost (std::unique_ptr<HostedPlugin> p)
        : plugin (std::move (p))
    {
    }

    void setProgram (int index) override { plugin->setProgram (index); }
    juce::MemoryBlock getPluginChunk() override { return plugin->getPluginChunk(); }
    juce::String getHostText (int index) override { return plugin->getParameterText (index); }
    void prepare() override { plugin->prepare (programRate, programBlockSize); }
    void process (juce::AudioBuffer<float>& buffer) override { plugin->process (buffer); }

private:
    std::unique_ptr<HostedPlugin> plugin;
};

/** A VST2 host keeps what the plug-in reported; the product's own table gives it a text. */
class Vst2ProgramHost : public ProgramHost
{
public:
    explicit Vst2ProgramHost (std::unique_ptr<HostedPlugin> p)
        : plugin (std::move (p))
        , host (static_cast<Vst2HostedPlugin&> (*plugin))
    {
    }

    void setProgram (int index) override { host.setProgram (index); }
    juce::MemoryBlock getPluginChunk() override { return host.getState(); }
    juce::String getHostText (int index) override { return table->getParameter (index).getTextForNormalised (host.getHostValue (index)); }
    void prepare() override { host.prepare (programRate, programBlockSize); }
    void process (juce::AudioBuffer<float>& buffer) override { host.process (buffer); }

private:
    std::unique_ptr<HostedPlugin> plugin;
    Vst2HostedPlugin& host;
    std::unique_ptr<ParamManager> table = createParameters();
};

std::unique_ptr<ProgramHost> loadProgramHost (HostedPlugin::Format format)
{
    auto plugin = BuiltPlugin::load (format);

    if (plugin == nullptr)
        return nullptr;

    if (format == HostedPlugin::Format::vst3)
        return std::make_unique<Vst3ProgramHost> (std::move (plugin));

    return std::make_unique<Vst2ProgramHost> (std::move (plugin));
}

/** The saved parameters: those a state chunk holds, by index. */
std::vector<int> savedParameters()
{
    std::vector<int> indices;

    for (int i = 0; i < ExpectedParameters::count; ++i)
        if ((ExpectedParameters::rows[i].kindFlags & ExpectedParameters::notSaved) == 0)
            indices.push_back (i);

    return indices;
}

/** Each saved parameter's text as the plug-in's own state holds it. */
juce::StringArray heldTexts (ProgramHost& host)
{
    const auto chunk = host.getPluginChunk();
    const auto state = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    juce::StringArray texts;

    for (const auto index : savedParameters())
        texts.add (state != nullptr ? state->getStringAttribute (ExpectedParameters::rows[index].id, "(none)") : "(no state)");

    return texts;
}

juce::StringArray hostTexts (ProgramHost& host)
{
    juce::StringArray texts;

    for (const auto index : savedParameters())
        texts.add (host.getHostText (index));

    return texts;
}

/** Runs the host's message loop until the host's copy shows the texts, or a bound of turns
    passes; the host's last copy. */
juce::StringArray awaitHostTexts (ProgramHost& host, const juce::StringArray& wanted)
{
    constexpr int maxTurns = 4000;
    auto shown = hostTexts (host);

    for (int turn = 0; turn < maxTurns && shown != wanted; ++turn)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
        shown = hostTexts (host);
    }

    return shown;
}

void expectHostShows (const juce::StringArray& shown, const juce::StringArray& held, int program, const char* when)
{
    const auto saved = savedParameters();

    for (int i = 0; i < held.size(); ++i)
        EXPECT_EQ (shown[i], held[i]) << ExpectedParameters::rows[saved[(size_t) i]].id << ", program " << program << ", " << when;
}

void playSomeBlocks (ProgramHost& host)
{
    juce::AudioBuffer<float> block (2, programBlockSize);

    for (int b = 0; b < 4; ++b)
    {
        block.clear();
        host.process (block);
    }
}
} // namespace

/** A program the host chooses reaches the host's own copy of every parameter it sets, before
    audio has run (no block will pass it on) and after (the change lands on the message thread),
    with only the host's message loop running in between. */
using HostProgram = EachFormat;

TEST_P (HostProgram, EveryParameterAProgramSetsReachesTheHostsCopy)
{
    const Watchdog watchdog;
    storeUserProgram();
    std::map<int, juce::StringArray> programTexts;

    {
        auto host = loadProgramHost (GetParam());
        ASSERT_NE (host, nullptr);
        auto before = heldTexts (*host);

        for (const auto program : programOrder)
        {
            host->setProgram (program);
            const auto held = heldTexts (*host);
            ASSERT_NE (held, before) << "program " << program << " changed nothing";
            before = held;

            expectHostShows (awaitHostTexts (*host, held), held, program, "no audio yet");
            programTexts[program] = held;
        }
    }

    auto host = loadProgramHost (GetParam());
    ASSERT_NE (host, nullptr);
    host->prepare();

    for (const auto program : programOrder)
    {
        playSomeBlocks (*host);
        host->setProgram (program);

        // Waiting for the program's values first: a save would select it itself.
        awaitHostTexts (*host, programTexts[program]);
        expectHostShows (hostTexts (*host), heldTexts (*host), program, "after audio");
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostProgram, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);
