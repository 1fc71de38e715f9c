#pragma once

#include "gui/editor/markers/MarkerPanelRow.h"
#include "processor/TimeText.h" // MarkerSet

#include <memory>
#include <vector>

/** The marker list inside the panel's viewport: the panel's copy of the side's markers and
    one row per marker in time order. Edits in the rows change the copy and tell the listeners
    (the editor); rows are rebuilt only when asked, so their numbers follow the editor's next
    setMarkers. Message thread only.
*/
class MarkerPanelListContent : public ScalableComp,
                               private MarkerPanelRow::Listener
{
public:
    /** Told, last added first. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The copy of the markers changed: read it with getMarkers. */
        virtual void markersChanged() = 0;

        /** The number of a row was pressed (1-based, in time order). */
        virtual void jumpToMarker (int markerNumber) = 0;
    };

    MarkerPanelListContent();
    ~MarkerPanelListContent() override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** Copies the markers (times that are not finite are left out); rows follow with rebuildRows. */
    void setMarkers (const MarkerSet& newMarkers);
    const MarkerSet& getMarkers() const noexcept { return markers; }

    /** Adds a marker; a time already taken moves on by the marker length until it is free.
        Refused once the side holds TimeText::maxMarkers. */
    void addMarker (double seconds);

    /** Stored here and in every row, without rebuilding. */
    void setSideLength (double seconds);
    double getSideLength() const noexcept { return sideLength; }

    /** Refused unless finite and above 0; stored here and in every row, without rebuilding. */
    void setMarkerLength (double seconds);
    double getMarkerLength() const noexcept { return markerLength; }

    /** Recreates one row per marker, numbered from 1, and sizes the list to hold them. */
    void rebuildRows();

    /** Tells the listeners that a row's number was pressed. */
    void sendJumpToMarker (int markerNumber);

    /** The 1-based number of the row whose number label this is, or 0 when it is none of them. */
    int findRowNumberOf (const juce::Component* label) const noexcept;

    int getRowHeight() const noexcept { return rowHeight; }
    int getNumRows() const noexcept { return (int) rows.size(); }
    MarkerPanelRow& getRow (int index) { return *rows[(size_t) index]; }

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void resized() override;

private:
    void markerTimeChanged (double oldSeconds, double newSeconds) override;
    void markerDeleted (MarkerPanelRow& row) override;
    void layoutRows();
    void sendMarkersChanged();

    MarkerSet markers;
    int rowHeight = 30;
    double markerLength = 2.0;
    double sideLength = 0.0;
    juce::Array<Listener*> listeners; // called from the last added to the first
    std::vector<std::unique_ptr<MarkerPanelRow>> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerPanelListContent)
};
