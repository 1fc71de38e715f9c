#pragma once

#include <juce_core/juce_core.h>

/** Points HOME at a fresh temporary folder for the lifetime of the object, so that
    the settings files a test writes never touch the user's own; restores HOME after.
*/
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File getFolder() const { return folder; }

    /** The maker's folder inside the temporary application-data folder. */
    juce::File getMakerFolder() const;

private:
    juce::File folder;
    juce::String previousHome;
    bool hadHome = false;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
