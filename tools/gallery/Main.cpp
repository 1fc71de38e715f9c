#include "Gallery.h"

#include <iostream>

// Usage: qvn_gallery OUTPUT_FOLDER
// Renders every toolkit widget at the three UI scales into PNG files, for people to look at.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: qvn_gallery OUTPUT_FOLDER\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto written = Gallery::renderAll (folder);

    if (written < 0)
    {
        std::cerr << "could not write the gallery into " << folder.getFullPathName() << "\n";
        return 1;
    }

    std::cout << written << " pictures in " << folder.getFullPathName() << "\n";
    return 0;
}
