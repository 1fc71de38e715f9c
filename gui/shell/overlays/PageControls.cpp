/*
 * Holds the set-up, layout and drawing steps that several pages share, as free functions without
 * state. The caller keeps ownership of the controls and looks, which are attached by reference, so
 * a look must outlive its use by the control.
 */
#include "gui/shell/overlays/PageControls.h"

#include "framework/presets/PresetName.h"
#include "gui/toolkit/looks/LookDrawing.h"

using LookDrawing::scaledInt;

namespace PageControls
{
void setUp (AbstractOverlay& page, juce::Button& button, juce::LookAndFeel& look)
{
    button.addListener (&page);
    button.setLookAndFeel (&look);
    page.addAndMakeVisible (button);
}

void setUpNameField (AbstractOverlay& page, juce::TextEditor& field, juce::TextEditor::Listener& listener, juce::LookAndFeel& look)
{
    field.setInputRestrictions (PresetName::maxLength, PresetName::allowedCharacters);
    field.setWantsKeyboardFocus (true);
    field.addListener (&listener);
    field.setLookAndFeel (&look);
    page.addAndMakeVisible (field);
}

void setPageSize (juce::Component& page, float width, float height, float s)
{
    // JUCE calls the page's resized() from here when the size changes, so the page's scale must
    // already be up to date.
    page.setBounds (page.getX(), page.getY(), scaledInt (width, s), scaledInt (height, s));
}

void paintMessage (AbstractOverlay& page, juce::Graphics& g, const juce::String& message, int contentLeft, int firstBaseline, float s)
{
    page.drawShadowedText (g, message, contentLeft, firstBaseline, page.getWidth() - scaledInt (30.5f, s), juce::Colour (0xff000000));
}

void layOutWideButtons (juce::Button& ok, juce::Button& cancel, int pageWidth, int pageHeight, int margin, float s)
{
    // At scale 1 the top is 25 + 13 = 38 above the page's bottom and the height 26, which leaves
    // 12 below. Each product is truncated by itself; one product of 39.0 would move the button.
    ok.setBounds (pageWidth - margin - scaledInt (120.5f, s), pageHeight - scaledInt (25.5f, s) - scaledInt (13.5f, s), scaledInt (120.5f, s), scaledInt (26.5f, s));
    cancel.setBounds (ok.getX() - scaledInt (80.5f, s) - scaledInt (2.5f, s), ok.getY(), scaledInt (80.5f, s), scaledInt (26.5f, s));
}

void layOutCompactButtons (juce::Button& ok, juce::Button& cancel, int pageWidth, int pageHeight, int margin, float s)
{
    // At scale 1 the button starts 105 left of the margin's inner edge and is 110 wide, so it
    // reaches 5 pixels into the margin.
    ok.setBounds (pageWidth - scaledInt (105.5f, s) - margin, pageHeight - scaledInt (23.5f, s) - margin, scaledInt (110.5f, s), scaledInt (26.5f, s));
    cancel.setBounds (ok.getX() - scaledInt (80.5f, s) - scaledInt (2.5f, s), ok.getY(), scaledInt (80.5f, s), scaledInt (26.5f, s));
}
} // namespace PageControls
