/*
 * Keeps the marker set and the rows that display it. Edits from a row arrive through the private
 * listener methods, change the set and are announced to the listeners, while the rows themselves
 * stay as they are until rebuildRows runs. Side length, marker length and scale are kept here too,
 * so that rebuilt rows start with the current values.
 */
#include "gui/editor/markers/MarkerPanelListContent.h"

#include "gui/toolkit/meters/ListenerCalls.h"

#include <cmath>

namespace
{
constexpr float nominalRowHeight = 30.0f;
constexpr float nominalWidth = 230.0f;
constexpr float nominalVisibleHeight = 255.0f; // taller lists scroll
constexpr float nominalScrollBarRoom = 10.0f;
} // namespace

MarkerPanelListContent::MarkerPanelListContent() = default;

MarkerPanelListContent::~MarkerPanelListContent()
{
    // Detaches the rows while they still exist; the vector that owns them is destroyed after this
    // body.
    removeAllChildren();
}

void MarkerPanelListContent::setMarkers (const MarkerSet& newMarkers)
{
    // Times that are not finite are left out because NaN has no place in an ordering.
    markers.clear();

    for (const auto t : newMarkers)
        if (std::isfinite (t))
            markers.insert (t);
}

void MarkerPanelListContent::addMarker (double seconds)
{
    if (! std::isfinite (seconds) || (int) markers.size() >= TimeText::maxMarkers)
        return;

    // With a marker length of 2 s and markers at 10 and 12, adding 10 tries 12 and settles on 14.
    while (markers.count (seconds) > 0)
    {
        // At very large values such as 1e17, adding 2 yields the same double again, and the loop
        // would not end without the check below.
        const auto next = seconds + markerLength;

        if (! (next > seconds)) // too large a time for the step to move it
            return;

        seconds = next;
    }

    markers.insert (seconds);
    sendMarkersChanged();
}

void MarkerPanelListContent::setSideLength (double seconds)
{
    if (! std::isfinite (seconds))
        return;

    sideLength = seconds;

    for (auto& row : rows)
        row->setSideLength (seconds);
}

void MarkerPanelListContent::setMarkerLength (double seconds)
{
    // A length of 0 would let addMarker step on the same time for ever.
    if (! std::isfinite (seconds) || ! (seconds > 0.0))
        return;

    markerLength = seconds;

    for (auto& row : rows)
        row->setMarkerLength (seconds);
}

void MarkerPanelListContent::rebuildRows()
{
    // The rows leave the component tree before the vector deletes them.
    removeAllChildren();
    rows.clear();
    int number = 0;

    for (const auto t : markers)
    {
        auto row = std::make_unique<MarkerPanelRow>();
        row->setNumber (++number);
        row->setSideLength (sideLength);
        row->setMarkerLength (markerLength);
        row->setTime (t);
        // The check looks at the live set through this object, so it also sees edits made since
        // the rows were built.
        row->setTimeTakenCheck ([this] (double seconds)
                                { return markers.count (seconds) > 0; });
        row->addListener (this);
        row->setScale (scale);
        addAndMakeVisible (*row);
        rows.push_back (std::move (row));
    }

    // Set before the size, which depends on it; at scale 1.5 a row is 45 high.
    rowHeight = (int) (nominalRowHeight * scale + 0.5f);
    setSize ((int) (nominalWidth * scale + 0.5f), rowHeight * (int) rows.size());
    // Called directly because setSize triggers resized only when the size really changes, and new
    // rows need bounds even when their count is the same.
    layoutRows();
}

void MarkerPanelListContent::sendJumpToMarker (int markerNumber)
{
    ListenerCalls::callBackwards (*this, listeners, [markerNumber] (Listener& l)
                                  { l.jumpToMarker (markerNumber); });
}

// Compares addresses, so a null label matches no row and gives 0.
int MarkerPanelListContent::findRowNumberOf (const juce::Component* label) const noexcept
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (&rows[i]->getNumberLabel() == label)
            return (int) i + 1;

    return 0;
}

void MarkerPanelListContent::setScale (float newScale)
{
    // Updates the row height alone; the list's own size follows with the next rebuildRows.
    rowHeight = (int) (nominalRowHeight * newScale + 0.5f);
    ScalableComp::setScale (newScale);

    for (auto& row : rows)
        row->setScale (newScale);
}

void MarkerPanelListContent::resized()
{
    ScalableComp::resized();
    layoutRows();
}

void MarkerPanelListContent::layoutRows()
{
    const auto s = scale;
    // At scale 1, nine rows (270) exceed 255 and become 220 wide to leave room for the scroll bar,
    // while eight rows (240) use the full 230.
    const auto scrolls = (int) (nominalVisibleHeight * s + 0.5f) < getHeight();
    const auto width = getWidth() - (scrolls ? (int) (nominalScrollBarRoom * s + 0.5f) : 0);

    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, (int) i * rowHeight, width, rowHeight);
}

void MarkerPanelListContent::markerTimeChanged (double oldSeconds, double newSeconds)
{
    // The old time goes first, so a moved marker does not remain at both places.
    markers.erase (oldSeconds);

    if (std::isfinite (newSeconds))
        markers.insert (newSeconds);

    sendMarkersChanged();
}

void MarkerPanelListContent::markerDeleted (MarkerPanelRow& row)
{
    // The row's own time: what its field shows may be an unfinished or clamped entry.
    markers.erase (row.getTime());
    // The deleted marker's row still exists at this point and disappears with the next rebuild.
    sendMarkersChanged();
}

void MarkerPanelListContent::sendMarkersChanged()
{
    ListenerCalls::callBackwards (*this, listeners, [] (Listener& l)
                                  { l.markersChanged(); });
}
