#include "gui/toolkit/looks/toolbar/LookAndFeelToolbarSymbol.h"

#include "gui/toolkit/fonts/IconFont.h"
#include "gui/toolkit/looks/LookDrawing.h"

namespace
{
/** The nominal icon height for a button text: the arrows, the up caret and the heart are
    small, U+F27E large, anything else in between.
*/
float iconHeight (const juce::String& text)
{
    for (const auto codePoint : { 0xf060, 0xf061, 0xf062, 0xf063, 0xf0d8, 0xf004 })
        if (text == juce::String::charToString ((juce::juce_wchar) codePoint))
            return 10.0f;

    if (text == juce::String::charToString ((juce::juce_wchar) 0xf27e))
        return 13.0f;

    return 12.4f;
}
} // namespace

void LookAndFeelToolbarSymbol::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    // A disabled toggle is drawn at half opacity as a whole.
    const auto fade = button.isEnabled() ? 1.0f : 0.5f;
    const auto base = LookDrawing::alphaTimes (button.findColour (juce::TextButton::buttonColourId), fade);

    drawToolbarButtonShape (g, 0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), down, button.isEnabled(), base);

    const auto font = juce::Font (getIconTypeface()).withHeight (iconHeight (button.getButtonText()) * scale);
    drawButtonTextInFont (g, button, font, juce::Colour (0x99000000), fade);
}
