#include <gtest/gtest.h>

#include "common/TemporaryHome.h"
#include "gui/shell/editor/DesktopFileChooser.h"

// A chosen name gets the pattern's one extension unless it ends with it already; a pattern
// of no single extension leaves every name alone.
TEST (DesktopFileChooserNames, AChosenNameGetsThePatternsExtension)
{
    const juce::File folder ("/home/user");

    struct Case
    {
        const char* chosen;
        const char* pattern;
        const char* saved;
    };

    const Case cases[] = {
        { "disc", "*.html", "disc.html" },
        { "disc.html", "*.html", "disc.html" },
        { "Disc.HTML", "*.html", "Disc.HTML" },
        { "disc.htm", "*.html", "disc.htm.html" },
        { "backup.tar", "*.zip", "backup.tar.zip" },
        { "disc", "*", "disc" },
        { "disc", "*.html;*.htm", "disc" },
        { "disc", "", "disc" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DesktopFileChooser::withPatternExtension (folder.getChildFile (c.chosen), c.pattern), folder.getChildFile (c.saved)) << c.chosen << " " << c.pattern;

    EXPECT_EQ (DesktopFileChooser::withPatternExtension (juce::File(), "*.zip"), juce::File()) << "a cancelled choice stays none";
}

// The starting folder is the desktop only where it exists.
TEST (DesktopFileChooserNames, TheDialogStartsOnTheDesktopWhereThereIsOneElseAtHome)
{
    const TemporaryHome home;
    const auto desktop = juce::File::getSpecialLocation (juce::File::userDesktopDirectory);
    ASSERT_FALSE (desktop.exists());
    EXPECT_EQ (DesktopFileChooser::defaultFolder(), home.getFolder());

    ASSERT_TRUE (desktop.createDirectory());
    EXPECT_EQ (DesktopFileChooser::defaultFolder(), desktop);
}
