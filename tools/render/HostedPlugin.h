#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** A built plug-in loaded through its format's entry point, seen as a host sees it.

    The render tool and the format-boundary tests drive the VST3 build through JUCE's
    VST3 host and the VST2 build through its own dispatcher; this is the one face both
    present. process runs on the caller's audio thread; every other call comes from one
    thread, the message thread, as in a host.
*/
class HostedPlugin
{
public:
    enum class Format
    {
        vst3,
        vst2
    };

    virtual ~HostedPlugin() = default;

    /** Loads the plug-in at path (a .vst3 bundle, or the VST2 shared object); null on failure. */
    static std::unique_ptr<HostedPlugin> load (Format format, const juce::File& path, juce::String& error);

    virtual juce::String getName() = 0;
    virtual juce::String getVendor() = 0;

    /** Gets the plug-in ready for blocks of up to maximumBlockSize frames. */
    virtual void prepare (double sampleRate, int maximumBlockSize) = 0;
    virtual void release() = 0;

    /** Marks the following blocks as an offline render (or as real time). */
    virtual void setNonRealtime (bool isNonRealtime) = 0;

    /** Processes the buffer in place; it has as many channels as the plug-in's buses. */
    virtual void process (juce::AudioBuffer<float>& buffer) = 0;

    virtual int getLatencySamples() = 0;

    /** The number of the product's own parameters, without what a wrapper adds. */
    virtual int getNumParameters() = 0;
    virtual juce::String getParameterName (int index) = 0;
    virtual juce::String getParameterLabel (int index) = 0;
    virtual juce::String getParameterText (int index) = 0;
    virtual float getParameterValue (int index) = 0;
    virtual void setParameterValue (int index, float normalisedValue) = 0;

    /** Sets a parameter from a display text through the plug-in's own conversion. */
    virtual bool setParameterText (int index, const juce::String& text) = 0;

    /** The parameter index for an id, a display name (case and spaces ignored) or an index; -1 if none. */
    int findParameter (const juce::String& key);

    virtual int getNumPrograms() = 0;
    virtual juce::String getProgramName (int index) = 0;
    virtual void setProgram (int index) = 0;
    /** The program the plug-in says is current. */
    virtual int getCurrentProgram() = 0;

    /** The state as the host saves it in its project. */
    virtual juce::MemoryBlock getState() = 0;
    virtual void setState (const juce::MemoryBlock& state) = 0;

    /** The plug-in's own state chunk, without what the format's host adds around it. */
    virtual juce::MemoryBlock getPluginChunk() = 0;
    virtual void setPluginChunk (const juce::MemoryBlock& chunk) = 0;

    /** The bypass the host offers its user. */
    virtual void setBypassed (bool shouldBeBypassed) = 0;

    //==============================================================================
    // The editor, in a window of the host's on the desktop.

    /** Whether the plug-in says it has an editor. */
    virtual bool hasEditor() = 0;

    /** Opens the editor in a new host window, sized as the editor asks; true when one is open. */
    virtual bool openEditor() = 0;

    /** Closes the editor, then its window; nothing when none is open. */
    virtual void closeEditor() = 0;

    virtual bool isEditorOpen() = 0;

    /** The host window's size, which follows the editor's own; empty while none is open. */
    virtual juce::Rectangle<int> getEditorWindowBounds() = 0;

    /** One turn of the host's message loop: the host's pending messages, then the plug-in's
        GUI events. A host runs it all the time; while an editor is open the plug-in's GUI
        moves only inside it.
    */
    virtual void idle();

protected:
    /** True when the parameter at index carries the given id string. */
    virtual bool hasParameterId (int index, const juce::String& id) = 0;
};
