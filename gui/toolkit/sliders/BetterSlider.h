#pragma once

#include "gui/toolkit/sliders/ParamManagerComponent.h"
#include "gui/toolkit/sliders/RotaryRuler.h"

#include <functional>

/** The toolkit's knob and fader: a slider bound to one parameter, working in normalised
    units (0..1 over the parameter's visible range). The parameter gives the range, the
    step interval, the snap points, the default and every text.

    Stepped behaviour (landing on the parameter's snap points, the ends included) holds for
    a drag with Ctrl or the right button held and for the wheel with Ctrl held; invertButtons
    swaps that with continuous behaviour. Each wheel event is one complete gesture (drag
    start, one value change, drag end), so the editor records it as one undo step and hands
    it to the host as one gesture. Double click and Alt-click return to the range default.

    The owning editor writes scale, invertButtons and the drag mode; the look set on the
    slider paints the knob, over the text box. Message thread only.
*/
class BetterSlider : public juce::Slider, public ParamManagerComponent
{
public:
    /** Makes the text of a normalised value, starting from an empty text. */
    using TextFormatter = std::function<void (double normalised, juce::String& text)>;

    explicit BetterSlider (const juce::String& name = {});
    ~BetterSlider() override;

    void setParameter (Parameter* newParameter, int index) override;

    /** Binds the stored parameter again (range, interval, value, default), then refreshes
        the text box and repaints.
    */
    void refreshFromParameter();

    void setWheelStep (double normalisedStep) noexcept { wheelStep = normalisedStep; }
    double getWheelStep() const noexcept { return wheelStep; }

    RotaryRuler& getRuler() noexcept { return ruler; }

    /** Result of a menu whose item ids 1..n stand for the parameter's snap points; id 0 is a
        dismissed menu. Does nothing without a slider.
    */
    static void snapMenuItemChosen (int itemId, BetterSlider* slider);

    /** Whether a gesture with these modifiers lands on snap points: Ctrl or the right button
        for a drag, Ctrl alone for the wheel, swapped by invertButtons; never without snap points.
    */
    bool isStepping (juce::ModifierKeys mods, bool forWheel) const noexcept;

    /** Height of the text box taken off below the knob; 0 without a text box. */
    int getTextBoxHeightBelowKnob() const noexcept;

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override {}
    void paint (juce::Graphics&) override {}
    void paintOverChildren (juce::Graphics&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override {}
    void resized() override;
    double getValueFromText (const juce::String& text) override;
    juce::String getTextFromValue (double normalised) override;
    double snapValue (double attemptedValue, DragMode) override;

    /** deltaY of one wheel notch as JUCE reports it on X11. */
    static constexpr float wheelNotchDeltaY = 50.0f / 256.0f;

    //==============================================================================
    juce::uint8 dotStyle = 0; // 1 draws a filled dot over the knob
    juce::Colour dotColour { 0xff000000 };
    bool showPointer = false;
    float pointerPosition = 0.5f; // proportion 0..1 for the pointer
    float scale = 1.0f; // UI scale, written by the editor
    juce::Rectangle<float> dotBounds; // used when both its sizes are > 0
    TextFormatter textFormatter; // overrides every value text when set
    bool invertButtons = false; // swaps continuous and stepped behaviour
    bool snapMenuShowing = false;

protected:
    /** The filled dot over the knob, when dotStyle asks for it. */
    void paintDot (juce::Graphics&);

    /** Gives the ruler these bounds and the slider's scale, and lays it out. */
    void layOutRuler (juce::Rectangle<int> bounds);

    RotaryRuler ruler;

private:
    double wheelStep = 0.05; // normalised change per notch in continuous mode
    bool mouseIsDown = false;
    bool mouseIsOver = false;
    bool draggedSinceMouseDown = false;
    juce::ModifierKeys lastMods; // of the last press or drag

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetterSlider)
};

/** Sets the slider's value through its snapping rule (not dragging). */
void setSliderValueSnapped (BetterSlider& slider, double normalised, juce::NotificationType notification);
