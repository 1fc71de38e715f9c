/*
 * Resolves one folder argument, writes the resource files there and reports through the exit code:
 * 2 for wrong usage, 1 for a failed write.
 */
#include "ResourceImages.h"

#include <iostream>

// Usage: qvn_resource_images OUTPUT_FOLDER
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: qvn_resource_images OUTPUT_FOLDER\n";
        return 2;
    }

    // An absolute argument replaces the working directory here.
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (! ResourceImages::writeAll (folder))
    {
        std::cerr << "could not write the images into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
