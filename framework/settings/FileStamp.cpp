/*
 * Collects a file's write time, size and identity, so that two readings can be compared field by
 * field. On Linux one stat call supplies them all; elsewhere JUCE gives time and size, and the
 * other fields keep their defaults and compare equal.
 */
#include "framework/settings/FileStamp.h"

#if JUCE_LINUX
#include <sys/stat.h>
#endif

bool FileStamp::operator== (const FileStamp& other) const noexcept
{
    return lastWriteTimeMs == other.lastWriteTimeMs && lastWriteSubMsNs == other.lastWriteSubMsNs
           && sizeBytes == other.sizeBytes && device == other.device && inode == other.inode;
}

FileStamp getFileStamp (const juce::File& file)
{
    FileStamp stamp;

    if (file == juce::File())
        return stamp;

#if JUCE_LINUX
    struct stat info;

    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return stamp;

    // Splits the nanoseconds: 123456789 becomes 123 ms here and a rest of 456789 ns below.
    stamp.lastWriteTimeMs = (juce::int64) info.st_mtim.tv_sec * 1000 + (juce::int64) info.st_mtim.tv_nsec / 1000000;
    stamp.lastWriteSubMsNs = (juce::int64) info.st_mtim.tv_nsec % 1000000;
    stamp.sizeBytes = (juce::int64) info.st_size;
    stamp.device = (juce::uint64) info.st_dev;
    stamp.inode = (juce::uint64) info.st_ino;
#else
    if (! file.exists())
        return stamp;

    stamp.lastWriteTimeMs = file.getLastModificationTime().toMilliseconds();
    stamp.sizeBytes = file.getSize();
#endif

    return stamp;
}
