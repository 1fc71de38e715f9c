/*
 * Reads a regular file through a POSIX descriptor that is checked after it is opened. The
 * constructor either keeps the descriptor and the size found then, or leaves handle at -1 with a
 * reason in error; read and setPosition test handle first. Reading goes by the stream's own
 * position through pread, so the descriptor's file offset plays no part.
 */
#include "framework/state/RegularFileStream.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileStream::RegularFileStream (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // Without O_NONBLOCK, opening a FIFO waits until something opens its other end.
    const auto fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
    {
        error = "cannot open " + path;
        return;
    }

    struct stat info = {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        error = path + " is not a regular file";
        return;
    }

    handle = fd;
    length = (juce::int64) info.st_size;
}

RegularFileStream::~RegularFileStream()
{
    if (handle >= 0)
        ::close (handle);
}

int RegularFileStream::read (void* destination, int maxBytesToRead)
{
    if (handle < 0 || maxBytesToRead <= 0)
        return 0;

    auto* bytes = static_cast<char*> (destination);
    int total = 0;

    while (total < maxBytesToRead)
    {
        const auto numRead = ::pread (handle, bytes + total, (size_t) (maxBytesToRead - total), (off_t) position);

        // A signal can interrupt pread before it has moved a byte; total and position are
        // unchanged, so the same range is asked for again.
        if (numRead < 0 && errno == EINTR)
            continue;

        if (numRead <= 0)
            break;

        total += (int) numRead;
        position += numRead;
    }

    return total;
}

bool RegularFileStream::setPosition (juce::int64 newPosition)
{
    if (handle < 0)
        return false;

    // With a length of 10, a request for -3 lands at 0 and one for 25 at 10.
    position = juce::jlimit ((juce::int64) 0, length, newPosition);
    return true;
}

bool RegularFileStream::isRegularFile (const juce::File& file)
{
    struct stat info = {};
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool RegularFileStream::readAtMost (const juce::File& file, size_t limitBytes, juce::MemoryBlock& bytes, juce::String& error)
{
    bytes.reset();
    RegularFileStream in (file);

    if (! in.openedOk())
    {
        error = in.getError();
        return false;
    }

    // The extra byte shows the caller that a file is too large: with a limit of 100, a longer file
    // gives 101 bytes.
    in.readIntoMemoryBlock (bytes, (ssize_t) limitBytes + 1);
    error = {};
    return true;
}
