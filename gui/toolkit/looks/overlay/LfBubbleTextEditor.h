#pragma once

#include "gui/toolkit/looks/overlay/LookAndFeelOverlay.h"

/** The text of the hover-help tip: black text framed in black on white, whatever colours
    its owner gives the label.
*/
class LfBubbleTextEditor : public LookAndFeelOverlay
{
public:
    static constexpr size_t numBubbleColours = 79;

    LfBubbleTextEditor();

    /** The colours set after the overlay's own, in the order applied. */
    static const ColourTable<numBubbleColours>& getBubbleColours() noexcept;

    /** The regular face at 15 x scale. */
    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LfBubbleTextEditor)
};
