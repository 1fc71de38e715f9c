/*
 * Lets the user edit one marker's time as text and reports the outcome to its listeners. An entry
 * is committed on Return or when the field loses focus: it is parsed, limited to the side, checked
 * against the times already taken, and then either refused in the field or announced. The flag
 * entryRefused ties these steps together, marking that the field shows a message instead of a
 * time. The row's own time changes only after the listeners were told, and only if the row
 * survived that.
 */
#include "gui/editor/markers/MarkerPanelRow.h"

#include "framework/parameters/NumberText.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/meters/ListenerCalls.h"
#include "processor/TimeText.h"

#include <cmath>

namespace
{
constexpr juce::juce_wchar binGlyph = 0xf1f8;
constexpr juce::uint32 numberColour = 0xff808080;
constexpr juce::uint32 fieldColour = 0xff343434;
constexpr int maxEntryLength = 11;
constexpr double maxMinutesOrHours = 60.0;

// Text that does not read as a number counts as 0, so a bad field does not spoil the others.
double readField (const juce::String& field)
{
    double value = 0.0;
    return detail::readNumber (field, value) ? value : 0.0;
}
} // namespace

MarkerPanelRow::TimeField::TimeField()
{
    setCaretVisible (false);
}

void MarkerPanelRow::TimeField::focusGained (FocusChangeType cause)
{
    // The caret is hidden outside editing; focusLost switches it off again.
    setCaretVisible (true);

    // Runs before the base class handles the focus, so that a refusal message has been replaced by
    // the time when the base class sees the text.
    if (onFocusGained != nullptr)
        onFocusGained();

    juce::TextEditor::focusGained (cause);
}

void MarkerPanelRow::TimeField::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}

MarkerPanelRow::MarkerPanelRow()
{
    numberLabel.setJustificationType (juce::Justification::centred);
    numberLabel.setColour (juce::Label::textColourId, juce::Colour (numberColour));

    timeField.setColour (juce::TextEditor::textColourId, juce::Colour (Palette::white));
    timeField.setColour (juce::TextEditor::backgroundColourId, juce::Colour (fieldColour));
    timeField.setColour (juce::TextEditor::outlineColourId, juce::Colour (Palette::transparent));
    timeField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (Palette::transparent));
    timeField.setBorder ({});
    // Eleven characters are enough for an entry such as "01:02:03.45".
    timeField.setInputRestrictions (maxEntryLength, "0123456789:.");
    timeField.applyFontToAllText (FontRegistry::getBoldFont (16.0f));
    timeField.addListener (this);
    // Coming back to a refused entry brings up the row's actual time, ready to edit.
    timeField.onFocusGained = [this]
    {
        if (entryRefused)
            showTime();
    };

    deleteButton.setButtonText (juce::String::charToString (binGlyph));
    deleteButton.setLookAndFeel (&look);
    deleteButton.addListener (this);

    addAndMakeVisible (numberLabel);
    addAndMakeVisible (timeField);
    addAndMakeVisible (deleteButton);
}

MarkerPanelRow::~MarkerPanelRow()
{
    timeField.removeListener (this);
    deleteButton.removeListener (this);
    // The button refers to the look object, a member of this row, so the link is cut before that
    // member is destroyed.
    deleteButton.setLookAndFeel (nullptr);
}

void MarkerPanelRow::setNumber (int number)
{
    numberLabel.setText (juce::String (number), juce::dontSendNotification);
}

void MarkerPanelRow::setTime (double seconds)
{
    if (! std::isfinite (seconds))
        return;

    // Stored before showTime, which builds its text from this value. A negative time leaves the
    // field empty and hides both it and the delete button.
    time = seconds;
    const auto shown = seconds >= 0.0;
    showTime();
    timeField.setVisible (shown);
    deleteButton.setVisible (shown);
}

void MarkerPanelRow::setSideLength (double seconds)
{
    if (std::isfinite (seconds))
        sideLength = seconds;
}

void MarkerPanelRow::setMarkerLength (double seconds)
{
    if (std::isfinite (seconds) && seconds > 0.0)
        markerLength = seconds;
}

// Reads the field as seconds, minutes:seconds or hours:minutes:seconds and limits the result so
// that the marker's gap ends within the side. "1:30.5" gives 90.5 and "1:02:03" gives 3723. With a
// side of 600 s and a marker length of 2 s the latest time is 598; a side shorter than the marker
// length leaves just 0.
double MarkerPanelRow::parseTimeEntry() const
{
    auto text = timeField.getText();

    // An emptied field stands for the current time, not for 0.
    if (text.isEmpty())
        text = TimeText::formatMinutesSecondsMillis (time);

    text = text.replaceCharacter (',', '.');

    // Split at every colon, empty fields included.
    juce::StringArray fields;
    auto start = 0;

    for (auto colon = text.indexOfChar (':'); colon >= 0; colon = text.indexOfChar (start, ':'))
    {
        fields.add (text.substring (start, colon));
        start = colon + 1;
    }

    fields.add (text.substring (start));

    // Only the last field may have a fraction. A point in an earlier one is dropped, not rounded,
    // so "1.5:30" is read as 15 minutes 30 seconds.
    for (int i = 0; i < fields.size() - 1; ++i)
        fields.set (i, fields[i].removeCharacters ("."));

    const auto n = fields.size();
    double seconds = 0.0;

    // The cap applies to the leading field of two or three: "75:00" becomes 60 minutes, 3600 s.
    // With more than three fields the last three count.
    if (n == 1)
        seconds = readField (fields[0]);
    else if (n == 2)
        seconds = juce::jmin (readField (fields[0]), maxMinutesOrHours) * 60.0 + readField (fields[1]);
    else
        seconds = juce::jmin (readField (fields[n - 3]), maxMinutesOrHours) * 3600.0 + readField (fields[n - 2]) * 60.0 + readField (fields[n - 1]);

    // Below 0 a marker would vanish from the list and the time line, beyond the side's end
    // its gap would not fit.
    return juce::jlimit (0.0, juce::jmax (0.0, sideLength - markerLength), seconds);
}

void MarkerPanelRow::showTime()
{
    entryRefused = false;
    timeField.setColour (juce::TextEditor::textColourId, juce::Colour (Palette::white));
    timeField.setText (time >= 0.0 ? TimeText::formatMinutesSecondsMillis (time) : juce::String(), false);
}

void MarkerPanelRow::commitTimeEntry()
{
    // The field shows why the last entry was refused: that is no entry.
    if (entryRefused)
        return;

    const auto entered = parseTimeEntry();

    // An unchanged time ends here, so leaving the field without an edit that alters the value is
    // not announced, nor is it refused as taken by the marker itself.
    if (entered == time)
        return;

    if (timeTaken != nullptr && timeTaken (entered))
    {
        entryRefused = true;
        timeField.setColour (juce::TextEditor::textColourId, juce::Colour (Palette::red));
        // The false suppresses the change callback, which would otherwise clear entryRefused
        // straight away.
        timeField.setText ("taken", false);
        // With the message selected, the next key typed replaces it.
        timeField.selectAll();
        return;
    }

    timeField.setText (TimeText::formatMinutesSecondsMillis (entered), false);

    // A listener may rebuild the list, and this row with it.
    const juce::Component::SafePointer<MarkerPanelRow> self (this);
    // Copied into a local, so that the listener calls do not read from a row that one of them may
    // have deleted.
    const auto previous = time;
    ListenerCalls::callBackwards (*this, listeners, [previous, entered] (Listener& l)
                                  { l.markerTimeChanged (previous, entered); });

    // The pointer turns null when the row is deleted during the calls. Until this line getTime
    // still gives the old time to the listeners.
    if (self != nullptr)
        time = entered;
}

void MarkerPanelRow::setHighlighted (bool highlighted)
{
    numberLabel.setColour (juce::Label::textColourId, juce::Colour (highlighted ? Palette::orange : numberColour));
}

void MarkerPanelRow::buttonClicked (juce::Button* button)
{
    if (button == &deleteButton)
        ListenerCalls::callBackwards (*this, listeners, [this] (Listener& l)
                                      { l.markerDeleted (*this); });
}

void MarkerPanelRow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    commitTimeEntry();
}

void MarkerPanelRow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    // Discards the typed text and also clears a refusal, since the time itself was not touched by
    // either.
    showTime();
}

void MarkerPanelRow::textEditorFocusLost (juce::TextEditor&)
{
    timeField.setCaretPosition (timeField.getCaretPosition()); // drops the selection
    commitTimeEntry();
}

void MarkerPanelRow::textEditorTextChanged (juce::TextEditor&)
{
    // Typing over the refusal is a new entry.
    if (entryRefused)
    {
        // Cleared so that the next commit parses the text; while the flag is set, commitTimeEntry
        // returns at once.
        entryRefused = false;
        timeField.applyColourToAllText (juce::Colour (Palette::white));
    }
}

void MarkerPanelRow::setScale (float newScale)
{
    look.scale = newScale;
    ScalableComp::setScale (newScale);
}

void MarkerPanelRow::resized()
{
    ScalableComp::resized();
    const auto s = scale;
    const auto r = [s] (float nominal)
    { return (int) (nominal * s + 0.5f); };
    const auto height = getHeight();

    // The font is applied again with each layout because its size is fixed when it is set and does
    // not follow the scale.
    timeField.applyFontToAllText (FontRegistry::getBoldFont (16.0f * s));
    numberLabel.setBounds (0, 0, r (50.0f), height);
    timeField.setBounds (r (55.0f), r (3.0f), r (64.0f), height);
    // The widths are nominal values times the scale, rounded to the nearest pixel: at scale 1.5
    // the button starts at 192 and is 39 wide.
    deleteButton.setBounds (r (128.0f), r (3.0f), r (26.0f), r (30.0f));
}
