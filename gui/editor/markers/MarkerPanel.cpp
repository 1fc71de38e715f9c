/*
 * Shows the marker list as a pop-up and passes marker changes on to the list content, which holds
 * the data and the rows. Setters store the new value in the content first and rebuild the rows
 * afterwards, as the rows take their values when they are built. A process-wide mouse listener
 * decides when the panel closes and when a press on a row's number becomes a jump.
 */
#include "gui/editor/markers/MarkerPanel.h"

#include "gui/editor/panels/PanelFrame.h"
#include "gui/toolkit/colours/Palette.h"

#include <cmath>

MarkerPanel::MarkerPanel()
{
    indexTitle.setText ("Index", juce::dontSendNotification);
    positionTitle.setText ("Position", juce::dontSendNotification);

    for (auto* title : { &indexTitle, &positionTitle })
    {
        title->setColour (juce::Label::textColourId, juce::Colour (Palette::grey));
        addAndMakeVisible (title);
    }

    viewport.setScrollBarsShown (true, false);
    // With false the viewport does not own the content, which is a member of this panel and must
    // not be deleted by it.
    viewport.setViewedComponent (&content, false);
    addAndMakeVisible (viewport);

    juce::Desktop::getInstance().addGlobalMouseListener (&presses);
    setVisible (false);
}

MarkerPanel::~MarkerPanel()
{
    // The desktop keeps a plain pointer to the listener, so it has to be taken off before the
    // member goes.
    juce::Desktop::getInstance().removeGlobalMouseListener (&presses);
    viewport.setViewedComponent (nullptr, false);
}

void MarkerPanel::setMarkers (const MarkerSet& newMarkers)
{
    content.setMarkers (newMarkers);
    content.rebuildRows();
    viewport.setViewPosition (0, 0);
    // Keeps the position but works out the height again, which needs the new marker count and the
    // row height from the rebuild.
    setTopLeft (getX(), getY());
}

void MarkerPanel::setMarkerLength (double seconds)
{
    // Written as a negated comparison, so that NaN is turned away along with 0 and negative
    // lengths.
    if (seconds == content.getMarkerLength() || ! std::isfinite (seconds) || ! (seconds > 0.0))
        return;

    content.setMarkerLength (seconds);
    content.rebuildRows();
}

void MarkerPanel::setSideLength (double seconds)
{
    if (seconds == content.getSideLength() || ! std::isfinite (seconds))
        return;

    content.setSideLength (seconds);
    content.rebuildRows();
}

void MarkerPanel::highlightPosition (double seconds)
{
    const auto length = content.getMarkerLength();

    for (int i = 0; i < content.getNumRows(); ++i)
    {
        auto& row = content.getRow (i);
        const auto t = row.getTime();
        // Both ends count: with a length of 2 s and rows at 10 and 12, position 12 lights both.
        row.setHighlighted (seconds != -1.0 && t <= seconds && seconds <= t + length);
    }
}

void MarkerPanel::setTopLeft (int x, int y)
{
    const auto rowsHeight = content.getRowHeight() * (int) content.getMarkers().size();
    // At scale 1, three rows give 90 + 38 = 128, while twelve rows (360) are held to 255 + 38 =
    // 293 and scroll.
    setBounds (x, y, scaled (170.0f), juce::jmin (rowsHeight, scaled (255.0f)) + scaled (38.0f));
}

// The content takes the scale before setTopLeft, because the panel's height is computed from the
// content's row height.
void MarkerPanel::setScale (float newScale)
{
    ScalableComp::setScale (newScale);
    content.setScale (newScale);
    setTopLeft (getX(), getY());
    content.rebuildRows();
}

void MarkerPanel::resized()
{
    ScalableComp::resized();
    const auto r2 = scaled (2.0f), r24 = scaled (24.0f), r8 = scaled (8.0f);

    indexTitle.setBounds (scaled (10.0f), r2, scaled (55.0f), r24);
    positionTitle.setBounds (scaled (60.0f), r2, scaled (100.0f), r24);
    viewport.setScrollBarThickness (r8 > 0 ? r8 : getLookAndFeel().getDefaultScrollbarWidth());
    viewport.setBounds (r2, r24 + r2, getWidth() - 4 * r2, getHeight() - 6 * r2 - r24);
}

void MarkerPanel::paint (juce::Graphics& g)
{
    PanelFrame::paint (g, getWidth(), getHeight(), scale);
}

void MarkerPanel::pressedSomewhere (const juce::MouseEvent& e)
{
    // Only presses in the window this panel shows in are its business.
    const auto* source = e.eventComponent;

    if (! isShowing() || source == nullptr || source->getTopLevelComponent() != getTopLevelComponent())
        return;

    const auto where = e.getScreenPosition();
    const auto topLeft = getScreenPosition();

    // The add-marker button's place: the editor may show the panel again for a new marker.
    if (juce::Rectangle<int> (topLeft.x + scaled (130.0f), topLeft.y - scaled (24.0f), scaled (28.0f), scaled (24.0f)).contains (where))
    {
        // This spot lies inside the strip that is exempt below, so it has to be tested first or a
        // press on it would leave the panel open.
        setVisible (false);
        return;
    }

    // The strip above is where the opening button sits: it toggles the panel itself.
    if (! getScreenBounds().contains (where)
        && ! juce::Rectangle<int> (topLeft.x, topLeft.y - scaled (30.0f), scaled (158.0f), scaled (30.0f)).contains (where))
        setVisible (false);

    // The number is 0 for a press on anything but a row's number label.
    if (const auto number = content.findRowNumberOf (source); number > 0)
        content.sendJumpToMarker (number);
}
