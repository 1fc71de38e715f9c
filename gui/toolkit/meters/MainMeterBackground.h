#pragma once

#include "gui/toolkit/components/ScalableComp.h"
#include "gui/toolkit/looks/LookAndFeelCustom.h"

/** The panel that holds the product editor's meters: a bevelled dark box behind them,
    painted once per size and scale into an image. The owner adds the meters as children.
*/
class MainMeterBackground : public ScalableComp
{
public:
    /** The bevelled box itself, drawn by the custom look at the panel's scale. */
    class Background : public ScalableComp
    {
    public:
        Background() = default;

        using ScalableComp::setScale;
        void setScale (float newScale) override;

        void resized() override;
        void paint (juce::Graphics&) override;

    private:
        LookAndFeelCustom look;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Background)
    };

    MainMeterBackground();

    /** Passes the scale to the box, then lays the panel out when it changed. */
    using ScalableComp::setScale;
    void setScale (float newScale) override;

    void resized() override;

    Background& getBackground() noexcept { return background; }

private:
    Background background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainMeterBackground)
};
