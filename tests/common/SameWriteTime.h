#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>

/** Changes a file the way another process may within one tick of the file system's clock,
    where the change lands with the old last-write time to the nanosecond: writes it, then
    sets that time back. False when any step failed.
*/
template <typename Write>
bool writeWithinTheSameWriteTime (const juce::File& file, Write&& write)
{
    const auto path = file.getFullPathName();
    struct stat before;

    if (::stat (path.toRawUTF8(), &before) != 0 || ! write())
        return false;

    const timespec times[2] = { before.st_atim, before.st_mtim };
    struct stat after;

    return ::utimensat (AT_FDCWD, path.toRawUTF8(), times, 0) == 0 && ::stat (path.toRawUTF8(), &after) == 0
           && after.st_mtim.tv_sec == before.st_mtim.tv_sec && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

/** Replaces the file's content in place, keeping the file itself, as an editor that does not
    save through a new file does.
*/
inline bool overwriteInPlace (const juce::File& file, const juce::String& text)
{
    juce::FileOutputStream out (file);

    return out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.writeText (text, false, false, nullptr)
           && (out.flush(), out.getStatus().wasOk());
}
