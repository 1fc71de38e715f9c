#pragma once

#include "framework/AudioProcessorRemoteDSP.h"

#include <deque>
#include <map>
#include <utility>
#include <vector>

/** A DSP on the other side of the channel: each request is answered at once with answer()'s
    value for every slot asked for (by default the scripted value, void for the others), and
    each command is noted in order instead of being carried out. The slots of each request are
    noted too unless notesRequests is off, for a caller that sends requests without end.
*/
struct ScriptedPeer : AudioProcessorRemoteDSP::PeerChannel
{
    virtual juce::var answer (int slot)
    {
        const auto found = values.find (slot);
        return found != values.end() ? found->second : juce::var();
    }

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

        for (auto& slot : *data.getArray())
        {
            reply.add (slot);
            reply.add (answer ((int) slot));
        }

        if (notesRequests)
        {
            std::vector<int> slots;

            for (auto& slot : *data.getArray())
                slots.push_back ((int) slot);

            requests.push_back (std::move (slots));
        }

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
    bool notesRequests = true;
};
