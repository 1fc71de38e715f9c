#pragma once

#include <juce_core/juce_core.h>

/** What tells one version of a settings file from another, so that a write by another
    process is noticed. The write time alone misses a rewrite within one tick of the file
    system's clock (ext4 stamps times in kernel ticks of a few milliseconds); every save
    replaces the file by renaming a new one over it, which gives it a new identity. The
    default stamp is that of a missing file.
*/
struct FileStamp
{
    juce::int64 lastWriteTimeMs = 0; // since 1970-01-01 UTC
    juce::int64 lastWriteSubMsNs = 0; // within that millisecond, where the platform keeps them
    juce::int64 sizeBytes = -1; // -1 when there is no file
    juce::uint64 device = 0, inode = 0; // 0 where the platform gives no identity

    bool operator== (const FileStamp& other) const noexcept;
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

/** The stamp of the file at the path now; the default stamp when there is nothing to read. */
FileStamp getFileStamp (const juce::File& file);
