#pragma once

#include "gui/toolkit/components/ScalableComp.h"

/** A clickable meter caption that steps through a list of modes with clicks, the mouse
    wheel or a popup menu of the mode names, and tells its listeners.

    Click mode 0 ignores clicks and the wheel; 1 steps forward and wraps (the wheel steps
    both ways); 2 steps back from the upper half and forward from the lower half, without
    wrapping. The number of modes is the mode count, or the number of names when the count
    is below 1; with neither, clicks and the wheel change nothing and tell no one.
*/
class MeterBackground : public ScalableComp,
                        public juce::ChangeBroadcaster
{
public:
    /** Hears mode changes. Not owned by the caption. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The mode was set by a click, the wheel or the menu (also to the same mode). */
        virtual void meterModeChanged (MeterBackground* background) = 0;

        /** A left click with the Alt key held; the mode stays. */
        virtual void meterAltClicked (MeterBackground* background) = 0;
    };

    enum ClickMode
    {
        ignoresClicks = 0,
        stepsAndWraps = 1,
        stepsUpOrDown = 2
    };

    MeterBackground();
    ~MeterBackground() override;

    void setModeNames (const juce::StringArray& names);
    void setModeCount (int count);
    void setClickMode (int mode);

    /** Sets the mode without telling anyone. */
    void setModeIndex (int index);

    /** The look of the mode menu; not owned, null for the default. */
    void setMenuLook (juce::LookAndFeel* look);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    int getModeIndex() const noexcept { return modeIndex; }
    bool isHovered() const noexcept { return hovered; }
    bool isPressed() const noexcept { return pressed; }

    /** The mode names as a menu, the current one ticked. */
    juce::PopupMenu createModeMenu() const;

    /** Shows the mode menu at a point on the screen; a choice sets the mode. */
    void showModeMenu (juce::Point<int> screenPosition);

    void paint (juce::Graphics&) override {}
    void resized() override {}
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    const juce::StringArray& getModeNames() const noexcept { return modeNames; }
    int getClickMode() const noexcept { return clickMode; }

protected:
    /** The number of modes stepped through; 0 when there are none. */
    int getNumModes() const noexcept;

    /** Sets the mode, limited to 0 .. number of names, and tells every listener. */
    void setModeAndNotify (int index);

    /** Tells every listener that the mode changed, the last added first. */
    void notifyModeChanged();

private:
    int modeIndex = 0;
    bool hovered = false;
    bool pressed = false;
    int clickMode = stepsAndWraps;
    int modeCount = 0;
    juce::Array<Listener*> listeners;
    juce::StringArray modeNames;
    juce::LookAndFeel* menuLook = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBackground)
};
