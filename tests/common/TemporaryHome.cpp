/*
 * The constructor notes the old HOME before overwriting it, and the destructor puts it back before
 * deleting the folder.
 */
#include "TemporaryHome.h"

#include <cstdlib>

TemporaryHome::TemporaryHome()
{
    folder = juce::File::createTempFile ("home");
    folder.createDirectory();

    if (auto* home = std::getenv ("HOME"))
    {
        previousHome = home;
        hadHome = true;
    }

    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    // A HOME that was unset before is unset again, not left empty.
    if (hadHome)
        setenv ("HOME", previousHome.toRawUTF8(), 1);
    else
        unsetenv ("HOME");

    folder.deleteRecursively();
}

juce::File TemporaryHome::getMakerFolder() const
{
    return folder.getChildFile (".config").getChildFile ("Quendrel Labs");
}
