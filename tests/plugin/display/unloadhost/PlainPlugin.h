#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class PlainDesktop;

/** A plug-in as a host without JUCE drives it through the bare format: loaded from its shared
    object, played, its editor embedded in a window of the host's, then ended in one of the
    orders hosts end it in and unloaded.
*/
class PlainPlugin
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    virtual ~PlainPlugin() = default;

    /** Loads vst2 or vst3 from the binary (a VST3 bundle's shared object); null, and error
        said, when it cannot.
    */
    static std::unique_ptr<PlainPlugin> load (const std::string& format, const std::string& binary, std::string& error);

    /** Turns processing on, as a host does before its audio thread runs. */
    virtual void resume() = 0;

    /** One block on the host's audio thread. */
    virtual void process (float* const* inputs, float* const* outputs, int frames) = 0;

    /** Turns processing off, once the audio thread has stopped. */
    virtual void suspend() = 0;

    /** Opens the editor in a new window of the host's; 0 when it did not open. */
    virtual uint32_t openEditor (PlainDesktop& desktop) = 0;

    /** One turn of the host's GUI loop for the plug-in. */
    virtual void idle() = 0;

    /** Ends the editor, the host's window and the plug-in in the order named, and unloads the
        binary; stopAudio runs just before the plug-in itself is ended, as a host stops its
        audio then. Returns an empty string, or what went wrong.
    */
    virtual std::string endAndUnload (const std::string& order, PlainDesktop& desktop, uint32_t window, const std::function<void()>& stopAudio) = 0;
};
