#pragma once

#include "gui/shell/package/LocalDataPackage.h"

#include <functional>
#include <memory>

/**
    One import of a local data package, with the slow part off the message thread: the
    package is unpacked and checked on a thread of its own, and once it has passed, the
    message thread installs it (a copy of the live folder and two renames), where the
    settings are read and written.

    The unpack's progress and result are posted to the message thread, where they may arrive
    after this object is gone: the functions given must check that what they call still
    lives (a SafePointer). Deleting the object stops an unpack where it stands, waits for
    its thread, and removes what was unpacked and not installed.
*/
class LocalDataImport : private juce::Thread
{
public:
    using ProgressFunction = std::function<void (double fraction)>;
    using Completion = std::function<void (const LocalDataPackage::Result& unpacked)>;

    /** Starts unpacking the file at once. Progress is posted for every whole percent. */
    LocalDataImport (std::unique_ptr<LocalDataPackage>, const juce::File& packageFile, ProgressFunction, Completion);
    ~LocalDataImport() override;

    /** Message thread, once the completion has reported a successful unpack. */
    LocalDataPackage::Result install();

    const LocalDataPackage& getPackage() const noexcept { return *package; }

private:
    void run() override;

    const std::unique_ptr<LocalDataPackage> package;
    const juce::File packageFile;
    const ProgressFunction progressFunction;
    const Completion completion;

    JUCE_DECLARE_NON_COPYABLE (LocalDataImport)
};
