#include "BuiltPlugin.h"
#include "Vst2HostedPlugin.h"
#include "Vst3HostedPlugin.h"
#include "common/ExpectedParameters.h"
#include "common/MessageLoop.h"
#include "common/Watchdog.h"

#include "framework/host/ReportEchoes.h"
#include "framework/presets/PresetFile.h"
#include "processor/ParameterTable.h"
#include "processor/ProductIdentity.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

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
    virtual int getCurrentProgram() = 0;
    virtual juce::String getProgramName (int index) = 0;
    virtual bool setText (int index, const juce::String& text) = 0;
    virtual float getValue (int index) = 0;
    virtual void setValue (int index, float normalised) = 0;
    virtual void setPluginChunk (const juce::MemoryBlock& chunk) = 0;
    virtual juce::MemoryBlock getPluginChunk() = 0;
    virtual juce::String getHostText (int index) = 0;
    /** The user sets a value through the host's own control of the parameter. */
    virtual void userEdit (int index, float normalised) = 0;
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

    /** The program as the parameter JUCE's VST3 wrapper adds for it, seen by the host. */
    juce::AudioProcessorParameter* getProgramParameter()
    {
        for (auto* parameter : static_cast<Vst3HostedPlugin&> (*plugin).getInstance().getParameters())
            if (parameter->getName (64) == "Program")
                return parameter;

        return nullptr;
    }

    int getNumPrograms() { return plugin->getNumPrograms(); }

    /** Writes every parameter the host may automate but the bypass, as the host does, with the
        program last as JUCE's host lists it: the product's between their steps. */
    void writeEveryParameter (float productValue, float programValue)
    {
        auto& instance = static_cast<Vst3HostedPlugin&> (*plugin).getInstance();

        for (auto* parameter : instance.getParameters())
            if (parameter->isAutomatable() && parameter != instance.getBypassParameter())
                parameter->setValue (parameter == getProgramParameter() ? programValue : productValue);
    }

    void setProgram (int index) override { plugin->setProgram (index); }
    int getCurrentProgram() override { return plugin->getCurrentProgram(); }
    juce::String getProgramName (int index) override { return plugin->getProgramName (index); }
    bool setText (int index, const juce::String& text) override { return plugin->setParameterText (index, text); }
    float getValue (int index) override { return plugin->getParameterValue (index); }
    void setValue (int index, float normalised) override { plugin->setParameterValue (index, normalised); }
    void setPluginChunk (const juce::MemoryBlock& chunk) override { plugin->setPluginChunk (chunk); }
    juce::MemoryBlock getPluginChunk() override { return plugin->getPluginChunk(); }
    juce::String getHostText (int index) override { return plugin->getParameterText (index); }
    void prepare() override { plugin->prepare (programRate, programBlockSize); }

    /** With a gesture around it, as a host's control makes it. */
    void userEdit (int index, float normalised) override
    {
        int productIndex = 0;

        for (auto* parameter : static_cast<Vst3HostedPlugin&> (*plugin).getInstance().getParameters())
        {
            if (parameter == getProgramParameter())
                continue;

            if (productIndex++ == index)
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (normalised);
                parameter->endChangeGesture();
                return;
            }
        }

        ADD_FAILURE() << "no parameter " << index;
    }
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
    int getCurrentProgram() override { return host.getCurrentProgram(); }
    juce::String getProgramName (int index) override { return host.getProgramName (index); }
    bool setText (int index, const juce::String& text) override { return host.setParameterText (index, text); }
    float getValue (int index) override { return host.getParameterValue (index); }
    void setValue (int index, float normalised) override { host.setParameterValue (index, normalised); }
    void setPluginChunk (const juce::MemoryBlock& chunk) override { host.setState (chunk); }
    juce::MemoryBlock getPluginChunk() override { return host.getState(); }
    juce::String getHostText (int index) override { return table->getParameter (index).getTextForNormalised (host.getHostValue (index)); }
    void userEdit (int index, float normalised) override { host.setParameterValue (index, normalised); }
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

/** Runs the host's message loop until the host's copy shows the texts, or the time limit
    passes; the host's last copy. */
juce::StringArray awaitHostTexts (ProgramHost& host, const juce::StringArray& wanted)
{
    auto shown = hostTexts (host);

    if (shown != wanted)
        dispatchUntil ([&]
                       { return (shown = hostTexts (host)) == wanted; });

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

namespace
{
/** The orders in which hosts restore a project's program, values and state. */
enum class RestoreOrder
{
    programThenValues,
    programThenState,
    programThenValuesThenState,
    stateThenProgram
};

struct RestoreCase
{
    RestoreOrder order;
    bool programFromOtherThread;
    const char* name;
};

// JUCE's VST3 host passes a program set on another thread on with its next timer, after
// values set meanwhile on its message thread: that order is the host's.
const RestoreCase restoreCases[] = {
    { RestoreOrder::programThenValues, false, "program, values" },
    { RestoreOrder::programThenState, false, "program, state" },
    { RestoreOrder::programThenState, true, "program (other thread), state" },
    { RestoreOrder::programThenValuesThenState, false, "program, values, state" },
    { RestoreOrder::programThenValuesThenState, true, "program (other thread), values, state" },
    { RestoreOrder::stateThenProgram, false, "state, program" },
    { RestoreOrder::stateThenProgram, true, "state, program (other thread)" },
};

constexpr int projectProgram = 5;
const std::pair<const char*, const char*> userEdits[] = { { "LatheWidth", "30.0" }, { "InputTrim", "-2.5" }, { "LatheGain", "1.5" } };
constexpr int laterProgram = 3;

int programParameterIndex (const char* id)
{
    for (int i = 0; i < ExpectedParameters::count; ++i)
        if (juce::String (ExpectedParameters::rows[i].id) == id)
            return i;

    return -1;
}

/** The host's program call, on its message thread or on a thread of its own. */
void setProgramOn (ProgramHost& host, int program, bool otherThread)
{
    if (! otherThread)
    {
        host.setProgram (program);
        return;
    }

    std::thread caller ([&]
                        { host.setProgram (program); });
    caller.join();
}

/** Turns of the host's message loop with blocks in between, as a host runs after a load. */
void runHostAWhile (ProgramHost& host)
{
    juce::AudioBuffer<float> block (2, programBlockSize);

    for (int turn = 0; turn < 40; ++turn)
    {
        dispatchPendingMessages();
        block.clear();
        host.process (block);
        juce::Thread::sleep (5);
    }
}

/** Turns of the host's message loop alone, long enough for its timers to run: a host that does
    not play hands parameter writes on from its timer. */
void runHostMessagesAWhile()
{
    for (int turn = 0; turn < 40; ++turn)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
}
} // namespace

/** A project reloads with what the user set after choosing a program, whatever order the host
    restores the program, the values and the state in; the program and its reports never land
    after a state restored later. What arrived last decides, in the plug-in and in the host's
    copy, and a save gives it back. */
TEST_P (HostProgram, TheLastOfProgramValuesAndStateDecidesOnARestore)
{
    const Watchdog watchdog;
    const std::pair<const char*, const char*> strayEdits[] = { { "LatheWidth", "150.0" }, { "InputTrim", "-9.0" }, { "LatheGain", "-4.0" } };

    juce::MemoryBlock project;
    juce::StringArray projectTexts, laterProgramTexts, strayTexts;
    std::vector<std::pair<int, float>> strayValues;

    {
        auto host = loadProgramHost (GetParam());
        ASSERT_NE (host, nullptr);
        host->prepare();
        host->setProgram (laterProgram);
        laterProgramTexts = heldTexts (*host);

        host->setProgram (projectProgram);
        const auto programTexts = heldTexts (*host);

        // JUCE's VST3 host passes the edits on with the next block.
        for (const auto& [id, text] : userEdits)
            ASSERT_TRUE (host->setText (programParameterIndex (id), text)) << id;

        playSomeBlocks (*host);
        projectTexts = heldTexts (*host);
        ASSERT_NE (projectTexts, programTexts) << "the edits changed nothing";
        ASSERT_NE (projectTexts, laterProgramTexts);
        project = host->getPluginChunk();
    }

    {
        auto host = loadProgramHost (GetParam());
        ASSERT_NE (host, nullptr);
        host->prepare();
        host->setProgram (projectProgram);

        for (const auto& [id, text] : strayEdits)
            ASSERT_TRUE (host->setText (programParameterIndex (id), text)) << id;

        playSomeBlocks (*host);
        strayTexts = heldTexts (*host);

        for (const auto& [id, text] : strayEdits)
            strayValues.emplace_back (programParameterIndex (id), host->getValue (programParameterIndex (id)));
    }

    for (const auto& c : restoreCases)
    {
        SCOPED_TRACE (c.name);
        auto host = loadProgramHost (GetParam());
        ASSERT_NE (host, nullptr);
        host->prepare();

        if (c.order != RestoreOrder::stateThenProgram)
        {
            setProgramOn (*host, projectProgram, c.programFromOtherThread);

            // Values the host passes on with its next block, as hosts that queue them for the
            // audio thread do: a report of the program arriving meanwhile must not overwrite them.
            if (c.order != RestoreOrder::programThenState)
            {
                std::thread automation ([&]
                                        {
                                            for (const auto& [index, value] : strayValues)
                                                host->setValue (index, value); });
                automation.join();
            }

            if (c.order != RestoreOrder::programThenValues)
                host->setPluginChunk (project);
        }
        else
        {
            host->setPluginChunk (project);
            setProgramOn (*host, laterProgram, c.programFromOtherThread);
        }

        runHostAWhile (*host);

        const auto& wanted = c.order == RestoreOrder::stateThenProgram    ? laterProgramTexts
                             : c.order == RestoreOrder::programThenValues ? strayTexts
                                                                          : projectTexts;
        const auto program = c.order == RestoreOrder::stateThenProgram ? laterProgram : projectProgram;
        expectHostShows (awaitHostTexts (*host, wanted), wanted, program, "host's copy");
        expectHostShows (heldTexts (*host), wanted, program, "plug-in's state");

        // The preset field shows what the restored state holds.
        EXPECT_EQ (host->getCurrentProgram(), program);
        EXPECT_EQ (host->getProgramName (host->getCurrentProgram()), host->getProgramName (program));
    }
}

namespace
{
/** Who writes the program's values back just after the restore, inside the echo window, as
    writes the plug-in leaves unapplied: the host on its message thread (as a validator does),
    the host replaying its queue from a thread of its own, or the user through the host's
    controls. */
enum class WriteBack
{
    none,
    host,
    hostQueue,
    userPick
};

/** How a host runs around a restore: whether it processes a block every 10 ms while its
    message loop runs, for how long between the program and the restore, whether and when
    after the restore the program's values are written back, then how long until the user's
    edit (0: at once) from the restore, or from when the host shows the plug-in's values after
    a write-back, and between the edit and the block that hands it on; and how often the case
    runs, for one that shows a fault only now and then. */
struct EditAfterRestoreCase
{
    const char* name;
    bool processes;
    int programToRestoreMs;
    WriteBack writeBack;
    int restoreToWriteBackMs;
    int untilEditMs;
    int editToBlockMs;
    int runs;
};

// The restored values go out from the plug-in's message thread: a user edits once that had
// a moment to run, as the host's copy shows the restore by then. A write-back 30 ms after the
// restore comes after those values went out. JUCE's VST3 host queues a write from another
// thread, and one to a value the plug-in shows it meanwhile may take its place, so that the
// echo is still awaited: a user's pick after a replayed queue is made after the window. Inside
// the window a write of the program's value is the echo whoever makes it, in either format: a
// host hands back what it held then, and nobody picks a value within a quarter second of a load.
const EditAfterRestoreCase editAfterRestoreCases[] = {
    { "stopped host, program 0.3 s before the restore", false, 300, WriteBack::none, 0, 100, 0, 1 },
    { "playing host, program 0.3 s before the restore", true, 300, WriteBack::none, 0, 0, 0, 1 },
    { "playing host, restore at once, a block before the edit", true, 0, WriteBack::none, 0, 10, 0, 1 },
    { "stopped host, restore at once, the edit 0.4 s later", false, 0, WriteBack::none, 0, 400, 0, 1 },
    { "playing host, a block before the edit, handed on 0.1 s later", true, 0, WriteBack::none, 0, 10, 100, 3 },
    { "stopped host writes them back at once, the edit 0.1 s later", false, 0, WriteBack::host, 0, 100, 0, 3 },
    { "stopped host writes them back 30 ms later, the edit 0.1 s later", false, 0, WriteBack::host, 30, 100, 0, 3 },
    { "stopped host, the user picks them 30 ms later, then again 0.1 s later", false, 0, WriteBack::userPick, 30, 100, 0, 3 },
    { "stopped host, the user picks them 50 ms later, then again 0.1 s later", false, 0, WriteBack::userPick, 50, 100, 0, 3 },
    { "stopped host, the user picks them 0.1 s later, then again 0.1 s later", false, 0, WriteBack::userPick, 100, 100, 0, 3 },
    { "stopped host, the user picks them 0.2 s later, then again 0.1 s later", false, 0, WriteBack::userPick, 200, 100, 0, 3 },
    { "stopped host replays its queue at once, the edit 0.4 s later", false, 0, WriteBack::hostQueue, 0, 400, 0, 3 },
    { "stopped host replays its queue 30 ms later, the edit 0.4 s later", false, 0, WriteBack::hostQueue, 30, 400, 0, 3 },
};

/** The cases, each as often as it runs. */
template <size_t numCases>
std::vector<EditAfterRestoreCase> eachRun (const EditAfterRestoreCase (&cases)[numCases])
{
    std::vector<EditAfterRestoreCase> runs;

    for (const auto& c : cases)
        runs.insert (runs.end(), (size_t) c.runs, c);

    return runs;
}

// The kept state's values; the program sets others.
const std::pair<const char*, const char*> keptValues[] = { { "DiscSpeedRPM", "33 1/3" }, { "DiscDiameterType", "7" }, { "LatheGain", "-7.5" } };

/** Runs the host's message loop until a timer started now has run: the host's own timers that
    run more often have run by then too, JUCE's VST3 host handing on what it queued (60 times a
    second) among them, whatever the load. */
void runHostTimersOnce()
{
    struct Tick : juce::Timer
    {
        void timerCallback() override { ran = true; }
        bool ran = false;
    };

    Tick tick;
    tick.startTimer (20);
    dispatchUntil ([&]
                   { return tick.ran; });
}

/** Runs the host's message loop for at least ms (from 1 ms on), with a block every 10 ms on
    an audio thread of the host's when it processes. */
void runHostFor (ProgramHost& host, bool processes, int ms)
{
    if (ms <= 0)
        return;

    const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
    std::atomic<bool> played { ! processes };
    std::thread audio;

    if (processes)
        audio = std::thread ([&]
                             {
                                 juce::AudioBuffer<float> block (2, programBlockSize);

                                 do
                                 {
                                     block.clear();
                                     host.process (block);
                                     juce::Thread::sleep (10);
                                 } while (juce::Time::getMillisecondCounterHiRes() < until);

                                 played = true; });

    while (! played || juce::Time::getMillisecondCounterHiRes() < until)
    {
        dispatchPendingMessages();
        juce::Thread::sleep (5);
    }

    if (audio.joinable())
        audio.join();
}

/** From just before something the host does to just after it, on the clock the plug-in stamps
    its reports, restores and the host's writes with. */
struct Span
{
    double from = 0.0, until = 0.0;
};

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** Where the host's write of the program's values fell against the window in which the plug-in
    takes it for the echo of its report: the report less than the window before the restore,
    the write less than the window after it. A write meant for 30 ms after the restore can come
    later under load, when it is rightly the host's own; near the edge nothing tells which. */
enum class EchoWindow
{
    inside,
    outside,
    unknown
};

EchoWindow echoWindowOf (Span report, Span restore, Span write)
{
    // The plug-in stamps whole milliseconds.
    constexpr double slack = 2.0;
    constexpr auto window = (double) ReportEchoes::windowMs;

    if (restore.until - report.from + slack < window && write.until - restore.from + slack < window)
        return EchoWindow::inside;

    if (restore.from - report.until - slack >= window || write.from - restore.until - slack >= window)
        return EchoWindow::outside;

    return EchoWindow::unknown;
}
} // namespace

/** A user who picks one of a program's values after a later restore gets it, in the plug-in as
    in the host: a report of the program is awaited back only just after the restore, so a
    pick after that is never taken for it. A write of those values inside that window, the
    host's or the user's, is left unapplied as the echo of the report and shows the host the
    plug-in's values at once, with no save and no audio: the two agree, and a later pick
    reaches the plug-in. */
TEST_P (HostProgram, AUsersPickOfAProgramsValueAfterARestoreApplies)
{
    Watchdog watchdog;
    constexpr int program = 1;
    const auto saved = savedParameters();
    const auto rowOf = [&] (int index)
    { return (int) std::distance (saved.begin(), std::find (saved.begin(), saved.end(), index)); };

    // A case none of whose write-backs the load has put inside the window yet (outside it, or
    // too near its edge to tell) runs again, a few times in all: the echo is what those cases
    // are about.
    auto runs = eachRun (editAfterRestoreCases);
    int rerunsLeft = 8;
    std::map<juce::String, int> writesInside;

    for (size_t run = 0; run < runs.size(); ++run)
    {
        const auto c = runs[run];
        SCOPED_TRACE (c.name);
        // Each run within the bound: a loaded sanitizer build takes minutes over them all.
        watchdog.renew();
        auto host = loadProgramHost (GetParam());
        ASSERT_NE (host, nullptr);
        host->prepare();
        std::map<int, juce::String> keptTexts, programTexts;
        std::map<int, float> programValues;

        for (const auto& [id, text] : keptValues)
            ASSERT_TRUE (host->setText (programParameterIndex (id), text)) << id;

        const auto kept = host->getPluginChunk();
        const auto keptHeld = heldTexts (*host);

        for (const auto& [id, text] : keptValues)
            keptTexts[programParameterIndex (id)] = keptHeld[rowOf (programParameterIndex (id))];

        // Read from the host's copy once the program's reports are there (a thread that has
        // processed audio has the program selected on the plug-in's message thread): a save
        // now would tell the plug-in that the host has handed them back.
        Span report { nowMs() };
        host->setProgram (program);
        const auto programShown = [&]
        {
            for (const auto& [id, text] : keptValues)
                if (host->getHostText (programParameterIndex (id)) == keptTexts[programParameterIndex (id)])
                    return false;

            return true;
        };

        dispatchUntil (programShown);
        report.until = nowMs();

        for (const auto& [id, text] : keptValues)
        {
            const auto index = programParameterIndex (id);
            programValues[index] = host->getValue (index);
            programTexts[index] = host->getHostText (index);
            ASSERT_NE (programTexts[index], keptTexts[index]) << id << ": the program does not change it";
        }

        runHostFor (*host, c.processes, c.programToRestoreMs);
        Span restore { nowMs() };
        host->setPluginChunk (kept);
        restore.until = nowMs();

        if (c.writeBack != WriteBack::none)
        {
            runHostFor (*host, c.processes, c.restoreToWriteBackMs);
            Span write { nowMs() };

            const auto writeBack = [&]
            {
                for (const auto& [id, text] : keptValues)
                {
                    const auto index = programParameterIndex (id);

                    if (c.writeBack == WriteBack::userPick)
                        host->userEdit (index, programValues[index]);
                    else
                        host->setValue (index, programValues[index]);
                }
            };

            if (c.writeBack == WriteBack::hostQueue)
            {
                std::thread (writeBack).join();
                // Queued by JUCE's VST3 host, the write reaches the plug-in from its timer.
                runHostTimersOnce();
            }
            else
            {
                writeBack();
            }

            write.until = nowMs();
            const auto window = echoWindowOf (report, restore, write);

            // Read before any save, which shows the host the plug-in's values anyway.
            const auto keptShown = [&]
            {
                for (const auto& [id, text] : keptValues)
                    if (host->getHostText (programParameterIndex (id)) != keptTexts[programParameterIndex (id)])
                        return false;

                return true;
            };

            if (window == EchoWindow::inside)
            {
                ++writesInside[c.name];

                // The plug-in tells the host from its message thread at once; a host left
                // unaware shows the write for as long as it runs.
                dispatchUntil (keptShown);

                for (const auto& [id, text] : keptValues)
                    EXPECT_EQ (host->getHostText (programParameterIndex (id)), keptTexts[programParameterIndex (id)]) << id << ", host's copy after the unapplied write";
            }
            else if (window == EchoWindow::outside)
            {
                // The host's own write: it applies (unless the restore's values took its place
                // in JUCE's VST3 queue), and the two agree. The host's copy first: a save shows
                // it the plug-in's values.
                const auto shown = hostTexts (*host);
                const auto held = heldTexts (*host);

                for (const auto& [id, text] : keptValues)
                    EXPECT_EQ (shown[rowOf (programParameterIndex (id))], held[rowOf (programParameterIndex (id))]) << id << ", host's copy and plug-in's state after a write past the window";
            }

            if (writesInside[c.name] == 0 && rerunsLeft > 0)
            {
                --rerunsLeft;
                runs.push_back (c);
            }

            // What the plug-in showed the host from its own thread comes back from the host's
            // queue: a user picks after that.
            runHostTimersOnce();
        }

        runHostFor (*host, c.processes, c.untilEditMs);

        for (const auto& [id, text] : keptValues)
            host->userEdit (programParameterIndex (id), programValues[programParameterIndex (id)]);

        // A host that plays hands the edits on with its next block, which may come after its
        // message loop has run a while.
        runHostFor (*host, false, c.editToBlockMs);

        if (c.processes)
            runHostFor (*host, true, 10);

        // The host's copy first: a save shows it the plug-in's values.
        for (const auto& [id, text] : keptValues)
            EXPECT_EQ (host->getHostText (programParameterIndex (id)), programTexts[programParameterIndex (id)]) << id << ", host's copy";

        const auto held = heldTexts (*host);

        for (const auto& [id, text] : keptValues)
            EXPECT_EQ (held[rowOf (programParameterIndex (id))], programTexts[programParameterIndex (id)]) << id << ", plug-in's state";
    }

    // A case the load kept from the window tested nothing of the echo: the run says so. A
    // failure recorded above still fails the test.
    juce::StringArray untested;

    for (const auto& c : editAfterRestoreCases)
        if (c.writeBack != WriteBack::none && writesInside[c.name] == 0)
            untested.add ("\"" + juce::String (c.name) + "\"");

    if (! untested.isEmpty())
        GTEST_SKIP() << "the load kept every write-back of " << untested.joinIntoString (", ") << " from the echo window";
}

INSTANTIATE_TEST_SUITE_P (Formats, HostProgram, testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::vst2), BuiltPlugin::formatName);

namespace
{
/** Only the VST3 wrapper offers the program as a parameter. */
struct Vst3ProgramParameter : testing::Test
{
    TemporaryHome home;
};
} // namespace

/** A host that writes every parameter it sees, the VST3 wrapper's program included, then
    restores a state (as a validator's state check does): the program's reports never reach
    the plug-in after the restore, and after the host's message loop has run the saved state
    equals the host's copy. */
TEST_F (Vst3ProgramParameter, AProgramWrittenAsAParameterNeverLandsAfterALaterRestore)
{
    const Watchdog watchdog;
    constexpr auto format = HostedPlugin::Format::vst3;

    juce::MemoryBlock project;
    juce::StringArray projectTexts;

    {
        auto host = loadProgramHost (format);
        ASSERT_NE (host, nullptr);
        host->setProgram (laterProgram);
        const auto programTexts = heldTexts (*host);
        host->setProgram (projectProgram);

        for (const auto& [id, text] : userEdits)
            ASSERT_TRUE (host->setText (programParameterIndex (id), text)) << id;

        dispatchPendingMessages();
        projectTexts = heldTexts (*host);
        ASSERT_NE (projectTexts, programTexts);
        project = host->getPluginChunk();
    }

    for (const auto fromOtherThread : { true, false })
    {
        SCOPED_TRACE (fromOtherThread ? "program written on another thread" : "program written on the host's message thread");
        auto loaded = loadProgramHost (format);
        ASSERT_NE (loaded, nullptr);
        auto& host = static_cast<Vst3ProgramHost&> (*loaded);
        host.prepare();
        host.setPluginChunk (project);
        ASSERT_NE (host.getProgramParameter(), nullptr);
        const auto programValue = (float) laterProgram / (float) (host.getNumPrograms() - 1);
        const auto sweep = [&]
        { host.writeEveryParameter (0.37f, programValue); };

        if (fromOtherThread)
        {
            std::thread sweeper (sweep);
            sweeper.join();
        }
        else
        {
            sweep();
        }

        host.setPluginChunk (project);

        // Saved at once, as a host's next step may do, and again after the host's loop ran.
        expectHostShows (heldTexts (host), projectTexts, laterProgram, "state saved at once");
        expectHostShows (hostTexts (host), projectTexts, laterProgram, "host's copy");
        runHostMessagesAWhile();
        expectHostShows (heldTexts (host), projectTexts, laterProgram, "state saved later");
        expectHostShows (hostTexts (host), projectTexts, laterProgram, "host's copy later");
    }
}
