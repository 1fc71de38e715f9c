#include "TargetFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
juce::String describeKind (mode_t mode)
{
    if (S_ISDIR (mode))
        return "a folder";

    if (S_ISFIFO (mode))
        return "a FIFO";

    if (S_ISCHR (mode))
        return "a character device";

    if (S_ISBLK (mode))
        return "a block device";

    if (S_ISSOCK (mode))
        return "a socket";

    return "a special file";
}

juce::String describeError (int error) { return juce::String (std::strerror (error)); }

// The new files a signal handler removes. A path is written while its slot is claimed and read
// only while it is armed, so the handler never reads a path half written; slots and paths live
// for the whole process, so the handler never reads freed memory.
struct UnfinishedSlot
{
    enum State
    {
        free,
        claimed,
        armed
    };

    std::atomic<int> state { free };
    char path[PATH_MAX] {};
};

static_assert (std::atomic<int>::is_always_lock_free, "a signal handler reads the slots");

UnfinishedSlot unfinishedSlots[TargetFile::maxUnfinished];

int armUnfinished (const juce::String& path) noexcept
{
    const auto* utf8 = path.toRawUTF8();
    const auto length = std::strlen (utf8);

    if (length >= PATH_MAX)
        return -1;

    for (int i = 0; i < TargetFile::maxUnfinished; ++i)
    {
        auto expected = (int) UnfinishedSlot::free;

        if (unfinishedSlots[i].state.compare_exchange_strong (expected, UnfinishedSlot::claimed))
        {
            std::memcpy (unfinishedSlots[i].path, utf8, length + 1);
            unfinishedSlots[i].state.store (UnfinishedSlot::armed);
            return i;
        }
    }

    return -1;
}
} // namespace

// Writes straight into the descriptor the target file holds; a failed write is noted there.
class TargetFile::Stream : public juce::OutputStream
{
public:
    explicit Stream (TargetFile& ownerToUse)
        : owner (ownerToUse)
    {
    }

    void flush() override {}

    bool setPosition (juce::int64 newPosition) override
    {
        if (::lseek (owner.descriptor, (off_t) newPosition, SEEK_SET) < 0)
            owner.writeFailed = true;

        return ! owner.writeFailed;
    }

    juce::int64 getPosition() override { return (juce::int64)::lseek (owner.descriptor, 0, SEEK_CUR); }

    bool write (const void* data, size_t numBytes) override
    {
        const auto* bytes = static_cast<const char*> (data);

        while (numBytes > 0 && ! owner.writeFailed)
        {
            const auto done = ::write (owner.descriptor, bytes, numBytes);

            if (done < 0 && errno == EINTR)
                continue;

            if (done <= 0)
            {
                owner.writeFailed = true;
                break;
            }

            bytes += done;
            numBytes -= (size_t) done;
        }

        return ! owner.writeFailed;
    }

private:
    TargetFile& owner;
};

TargetFile::TargetFile (const juce::File& target, const juce::String& what)
    : name (what + " " + target.getFullPathName())
    , replaced (target)
{
    const auto path = target.getFullPathName();
    struct stat info
    {
    };

    if (::lstat (path.toRawUTF8(), &info) == 0)
    {
        if (S_ISLNK (info.st_mode))
        {
            // The file the link names is replaced and the link kept, as an editor saving would.
            char resolved[PATH_MAX];

            if (::realpath (path.toRawUTF8(), resolved) == nullptr || ::stat (resolved, &info) != 0)
            {
                check = fail ("it is a link to nothing");
                return;
            }

            replaced = juce::File (juce::String::fromUTF8 (resolved));
        }

        if (! S_ISREG (info.st_mode))
        {
            check = fail ("it is " + describeKind (info.st_mode) + ", not a regular file");
            return;
        }
    }

    const auto folder = replaced.getParentDirectory();
    const auto base = "." + replaced.getFileName() + ".";

    int openError = 0;

    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt)
    {
        written = folder.getChildFile (base + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));

        // Known to the signal handler before it exists: a signal between the two would otherwise
        // leave it. A name already taken is one of these files, left by a run that was killed.
        unfinishedSlot = armUnfinished (written.getFullPathName());
        descriptor = ::open (written.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        openError = errno;

        if (descriptor < 0)
            forgetUnfinished();

        if (descriptor < 0 && openError != EEXIST)
            break;
    }

    if (descriptor < 0)
    {
        check = fail ("cannot create a file in the folder " + folder.getFullPathName() + " (" + describeError (openError) + ")");
        written = juce::File();
        return;
    }

    // A replaced file keeps its permissions.
    if (replaced.existsAsFile())
        ::fchmod (descriptor, info.st_mode & 07777);
}

TargetFile::~TargetFile()
{
    forgetUnfinished();

    if (descriptor >= 0)
        ::close (descriptor);

    if (written != juce::File())
        ::unlink (written.getFullPathName().toRawUTF8());
}

juce::Result TargetFile::fail (const juce::String& why) const
{
    return juce::Result::fail ("Cannot write " + name + ": " + why);
}

std::unique_ptr<juce::OutputStream> TargetFile::createStream()
{
    jassert (check.wasOk());
    return std::make_unique<Stream> (*this);
}

juce::Result TargetFile::write (const void* data, size_t numBytes)
{
    Stream stream (*this);
    stream.write (data, numBytes);
    return writeFailed ? fail ("writing " + written.getFullPathName() + " failed") : juce::Result::ok();
}

juce::Result TargetFile::commit()
{
    if (check.failed())
        return check;

    // The data must be on the disc before the name moves: a crash between the two would
    // otherwise leave an empty file where the old one was.
    const auto synced = ! writeFailed && ::fsync (descriptor) == 0;
    const auto closed = ::close (descriptor) == 0;
    descriptor = -1;

    if (! synced || ! closed)
        return fail ("writing " + written.getFullPathName() + " failed");

    if (::rename (written.getFullPathName().toRawUTF8(), replaced.getFullPathName().toRawUTF8()) != 0)
        return fail ("cannot move " + written.getFullPathName() + " over it (" + describeError (errno) + ")");

    written = juce::File();
    forgetUnfinished();
    return juce::Result::ok();
}

void TargetFile::forgetUnfinished() noexcept
{
    if (unfinishedSlot >= 0)
        unfinishedSlots[unfinishedSlot].state.store (UnfinishedSlot::free);

    unfinishedSlot = -1;
}

void TargetFile::removeUnfinishedFiles() noexcept
{
    for (auto& slot : unfinishedSlots)
        if (slot.state.load() == UnfinishedSlot::armed)
            ::unlink (slot.path);
}
