#pragma once

#include <juce_core/juce_core.h>

/** The channel between an editor and the DSP that answers it, by data-slot number.

    Messages are an id of four characters packed big-endian and a var. A peer channel
    carries them to a DSP that runs elsewhere; without one, both sides share the process.
*/
class AudioProcessorRemoteDSP
{
public:
    /** Transport to a DSP in another place; the channel decides how bytes travel. */
    struct PeerChannel
    {
        virtual ~PeerChannel() = default;

        /** True when the message was accepted. */
        virtual bool send (juce::int32 messageId, const juce::var& data) = 0;

        /** True when a message was taken. */
        virtual bool receive (juce::int32& messageId, juce::var& data) = 0;
    };

    static constexpr juce::int32 controlMessage = 0x63747230; // 'ctr0'
    static constexpr juce::int32 requestMessage = 0x72657130; // 'req0'
    static constexpr juce::int32 replyMessage = 0x72657030; // 'rep0'

    virtual ~AudioProcessorRemoteDSP() = default;

    virtual juce::int64 getMessageBufferSize() const = 0;
    virtual void setPeerChannel (PeerChannel* channel) = 0;
    virtual int getNumDescriptors() const = 0;
    virtual juce::String getDescriptorName (int index) const = 0;

    /** The DSP side of a peer: answers a message in place; the caller sends it back. */
    virtual bool handleMessage (juce::int32& messageId, juce::var& data) = 0;

    virtual juce::String valueToText (float value) const { return juce::String (value); }

    virtual bool textToValue (const juce::String& text, float& value) const
    {
        value = text.getFloatValue();
        return true;
    }

    virtual juce::var getData (int slot) = 0;
    virtual void setData (int slot, const juce::var& value) = 0;
};
