#pragma once

#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

/** Text fields and their labels on overlay pages: a flat light-grey field without a
    visible outline, and labels framed in black.
*/
class LfTextEditor : public LookAndFeelOverlay
{
public:
    static constexpr size_t numTextEditorColours = 98;

    LfTextEditor();

    /** The colours set after the overlay's own, in the order applied. */
    static const ColourTable<numTextEditorColours>& getTextEditorColours() noexcept;

    /** The regular face at 15 x scale. */
    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfTextEditor)
};
