/*
 * Unpacks and then installs a package on a thread that starts with construction, handing both
 * steps one progress function that also tells them to stop.
 */
#include "gui/shell/settings/LocalDataImport.h"

#include <juce_events/juce_events.h>

LocalDataImport::LocalDataImport (std::unique_ptr<LocalDataPackage> packageToFill, const juce::File& file, ProgressFunction onProgress, Completion onUnpacked)
    : juce::Thread ("local data import")
    , package (std::move (packageToFill))
    , packageFile (file)
    , progressFunction (std::move (onProgress))
    , completion (std::move (onUnpacked))
{
    // Started last, when the members that run() reads are all in place.
    startThread();
}

LocalDataImport::~LocalDataImport()
{
    // The unpack looks at the flag between blocks of at most 64 kB.
    stopThread (-1);
    package->discardUnpacked();
}

void LocalDataImport::run()
{
    int postedPercent = -1;

    const auto progress = [this, &postedPercent] (double fraction)
    {
        if (threadShouldExit())
            return false;

        // Truncating to whole percents limits the messages: 0.501 and 0.509 both give 50, so the
        // second is not posted.
        if (const auto percent = (int) (fraction * 100.0); percent != postedPercent && progressFunction)
        {
            postedPercent = percent;
            juce::MessageManager::callAsync ([function = progressFunction, fraction]
                                             { function (fraction); });
        }

        return true;
    };

    auto result = package->unpack (packageFile, progress);

    if (result.succeeded() && ! threadShouldExit())
        result = package->install (progress);

    // A stopped import reports no outcome, since its owner is already being destroyed and waiting
    // for this thread.
    if (! threadShouldExit() && completion)
        juce::MessageManager::callAsync ([function = completion, result]
                                         { function (result); });
}
