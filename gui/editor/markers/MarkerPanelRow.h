#pragma once

#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"

#include <functional>

/** One row of the marker list: the marker's number, its time in an editable field and a
    delete button. An entry is committed on Return or when the field loses focus; Escape puts
    the row's time back. Times are seconds from the side's start. Message thread only.
*/
class MarkerPanelRow : public ScalableComp,
                       private juce::Button::Listener,
                       private juce::TextEditor::Listener
{
public:
    /** Told, last added first, when the row's marker was moved or is to be deleted. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void markerTimeChanged (double oldSeconds, double newSeconds) = 0;
        virtual void markerDeleted (MarkerPanelRow& row) = 0;
    };

    MarkerPanelRow();
    ~MarkerPanelRow() override;

    void addListener (Listener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void removeListener (Listener* listener) { listeners.removeFirstMatchingValue (listener); }

    /** The marker's number, shown 1-based. */
    void setNumber (int number);

    /** Shows the time; a negative time hides the field and the delete button. */
    void setTime (double seconds);
    double getTime() const noexcept { return time; }

    /** Entered times stay within 0 .. side length - marker length. */
    void setSideLength (double seconds);

    /** Refused unless finite and above 0. */
    void setMarkerLength (double seconds);

    /** The field's text as a time: "s", "m:s" or "h:m:s" (only the last three fields count,
        minutes and hours capped at 60, dots in all but the last field ignored, commas read as
        dots); an empty field reads as the row's time. Limited to 0 .. side length - marker length.
    */
    double parseTimeEntry() const;

    /** Answers whether another marker stands at a time; without it, none does. */
    void setTimeTakenCheck (std::function<bool (double)> check) { timeTaken = std::move (check); }

    /** Takes the entered time: when it differs from the row's, the field shows it and the
        listeners are told before the row takes it. A time another marker holds would merge
        the two: it is refused, the row keeps its time and the field says "taken" until it is
        edited again.
    */
    void commitTimeEntry();
    bool isEntryRefused() const noexcept { return entryRefused; }

    /** The number in its highlight colour or the plain one. */
    void setHighlighted (bool highlighted);

    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void resized() override;

    juce::Label& getNumberLabel() noexcept { return numberLabel; }
    juce::TextEditor& getTimeField() noexcept { return timeField; }
    juce::TextButton& getDeleteButton() noexcept { return deleteButton; }

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void showTime();

    /** Has a caret only while it has the focus: every caret blinks on a timer of its own,
        and a long list of rows would keep the message thread busy with them. */
    struct TimeField : juce::TextEditor
    {
        TimeField();
        void focusGained (FocusChangeType) override;
        void focusLost (FocusChangeType) override;
        std::function<void()> onFocusGained;
    };

    LookAndFeelCustomSymbol look;
    juce::Label numberLabel;
    TimeField timeField;
    juce::TextButton deleteButton;
    double time = 0.0;
    double sideLength = 1200.0;
    double markerLength = 2.0;
    bool entryRefused = false;
    std::function<bool (double)> timeTaken;
    juce::Array<Listener*> listeners; // called from the last added to the first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkerPanelRow)
};
