#pragma once

#include "LitButton.h"

/** The editor's microscope button on the lathe page, at scale 1 from the editor's top left. */
namespace MicroscopeButton
{
inline const juce::Rectangle<int> area { 803, 42, 152, 48 };
inline const juce::Rectangle<int> icon { 812, 51, 22, 24 };

/** Moves the pointer over the button and tells whether the screen shows it enabled. */
inline bool isEnabled (juce::Point<int> editorOrigin = {})
{
    return LitButton::lightsUnderPointer (area + editorOrigin, icon + editorOrigin, LitButton::underPointer);
}
} // namespace MicroscopeButton
