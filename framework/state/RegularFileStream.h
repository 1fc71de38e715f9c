#pragma once

#include <juce_core/juce_core.h>

/**
    A stream over a file that comes from outside: settings, presets, packages, help texts,
    states given by path. It opens the file only when it is a regular file (following links)
    and never waits to do so: JUCE's FileInputStream opens a FIFO by waiting for a writer,
    and opens a folder as if it were a file.

    The check is made on the opened descriptor, so nothing can be swapped in between.
*/
class RegularFileStream : public juce::InputStream
{
public:
    explicit RegularFileStream (const juce::File& file);
    ~RegularFileStream() override;

    bool openedOk() const noexcept { return handle >= 0; }

    /** Why the file was not opened; empty when it was. */
    const juce::String& getError() const noexcept { return error; }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return position >= length; }
    int read (void* destination, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

    /** Whether the path names a regular file, following links; asks without opening it. */
    static bool isRegularFile (const juce::File& file);

    /** Reads at most limitBytes + 1 bytes of a regular file into bytes; false, with the
        reason in error, when the file is not one or cannot be opened. */
    static bool readAtMost (const juce::File& file, size_t limitBytes, juce::MemoryBlock& bytes, juce::String& error);

private:
    int handle = -1;
    juce::int64 length = 0, position = 0;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegularFileStream)
};
