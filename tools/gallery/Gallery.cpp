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
            const auto picture = page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);
            const auto file = folder.getChildFile (entry.name + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");

            juce::MemoryOutputStream png;

            if (! juce::PNGImageFormat().writeImageToStream (picture, png)
                || ! file.replaceWithData (png.getData(), png.getDataSize()))
                return -1;

            ++written;
        }
    }

    // The microscope draws with OpenGL: its frames are read back on the display.
    if (! writeMicroscopeFrames (folder))
        return -1;

    // The disc report is a web page: Chromium draws it.
    if (! writeDiscReportPicture (folder))
        return -1;

    return written + 7;
}
} // namespace Gallery
