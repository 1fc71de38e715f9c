#include "Gallery.h"

namespace Gallery
{
std::vector<GalleryEntry> getEntries()
{
    // Each group of widgets contributes its own list of pages.
    std::vector<GalleryEntry> entries;

    for (auto* group : { getToolkitGalleryEntries, getOverlayGalleryEntries, getShellGalleryEntries, getWidgetGalleryEntries, getEditorGalleryEntries, getMeterGalleryEntries, getSettingsGalleryEntries, getPresetGalleryEntries, getLatheGalleryEntries, getLatheEditorGalleryEntries, getInspectionGalleryEntries })
        for (auto& entry : group())
            entries.push_back (std::move (entry));

    return entries;
}

bool writePicture (const juce::Image& picture, const juce::File& folder, const juce::String& name, float scale)
{
    const auto file = folder.getChildFile (name + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
    juce::MemoryOutputStream png;

    return juce::PNGImageFormat().writeImageToStream (picture, png)
           && file.replaceWithData (png.getData(), png.getDataSize());
}

int renderAll (const juce::File& folder)
{
    if (! folder.createDirectory())
        return -1;

    int written = 0;

    for (const auto& entry : getEntries())
    {
        for (const auto scale : scales)
        {
            const auto page = entry.create (scale);

            if (! writePicture (page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f), folder, entry.name, scale))
                return -1;

            ++written;
        }
    }

    // The microscope draws with OpenGL: its frames are read back on the display.
    const auto microscopeFrames = writeMicroscopeFrames (folder);

    if (microscopeFrames < 0)
        return -1;

    // The disc report is a web page: Chromium draws it.
    if (! writeDiscReportPicture (folder))
        return -1;

    return written + microscopeFrames + 1;
}
} // namespace Gallery
