#include "Gallery.h"

#include <iostream>

// Usage: qvn_gallery OUTPUT_FOLDER [PART]
// Renders every widget and page at the three UI scales into PNG files, for people to look at;
// with a part's name (see Gallery::getPartNames), that part's pictures alone.
// The dialogs, message boxes and menus are desktop windows: it needs a display (without one,
// run it through tools/display.sh).
int main (int argc, char** argv)
{
    if (argc != 2 && argc != 3)
    {
        std::cerr << "usage: qvn_gallery OUTPUT_FOLDER [PART]\nparts:";

        for (const auto& part : Gallery::getPartNames())
            std::cerr << " " << part;

        std::cerr << "\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "qvn_gallery needs a display: run it through tools/display.sh\n";
        return 2;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto written = argc == 3 ? Gallery::renderPart (folder, juce::String::fromUTF8 (argv[2])) : Gallery::renderAll (folder);

    if (written < 0)
    {
        std::cerr << "could not write the gallery into " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << written << " pictures in " << folder.getFullPathName() << "\n";
    return 0;
}
