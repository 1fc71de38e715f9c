#pragma once

#include "gui/shell/package/LocalDataPackage.h"

#include <functional>
#include <memory>

/**
    One import of a local data package, off the message thread: the package is unpacked,
    checked and installed on a thread of its own (the install takes the settings file lock
    only for its renames), and the outcome is posted to the message thread.

    The progress and the outcome are posted to the message thread, where they may arrive
    after this object is gone: the functions given must check that what they call still
    lives (a SafePointer). Deleting the object stops an unpack, or an install's removal of
    the previous copy, where it stands, waits for its thread, and removes what was unpacked
    and not installed.
*/
class LocalDataImport : private juce::Thread
{
public:
    using ProgressFunction = std::function<void (double fraction)>;
    using Completion = std::function<void (const LocalDataPackage::Result& imported)>;

    /** Starts unpacking the file at once. Progress is posted for every whole percent. */
    LocalDataImport (std::unique_ptr<LocalDataPackage>, const juce::File& packageFile, ProgressFunction, Completion);
    ~LocalDataImport() override;

    const LocalDataPackage& getPackage() const noexcept { return *package; }

private:
    void run() override;

    const std::unique_ptr<LocalDataPackage> package;
    const juce::File packageFile;
    const ProgressFunction progressFunction;
    const Completion completion;

    JUCE_DECLARE_NON_COPYABLE (LocalDataImport)
};
