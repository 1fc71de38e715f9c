#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A component that draws and lays itself out at its nominal size times a UI scale
    (1.0, 1.25 or 1.5) that it holds itself.

    The owner pushes a new factor down with setScale; a change ends in the virtual
    resized, so a subclass lays itself out again at once, without a change of bounds.
    Message thread only.
*/
class ScalableComp : public juce::Component
{
public:
    ScalableComp() = default;

    /** Stores the factor and relays out, also when it is unchanged if force is true. */
    virtual void setScale (float newScale, bool force);

    /** Stores the factor and relays out when it differs from the one held. */
    virtual void setScale (float newScale);

    void paint (juce::Graphics&) override {}
    void resized() override;

    float getScale() const noexcept { return scale; }

protected:
    bool needsLayout = false; // records that a relayout took place; nothing reads it
    float scale = 1.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScalableComp)
};
