#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A file the tool writes whole, such as the rendered WAV file or a saved state.

    The bytes go into a new file beside the target, which replaces the target only when
    commit is called, so a run that fails leaves the target as it was. A target that exists
    must be a regular file (or a link to one: the file it names is replaced, the link stays);
    anything else, such as a folder, a FIFO or a device, is refused and never opened. The new
    file is created when the target is checked, so that a folder the tool cannot write into is
    found before any work is done.
*/
class TargetFile
{
public:
    /** Checks the target and creates the new file beside it; what names the target in messages. */
    TargetFile (const juce::File& target, const juce::String& what);

    /** Removes the new file unless it was committed. */
    ~TargetFile();

    /** Why the target cannot be written; ok when the new file is open. */
    const juce::Result& getCheck() const noexcept { return check; }

    /** A stream into the new file, for a writer that owns its stream; the file stays open here. */
    std::unique_ptr<juce::OutputStream> createStream();

    /** Writes the whole block into the new file. */
    juce::Result write (const void* data, size_t numBytes);

    /** Makes the new file the target, once every byte was written. */
    juce::Result commit();

    /** Removes the new file of every target not yet committed or destroyed. Async-signal-safe:
        a handler of a signal that ends the process calls it, so that an interrupted run leaves
        no hidden file behind. At most maxUnfinished targets at a time are known to it.
    */
    static void removeUnfinishedFiles() noexcept;

    static constexpr int maxUnfinished = 8;

private:
    class Stream;

    juce::Result fail (const juce::String& why) const;
    void forgetUnfinished() noexcept;

    juce::String name;
    juce::File replaced; // the target, or the file its link names
    juce::File written;
    int descriptor = -1;
    int unfinishedSlot = -1;
    bool writeFailed = false;
    juce::Result check = juce::Result::ok();

    JUCE_DECLARE_NON_COPYABLE (TargetFile)
};
