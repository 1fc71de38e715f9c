#pragma once

#include "gui/editor/markers/MarkerPanelListContent.h"

/** The pop-up list of the active side's track markers, under the "Track Marks" button: a
    header, and the rows in a viewport that scrolls once they are taller than 255 x scale.

    While it shows, a press anywhere in its own window outside it hides it (except on the
    strip above it, where its opening button sits), a press on the add-marker button's place
    hides it too, and a press on a row's number asks the listeners to jump there. Presses in
    other windows, other plug-in instances' editors among them, are not its business.
    Message thread only.
*/
class MarkerPanel : public ScalableComp
{
public:
    MarkerPanel();
    ~MarkerPanel() override;

    /** Copies the markers, rebuilds the rows, scrolls to the top and sizes the panel. */
    void setMarkers (const MarkerSet& newMarkers);
    MarkerSet getMarkers() const { return content.getMarkers(); }

    /** When changed: stored in the list and every row, rows rebuilt. */
    void setMarkerLength (double seconds);
    void setSideLength (double seconds);

    /** Lights the number of each row whose gap holds the position; -1 lights none. */
    void highlightPosition (double seconds);

    /** Places the panel; its height follows the number of markers up to 255 x scale of rows. */
    void setTopLeft (int x, int y);

    void addMarker (double seconds) { content.addMarker (seconds); }

    MarkerPanelListContent& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** Hears every press of the process, apart from the panel's own mouse handling. */
    struct GlobalPresses : juce::MouseListener
    {
        explicit GlobalPresses (MarkerPanel& p)
            : panel (p)
        {
        }
        void mouseDown (const juce::MouseEvent& e) override { panel.pressedSomewhere (e); }
        MarkerPanel& panel;
    };

    void pressedSomewhere (const juce::MouseEvent&);
    int scaled (float nominal) const noexcept { return (int) (nominal * scale + 0.5f); }

    juce::Label indexTitle, positionTitle;
    MarkerPanelListContent content;
    juce::Viewport viewport;
    GlobalPresses presses { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerPanel)
};
