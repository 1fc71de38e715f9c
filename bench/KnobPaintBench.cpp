/*
 * Times drawKnob called directly on a software image, moving the slider's value before each paint;
 * setting the value and clearing the image count in the time.
 */
#include "gui/toolkit/looks/LookAndFeelCustom.h"

#include <benchmark/benchmark.h>

// One knob of the product editor's size painted into an image, per UI scale.
static void knobPaint (benchmark::State& state)
{
    // The argument is the scale in percent: 125 gives 1.25 and a knob 100 pixels square.
    const auto scale = (float) state.range (0) / 100.0f;
    const auto size = (int) (80.0f * scale);

    LookAndFeelCustom look;
    look.scale = scale;

    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0);
    slider.setName ("Gain");

    juce::Image image (juce::Image::ARGB, size, size, true, juce::SoftwareImageType());
    double value = 0.0;

    for (auto _ : state)
    {
        // Sweeps the range in steps of 0.01, then restarts at 0.
        value = value >= 1.0 ? 0.0 : value + 0.01;
        slider.setValue (value, juce::dontSendNotification);
        // Without this, translucent edges would build up over earlier passes.
        image.clear (image.getBounds());
        juce::Graphics g (image);
        look.drawKnob (g, 0, 0, size, size, slider, LookAndFeelCustom::arcFromLeft);
    }

    // The slider doesn't own the look, so it lets go before either is destroyed.
    slider.setLookAndFeel (nullptr);
    state.counters["knobs/s"] = benchmark::Counter ((double) state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK (knobPaint)->Arg (100)->Arg (125)->Arg (150)->Unit (benchmark::kMicrosecond);
