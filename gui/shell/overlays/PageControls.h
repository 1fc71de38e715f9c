#pragma once

#include "gui/shell/overlays/AbstractOverlay.h"

/** What the preset, naming and share pages set up, lay out and draw alike. Sizes are given at
    scale 1.0; each scaled product is truncated.
*/
namespace PageControls
{
/** A visible child that the page listens to and that draws with the given look. */
void setUp (AbstractOverlay& page, juce::Button& button, juce::LookAndFeel& look);

/** A visible name field: at most 32 characters of the name rule's set (others are dropped when
    typed or pasted), wanting the keyboard focus.
*/
void setUpNameField (AbstractOverlay& page, juce::TextEditor& field, juce::TextEditor::Listener& listener, juce::LookAndFeel& look);

/** width x height at scale s, at the page's current position. */
void setPageSize (juce::Component& page, float width, float height, float s);

/** The page's message in black, its first baseline at firstBaseline. */
void paintMessage (AbstractOverlay& page, juce::Graphics&, const juce::String& message, int contentLeft, int firstBaseline, float s);

/** Ok (120.5 wide) and Cancel left of it, at the bottom right: the name pages and the default page. */
void layOutWideButtons (juce::Button& ok, juce::Button& cancel, int pageWidth, int pageHeight, int margin, float s);

/** Ok (110.5 wide) and Cancel left of it, at the bottom right: the revert and delete pages. */
void layOutCompactButtons (juce::Button& ok, juce::Button& cancel, int pageWidth, int pageHeight, int margin, float s);

} // namespace PageControls
