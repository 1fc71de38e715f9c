/*
 * Checks which paths RegularFileStream agrees to open, and that StrictXmlReader::read and
 * readAtMost give the same answer. One table pairs a way to make a path with the expected outcome,
 * and the loop puts each path through all of these calls. Afterwards a stream on the regular file
 * checks seeking.
 */
#include "common/Watchdog.h"
#include "framework/state/RegularFileStream.h"
#include "framework/state/StrictXmlReader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

// JUCE's FileInputStream opens a FIFO by waiting for a writer, and a folder as if it were a
// file: each is refused here at once, and a wait would end at the watchdog as a failure.
TEST (RegularFileStream, OpensRegularFilesOnlyAndNeverWaits)
{
    // Declared first so that it covers every open below, including one that would block.
    const Watchdog watchdog;
    const auto folder = juce::File::createTempFile ("regular");
    ASSERT_TRUE (folder.createDirectory());
    const auto text = juce::String ("<a b=\"c\"/>");
    const auto regular = folder.getChildFile ("regular.xml");
    ASSERT_TRUE (regular.replaceWithText (text));
    const auto fifo = folder.getChildFile ("fifo.xml");
    // No process opens the writing end, so a plain blocking open for reading would not return.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Case
    {
        const char* what;
        // Runs inside the loop, so links and the inner folder are created only when their row is
        // reached. The captures are references to folder, regular and fifo, which outlive the
        // table.
        std::function<juce::File()> make;
        bool opens;
    };

    const Case cases[] = {
        { "a regular file", [&]
          { return regular; },
          true },
        { "a link to a regular file", [&]
          {
              const auto link = folder.getChildFile ("to-regular.xml");
              EXPECT_TRUE (regular.createSymbolicLink (link, true));
              return link;
          },
          true },
        { "a FIFO", [&]
          { return fifo; },
          false },
        { "a link to a FIFO", [&]
          {
              const auto link = folder.getChildFile ("to-fifo.xml");
              EXPECT_TRUE (fifo.createSymbolicLink (link, true));
              return link;
          },
          false },
        { "a folder", [&]
          {
              const auto inner = folder.getChildFile ("folder.xml");
              EXPECT_TRUE (inner.createDirectory());
              return inner;
          },
          false },
        { "a device", []
          { return juce::File ("/dev/zero"); },
          false },
        { "nothing", [&]
          { return folder.getChildFile ("missing.xml"); },
          false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = c.make();
        EXPECT_EQ (RegularFileStream::isRegularFile (file), c.opens);

        RegularFileStream in (file);
        ASSERT_EQ (in.openedOk(), c.opens);
        EXPECT_EQ (in.getError().isEmpty(), c.opens);
        EXPECT_EQ (in.readEntireStreamAsString(), c.opens ? text : juce::String());

        const auto read = StrictXmlReader::read (file, 1024);
        EXPECT_EQ (read.wasRead(), c.opens) << read.error;

        juce::MemoryBlock bytes;
        juce::String error;
        // The text is 10 bytes long, so a limit of 4 yields 5: the extra byte tells a caller that
        // the file is larger than the limit. The call still returns true, and for a refused path
        // the block stays empty.
        EXPECT_EQ (RegularFileStream::readAtMost (file, 4, bytes, error), c.opens);
        EXPECT_EQ (bytes.getSize(), c.opens ? 5u : 0u) << "at most the limit and one byte more";
    }

    // Positions stay within the file.
    RegularFileStream in (regular);
    EXPECT_TRUE (in.setPosition (3));
    EXPECT_EQ (in.readEntireStreamAsString(), text.substring (3));
    // 1000 lies past the 10 bytes of the file, and the position ends up at 10 instead.
    EXPECT_TRUE (in.setPosition (1000));
    EXPECT_TRUE (in.isExhausted());
    EXPECT_EQ (in.getPosition(), in.getTotalLength());

    folder.deleteRecursively();
}
