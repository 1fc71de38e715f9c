#pragma once

#include "gui/shell/overlays/WindowOverlay.h"

/** Tells that every user slot holds a preset; Ok only closes the page. */
class CannotCreatePresetOverlay : public WindowOverlay
{
public:
    explicit CannotCreatePresetOverlay (const juce::String& title);
    ~CannotCreatePresetOverlay() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void setScale (float newScale) override;
    void buttonClicked (juce::Button*) override;

    juce::TextButton okButton { "Ok" };

private:
    static constexpr float pageWidth = 320.5f, pageHeight = 110.5f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CannotCreatePresetOverlay)
};
