#include "gui/shell/settings/LocalDataImport.h"

#include <juce_events/juce_events.h>

LocalDataImport::LocalDataImport (std::unique_ptr<LocalDataPackage> packageToFill, const juce::File& file, ProgressFunction onProgress, Completion onUnpacked)
    : juce::Thread ("local data import")
    , package (std::move (packageToFill))
    , packageFile (file)
    , progressFunction (std::move (onProgress))
    , completion (std::move (onUnpacked))
{
    startThread();
}

LocalDataImport::~LocalDataImport()
{
    // The unpack looks at the flag between blocks of at most 64 kB.
    stopThread (-1);
    package->discardUnpacked();
}

LocalDataPackage::Result LocalDataImport::install()
{
    JUCE_ASSERT_MESSAGE_THREAD
    waitForThreadToExit (-1);
    return package->install();
}

void LocalDataImport::run()
{
    int postedPercent = -1;

    const auto result = package->unpack (packageFile, [this, &postedPercent] (double fraction)
                                         {
                                             if (threadShouldExit())
                                                 return false;

                                             if (const auto percent = (int) (fraction * 100.0); percent != postedPercent && progressFunction)
                                             {
                                                 postedPercent = percent;
                                                 juce::MessageManager::callAsync ([function = progressFunction, fraction]
                                                                                  { function (fraction); });
                                             }

                                             return true; });

    if (! threadShouldExit() && completion)
        juce::MessageManager::callAsync ([function = completion, result]
                                         { function (result); });
}
