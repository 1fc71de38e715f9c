#pragma once

#include "EditorRig.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

/** A DSP on the other side of the channel whose answers the test writes: each request is
    answered at once with the scripted values of the slots asked for (void for the others),
    and each command is noted in order instead of being carried out.
*/
struct ScriptedPeer : AudioProcessorRemoteDSP::PeerChannel
{
    bool send (juce::int32 messageId, const juce::var& data) override
    {
        if (messageId == AudioProcessorRemoteDSP::controlMessage)
        {
            commands.emplace_back ((int) data[0], data[1]);
            return true;
        }

        if (messageId != AudioProcessorRemoteDSP::requestMessage)
            return false;

        juce::Array<juce::var> reply;
        std::vector<int> slots;

        for (auto& slot : *data.getArray())
        {
            slots.push_back ((int) slot);
            reply.add (slot);
            const auto found = values.find ((int) slot);
            reply.add (found != values.end() ? found->second : juce::var());
        }

        requests.push_back (slots);
        replies.push_back (juce::var (reply));
        return true;
    }

    bool receive (juce::int32& messageId, juce::var& data) override
    {
        if (replies.empty())
            return false;

        messageId = AudioProcessorRemoteDSP::replyMessage;
        data = replies.front();
        replies.pop_front();
        return true;
    }

    std::vector<int> commandIds() const
    {
        std::vector<int> ids;

        for (auto& command : commands)
            ids.push_back (command.first);

        return ids;
    }

    std::map<int, juce::var> values;
    std::vector<std::pair<int, juce::var>> commands;
    std::vector<std::vector<int>> requests;
    std::deque<juce::var> replies;
};

/** The product editor on a processor whose channel answers from a ScriptedPeer, ticked by
    hand on a clock the test sets. A disc model of a cut minute is made before the peer
    takes over, for the values that need one.
*/
struct LiveEditorRig : EditorRig
{
    LiveEditorRig()
    {
        setLiveSpan (0.0, 60.0);
        play (40);

        {
            const juce::ScopedLock lock (processor.getEngineLock());
            processor.getEngine().refreshSideModels (processor.getEngine().getLathe().getActiveSideIndex());
        }

        {
            const juce::ScopedLock lock (processor.getCallbackLock());
            model = processor.getData ((int) GuiDataId::coarseModel);
        }

        open().ticks = true;
        processor.setPeerChannel (&peer);
        editor->getRefreshClock().setTimeSource ([this]
                                                 { return now; });
    }

    ~LiveEditorRig()
    {
        close();
        processor.setPeerChannel (nullptr);
    }

    void set (GuiDataId id, const juce::var& value) { peer.values[(int) id] = value; }
    void clear (GuiDataId id) { peer.values.erase ((int) id); }

    /** One frame: the clock moves on, then the tick runs. */
    void tick (juce::uint32 ms = 10)
    {
        now += ms;
        editor->timerTick();
    }

    /** Two frames: the values scripted now are asked for, then shown on a display tick. */
    void show()
    {
        tick();
        tick (RefreshClock::displayIntervalMs);
    }

    static juce::var position (double seconds, bool playing, bool valid = true)
    {
        return juce::Array<juce::var> { seconds, playing, valid ? 1 : 0 };
    }

    static juce::var pair (double a, double b) { return juce::Array<juce::var> { a, b }; }

    ScriptedPeer peer;
    juce::var model;
    juce::uint32 now = 100000;
};
