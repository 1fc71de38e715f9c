#pragma once

#include "gui/toolkit/looks/LookAndFeelCustom.h"

#include <functional>
#include <vector>

class DynamicHelpTip;
class HelpSources;

/** One picture of the gallery: a component laid out at one UI scale, with the main custom
    look installed for itself and its children.
*/
class GalleryPage : public juce::Component
{
public:
    explicit GalleryPage (float uiScale);
    ~GalleryPage() override;

    /** Adds a child at nominal bounds, multiplied by the page's scale. */
    juce::Component& place (juce::Component& child, int x, int y, int width, int height);

    void paint (juce::Graphics&) override;

    /** The page as its picture shows it: its snapshot, unless the page knows better. */
    virtual juce::Image takePicture();

protected:
    int scaled (float nominal) const noexcept { return (int) (nominal * scale); }

    /** Shows the tip, its description open, with the key's help text beside the area, placed
        as the help overlay places it with the page standing in for the screen.
    */
    void showHelpTip (DynamicHelpTip&, const HelpSources&, const juce::String& key, int side, juce::Rectangle<int> area);

    const float scale;
    LookAndFeelCustom look;
};

/** How a page is made: its file name stem and a factory taking the UI scale. */
struct GalleryEntry
{
    juce::String name;
    std::function<std::unique_ptr<juce::Component> (float scale)> create;
};

/** The entry of a page type whose constructor takes the UI scale. */
template <typename Page>
GalleryEntry makeGalleryEntry (const char* name)
{
    return { name, [] (float scale) -> std::unique_ptr<juce::Component>
             { return std::make_unique<Page> (scale); } };
}

/** Every page of the toolkit widgets built so far. */
std::vector<GalleryEntry> getToolkitGalleryEntries();

/** The overlay, context-menu and toolbar looks. */
std::vector<GalleryEntry> getOverlayGalleryEntries();

/** The overlays of the editor shell. */
std::vector<GalleryEntry> getShellGalleryEntries();

/** The parameter sliders, the small widgets and the metal knob. */
std::vector<GalleryEntry> getWidgetGalleryEntries();

/** The editor base: its toolbar, banner and preset menu. */
std::vector<GalleryEntry> getEditorGalleryEntries();

/** The custom look leaves, the naked looks, the meters and the plot. */
std::vector<GalleryEntry> getMeterGalleryEntries();

/** The settings page, one picture per tab. */
std::vector<GalleryEntry> getSettingsGalleryEntries();

/** The preset, naming and share pages. */
std::vector<GalleryEntry> getPresetGalleryEntries();

/** The lathe page's own widgets: turntable, time line, panels, marker list, frequency plot. */
std::vector<GalleryEntry> getLatheGalleryEntries();

/** The whole lathe editor: default, sync off, setup, each panel, the marker list and help. */
std::vector<GalleryEntry> getLatheEditorGalleryEntries();

/** The inspection page's statistics rows, waveform strip and illustrations. */
std::vector<GalleryEntry> getInspectionGalleryEntries();

/** Writes the inspection page's microscope as it draws on a display, in both modes at the
    three scales ("inspection-microscope-groove-100.png" and so on): the pages' snapshots
    cannot show OpenGL. Returns how many were written, -1 when a picture could not be made.
*/
int writeMicroscopeFrames (const juce::File& folder);

/** Writes a sample disc report and Chromium's picture of it ("inspection-report.png")
    into the folder; false when either could not be made.
*/
bool writeDiscReportPicture (const juce::File& folder);
