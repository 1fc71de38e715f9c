/*
 * Turns the gallery's pages into PNG files, one named part at a time. A table maps most part names
 * to functions that build page lists, while two further parts go to writers of their own.
 * renderAll walks the part names and hands each to renderPart, which creates every page once per
 * scale and passes its picture to writePicture. A negative count signals failure and stops the
 * run.
 */
#include "Gallery.h"

#include <algorithm>
#include <utility>

namespace Gallery
{
namespace
{
    using Group = std::vector<GalleryEntry> (*)();

    /** Each group of widgets contributes its own list of pages, as a part of its own. */
    const std::pair<const char*, Group> groups[] = {
        { "toolkit", getToolkitGalleryEntries },
        { "overlays", getOverlayGalleryEntries },
        { "shell", getShellGalleryEntries },
        { "widgets", getWidgetGalleryEntries },
        { "editor", getEditorGalleryEntries },
        { "meters", getMeterGalleryEntries },
        { "settings", getSettingsGalleryEntries },
        { "presets", getPresetGalleryEntries },
        { "lathe", getLatheGalleryEntries },
        { "lathe-editor", getLatheEditorGalleryEntries },
        { "inspection", getInspectionGalleryEntries },
    };

    // These two have no page list, so they stay out of the table and renderPart handles them by
    // name.
    constexpr const char* microscopePart = "microscope";
    constexpr const char* reportPart = "report";
} // namespace

std::vector<std::string> getPartNames()
{
    std::vector<std::string> names;

    for (const auto& group : groups)
        names.emplace_back (group.first);

    names.emplace_back (microscopePart);
    names.emplace_back (reportPart);
    return names;
}

std::vector<GalleryEntry> getEntries (const juce::String& part)
{
    // Only the matching group's function is called, so the other groups build no lists.
    for (const auto& group : groups)
        if (part == group.first)
            return group.second();

    return {};
}

std::vector<GalleryEntry> getEntries()
{
    std::vector<GalleryEntry> entries;

    for (const auto& group : groups)
        for (auto& entry : group.second())
            entries.push_back (std::move (entry));

    return entries;
}

bool writePicture (const juce::Image& picture, const juce::File& folder, const juce::String& name, float scale)
{
    const auto file = folder.getChildFile (name + "-" + juce::String (juce::roundToInt (scale * 100.0f)) + ".png");
    // The PNG is encoded in memory first, so an invalid picture or a failed encoding leaves an
    // existing file untouched.
    juce::MemoryOutputStream png;

    return picture.isValid()
           && juce::PNGImageFormat().writeImageToStream (picture, png)
           && file.replaceWithData (png.getData(), png.getDataSize());
}

int renderPart (const juce::File& folder, const juce::String& part)
{
    if (! folder.createDirectory())
        return -1;

    // The microscope draws with OpenGL: its frames are read back on the display.
    if (part == microscopePart)
        return writeMicroscopeFrames (folder);

    // The disc report is a web page: Chromium draws it.
    if (part == reportPart)
        return writeDiscReportPicture (folder) ? 1 : -1;

    // getEntries gives an empty list for an unknown name, which would look like a success with 0
    // pictures; this check turns it into -1.
    const auto names = getPartNames();

    if (std::find (names.begin(), names.end(), part.toStdString()) == names.end())
        return -1;

    int written = 0;

    for (const auto& entry : getEntries (part))
    {
        for (const auto scale : scales)
        {
            // A fresh page for each scale, since the scale is fixed on creation; that is also why
            // the snapshot below keeps a factor of 1.0.
            const auto page = entry.create (scale);
            auto* galleryPage = dynamic_cast<GalleryPage*> (page.get());
            const auto picture = galleryPage != nullptr ? galleryPage->takePicture() : page->createComponentSnapshot (page->getLocalBounds(), true, 1.0f);

            // Pictures written before a failure stay in the folder.
            if (! writePicture (picture, folder, entry.name, scale))
                return -1;

            ++written;
        }
    }

    // Pages times scales: the "editor" part's 15 pages give 45.
    return written;
}

int renderAll (const juce::File& folder)
{
    int written = 0;

    for (const auto& part : getPartNames())
    {
        const auto count = renderPart (folder, part);

        // Tested before adding, so that a -1 cannot vanish in the total.
        if (count < 0)
            return -1;

        written += count;
    }

    return written;
}
} // namespace Gallery
