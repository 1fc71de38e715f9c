/*
 * Runs LocalDataImport against real folders, with its unpack stopped at a known point so that the
 * tests can look at the state in between. HeldPackage signals arrived from the unpacking thread
 * and waits there for gate, while the fixture keeps a plain pointer to it and gathers the
 * callbacks' values. A result reaches the test only while it dispatches messages. The last test
 * does without the import thread and uses two packages on one live folder.
 */
#include "gui/shell/settings/LocalDataImport.h"

#include "../package/TestZip.h"
#include "common/MessageLoop.h"
#include "common/TemporaryHome.h"
#include "common/Watchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using Outcome = LocalDataPackage::Outcome;

/** Holds its unpack after the first entry is written until the gate opens, or until the
    unpack is told to stop; says where it is held and on which thread.
*/
struct HeldPackage : LocalDataPackage
{
    using LocalDataPackage::LocalDataPackage;

    Result unpack (const juce::File& file, const Progress& progress) override
    {
        // Set before arrived is signalled, so a test may read it as soon as startHeld() returns.
        unpackThread = std::this_thread::get_id();

        return LocalDataPackage::unpack (file, [&] (double fraction)
                                         {
                                             // Fraction 0 passes through, as no entry is written
                                             // yet. The zero wait only asks whether arrived was
                                             // signalled before, so the unpack is held once and
                                             // later calls go straight on.
                                             if (fraction > 0.0 && ! arrived.wait (0))
                                             {
                                                 arrived.signal();

                                                 // Waits in steps of 1 ms and asks progress each
                                                 // time, because an import being deleted never opens
                                                 // the gate: only a false from progress ends the hold
                                                 // then.
                                                 while (! gate.wait (1))
                                                     if (! progress (fraction))
                                                         return false;
                                             }

                                             return progress (fraction); });
    }

    bool moveFolder (const juce::File& from, const juce::File& to) override
    {
        // Noted on the way to the real move, so a test can compare it with unpackThread once the
        // result is in.
        installThread = std::this_thread::get_id();
        return LocalDataPackage::moveFolder (from, to);
    }

    // Both events are manual-reset and stay signalled: arrived then marks the hold as done, and a
    // gate opened early is not missed.
    juce::WaitableEvent arrived { true }, gate { true };
    std::thread::id unpackThread, installThread;
};

class LocalDataImportTest : public ::testing::Test
{
protected:
    LocalDataImportTest()
    {
        // The live folder and the package hold the same file name with different text, so the text
        // of global.conf tells which of the two is installed.
        live.createDirectory();
        live.getChildFile ("global.conf").replaceWithText ("live");

        TestZip zip;
        zip.add ("global.conf", "imported");
        zip.add ("presets/first.xml", "<preset/>");
        zip.writeTo (packageFile);
    }

    /** Starts an import of the package whose unpack is held; returns once it is held. */
    std::unique_ptr<LocalDataImport> startHeld()
    {
        auto package = std::make_unique<HeldPackage> (live);
        // Taken before the move, which hands the package to the import. The pointer is valid only
        // as long as the import lives.
        held = package.get();

        auto import = std::make_unique<LocalDataImport> (
            std::move (package),
            packageFile,
            [this] (double fraction)
            { fractions.push_back (fraction); },
            [this] (const LocalDataPackage::Result& result)
            {
                onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
                results.push_back (result);
            });

        // Waits without a time limit, so the package must unpack far enough to report a fraction
        // above 0.
        held->arrived.wait (-1);
        return import;
    }

    const Watchdog watchdog;
    TemporaryHome home;
    // live and packageFile are initialised from home, so they must stay declared after it.
    const juce::File live = home.getMakerFolder();
    const juce::File packageFile = home.getFolder().getChildFile ("package.zip");
    HeldPackage* held = nullptr;
    std::vector<double> fractions;
    std::vector<LocalDataPackage::Result> results;
    bool onMessageThread = false;
};
} // namespace

TEST_F (LocalDataImportTest, UnpacksAndInstallsOnItsOwnThreadWhileTheMessageThreadRuns)
{
    auto import = startHeld();

    // The unpack is held on another thread while this one runs its message loop.
    EXPECT_NE (held->unpackThread, std::this_thread::get_id());
    // Gives a result that was posted too early the chance to arrive, so that the empty list means
    // something.
    dispatchPendingMessages();
    EXPECT_TRUE (results.empty());
    EXPECT_EQ (live.getChildFile ("global.conf").loadFileAsString(), "live");

    held->gate.signal();

    // The result callback needs this thread's message loop; false makes each call wait for a
    // message instead of returning at once.
    while (results.empty())
        juce::dispatchNextMessageOnSystemQueue (false);

    // The outcome arrives once the install is done, made on the import's thread too.
    ASSERT_TRUE (results[0].succeeded());
    EXPECT_TRUE (onMessageThread);
    EXPECT_EQ (held->installThread, held->unpackThread);
    EXPECT_FALSE (fractions.empty());
    // Equal neighbours pass, which matters because the held unpack reports the same fraction at
    // every turn of its wait.
    EXPECT_TRUE (std::is_sorted (fractions.begin(), fractions.end()));
    EXPECT_EQ (live.getChildFile ("global.conf").loadFileAsString(), "imported");
    EXPECT_EQ (held->getPreviousFolder().getChildFile ("global.conf").loadFileAsString(), "live");
    EXPECT_EQ (live.getChildFile ("presets/first.xml").loadFileAsString(), "<preset/>");
    EXPECT_FALSE (held->getTemporaryFolder().exists());
}

TEST_F (LocalDataImportTest, DeletingStopsTheUnpackAndKeepsTheLiveFolder)
{
    auto import = startHeld();
    // Copied now, since held dangles once the import is deleted.
    const auto temporary = held->getTemporaryFolder();
    EXPECT_TRUE (temporary.getChildFile ("global.conf").existsAsFile());

    import.reset();
    // Runs whatever is still queued, to show that no result arrives after the deletion.
    dispatchPendingMessages();

    EXPECT_TRUE (results.empty());
    EXPECT_FALSE (temporary.exists());
    EXPECT_EQ (live.getChildFile ("global.conf").loadFileAsString(), "live");
}

TEST_F (LocalDataImportTest, OneImportAtATime)
{
    LocalDataPackage first (live), second (live);
    // Unpacked but not installed, so the first import stays pending through the next steps.
    ASSERT_TRUE (first.unpack (packageFile).succeeded());

    // A second import, and an export's clean-up, leave the first one's unpacked folder alone.
    const auto refused = second.importFrom (packageFile);
    EXPECT_EQ (refused.outcome, Outcome::failed);
    EXPECT_TRUE (refused.detail.contains ("Another import"));
    ASSERT_TRUE (second.exportTo (home.getFolder().getChildFile ("export.zip")).succeeded());
    EXPECT_EQ (live.getChildFile ("global.conf").loadFileAsString(), "live");

    // Succeeds only if the unpacked folder outlived both the refused import and the export.
    ASSERT_TRUE (first.install().succeeded());
    EXPECT_EQ (live.getChildFile ("global.conf").loadFileAsString(), "imported");
    // With the first import installed, the second is free to run. The export was made while the
    // folder still held "live", so importing it turns "imported" back into "live".
    EXPECT_TRUE (second.importFrom (home.getFolder().getChildFile ("export.zip")).succeeded());
    EXPECT_EQ (live.getChildFile ("global.conf").loadFileAsString(), "live");
}
