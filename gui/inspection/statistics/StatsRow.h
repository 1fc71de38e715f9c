#pragma once

#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"
#include "gui/toolkit/looks/custom/LookAndFeelNakedButtonSymbol.h"

#include <array>

/** One row of the inspection page's statistics table: a caption, three value columns (the
    value at the play head, the smallest and the largest) and a unit.

    A column shows either free text or a number that the row formats itself from an SI value,
    so that a units switch reformats it. A numeric column may carry up to three times
    (seconds) where its value occurs; a marker button beside it then offers to jump there.
    Message thread only.
*/
class StatsRow : public ScalableComp,
                 public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** A marker button was clicked; the positions are that column's, in seconds. */
        virtual void statsRowPositionClicked (StatsRow& row, const juce::Array<double>& positions) = 0;

        /** The mouse was pressed on the row itself (its caption included). */
        virtual void statsRowClicked (StatsRow& row) = 0;
    };

    enum Column
    {
        head = 0,
        min,
        max,
        numColumns
    };

    /** The header row shows column titles: its texts are grey and never numeric. */
    StatsRow (const juce::String& caption, bool isHeader);
    ~StatsRow() override;

    /** Shows free text (numeric false) or an already formatted number; no notification. */
    void setText (Column, const juce::String& text, bool numeric);

    /** An SI value (metres, or metres per second for unit type 4) shown with one decimal in
        the display unit of its type (the codes of formatDistance).
    */
    void setValue (Column, float value, int unitType);

    /** Formats a numeric column again, for the current units; free text stays as it is. */
    void refreshText (Column);

    /** The marker button follows at the column's next text or value. */
    void setPositions (Column, const juce::Array<double>& positions);

    void setHeadText (const juce::String& text, bool numeric) { setText (head, text, numeric); }
    void setMinText (const juce::String& text, bool numeric) { setText (min, text, numeric); }
    void setMaxText (const juce::String& text, bool numeric) { setText (max, text, numeric); }
    void setHeadValue (float value, int unitType) { setValue (head, value, unitType); }
    void setMinValue (float value, int unitType) { setValue (min, value, unitType); }
    void setMaxValue (float value, int unitType) { setValue (max, value, unitType); }
    void refreshHeadText() { refreshText (head); }
    void refreshMinText() { refreshText (min); }
    void refreshMaxText() { refreshText (max); }
    void setHeadPositions (const juce::Array<double>& positions) { setPositions (head, positions); }
    void setMinPositions (const juce::Array<double>& positions) { setPositions (min, positions); }
    void setMaxPositions (const juce::Array<double>& positions) { setPositions (max, positions); }

    void setUnitText (const juce::String& text);
    void setCaption (const juce::String& text);

    /** Reformats the numeric columns (Head, Min, Max in that order). */
    void setImperial (bool shouldBeImperial);
    bool isImperial() const noexcept { return imperial; }

    /** Text colours of the caption and the three value labels; the unit stays grey. */
    void setValueColours (juce::Colour caption, juce::Colour headColour, juce::Colour minColour, juce::Colour maxColour);

    void addListener (Listener*);
    void removeListener (Listener*);

    bool isHeaderRow() const noexcept { return isHeader; }
    juce::String getText (Column column) const { return columns[(size_t) column].label.getText(); }
    bool isNumeric (Column column) const noexcept { return columns[(size_t) column].numeric; }
    const juce::Array<double>& getPositions (Column column) const noexcept { return columns[(size_t) column].positions; }

    juce::Label& getCaptionLabel() noexcept { return captionLabel; }
    juce::Label& getUnitLabel() noexcept { return unitLabel; }
    juce::Label& getValueLabel (Column column) noexcept { return columns[(size_t) column].label; }
    juce::TextButton& getMarkerButton (Column column) noexcept { return columns[(size_t) column].marker; }

    //==============================================================================
    void buttonClicked (juce::Button*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void resized() override;

    using ScalableComp::setScale;
    void setScale (float newScale) override;

private:
    struct ValueColumn
    {
        juce::Label label;
        juce::TextButton marker;
        bool numeric = false;
        float value = 0.0f;
        juce::Array<double> positions;
        int unitType = 0;
        int decimals = 1;
    };

    void updateMarker (ValueColumn&);

    // Looks first: they outlive the labels and buttons that use them.
    LookAndFeelList listLook;
    LookAndFeelNakedButtonSymbol markerLook;
    juce::Label captionLabel;
    std::array<ValueColumn, numColumns> columns;
    juce::Label unitLabel;
    const bool isHeader;
    bool imperial = false;
    juce::Array<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatsRow)
};
