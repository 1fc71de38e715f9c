/*
 * Builds three gallery pages for the parameter sliders, the small widgets and the metal knob. The
 * first two set up real components in their constructors and freeze them in chosen states, and the
 * sliders share a few parameters owned by their page. The third has no child components: its paint
 * sets one slider to a value and passes it to the knob drawing function, cell by cell. The
 * function at the end lists the pages by name for the gallery.
 */
#include "GalleryPage.h"

#include "framework/parameters/DiscreteParameter.h"
#include "framework/parameters/Parameter.h"
#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/MetalKnob.h"
#include "gui/toolkit/sliders/RotaryVUSlider.h"
#include "gui/toolkit/sliders/RotaryVUSlider2.h"
#include "gui/toolkit/widgets/BetterTextEditor.h"
#include "gui/toolkit/widgets/ComboSlider.h"
#include "gui/toolkit/widgets/LEDComponent.h"
#include "gui/toolkit/widgets/LoaderSpinner.h"
#include "gui/toolkit/widgets/MenuMarker.h"
#include "gui/toolkit/widgets/MouseToggleButton.h"

namespace
{
//==============================================================================
/** Parameter sliders as the editor sets them up, in the editor's square knob bounds with the
    text box below: knobs with 280- and 264-degree VU rings, pointer and dot, a vertical bar,
    and the rulers that a knob lays out, each fade mode once.
*/
class SlidersPage : public GalleryPage
{
public:
    explicit SlidersPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (560), scaled (300));

        // Applied before any knob is bound, so that the knobs meet the parameter in its final
        // form.
        frequency.applySpec ("20,50,100,200,500,1000,2000,5000");

        // The knobs are of different classes, so the list names their common base, without which
        // its type could not be deduced. The name and parameter set in this loop last only for the
        // first two knobs, as the other two get their own further down.
        for (auto* knob : std::initializer_list<BetterSlider*> { &ringKnob, &secondRangeKnob, &wideRingKnob, &pointerKnob })
        {
            knob->setSliderStyle (juce::Slider::RotaryVerticalDrag);
            knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (70), scaled (25));
            knob->setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::white);
            // Fully transparent, so that the page shows through behind the value.
            knob->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
            knob->scale = scale;
            knob->setName ("Freq");
            knob->setParameter (&frequency, 0);
        }

        ringKnob.setRingWidth (0.55f);
        ringKnob.setVUColour (juce::Colour (Palette::lightBlue));
        place (ringKnob, 10, 10, 98, 98);
        ringKnob.setVURange (0.1f, 0.62f);

        secondRangeKnob.setRingWidth (0.45f);
        secondRangeKnob.setVUColour (juce::Colour (0x80fe8fb5));
        // The second range runs from 0.3 to 0.8 and the VU range set below from 0.0 to 0.4, so the
        // two overlap between 0.3 and 0.4 and the page shows how they are layered.
        secondRangeKnob.showSecondRange = true;
        secondRangeKnob.secondLow = 0.3f;
        secondRangeKnob.secondHigh = 0.8f;
        secondRangeKnob.secondRangeColour = juce::Colour (Palette::orange);
        place (secondRangeKnob, 118, 10, 98, 98);
        secondRangeKnob.setVURange (0.0f, 0.4f);

        // The 264-degree ring, on the scale the rulers and the pointer use.
        wideRingKnob.setName ("Level");
        // Takes the place of the binding made in the loop. The vertical bar is bound to the same
        // parameter and index, so the two show one value.
        wideRingKnob.setParameter (&amount, 2);
        wideRingKnob.setRingWidth (0.55f);
        wideRingKnob.setVUColour (juce::Colour (Palette::orange));
        place (wideRingKnob, 226, 10, 98, 98);
        wideRingKnob.setVURange (0.0f, 0.7f);

        // The dot sits in the gap of the track, clear of the caption and the value.
        pointerKnob.showPointer = true;
        pointerKnob.pointerPosition = 0.8f;
        pointerKnob.dotStyle = 1;
        pointerKnob.dotColour = juce::Colour (Palette::orange);
        // Set directly and not through place, so the figures are scaled here. In a knob 98 wide
        // the dot spans 44 to 54, which centres it on 49.
        pointerKnob.dotBounds = { (float) scaled (44), (float) scaled (82), (float) scaled (10), (float) scaled (10) };
        pointerKnob.setName ("Steps");
        pointerKnob.setParameter (&steps, 1);
        place (pointerKnob, 334, 10, 98, 98);

        bar.setSliderStyle (juce::Slider::LinearBarVertical);
        bar.setTextBoxStyle (juce::Slider::TextBoxAbove, false, scaled (60), scaled (25));
        bar.scale = scale;
        bar.setParameter (&amount, 2);
        place (bar, 442, 45, 100, 27);

        // One mode for each ruler, matched by index, so this list and the array of rulers must
        // stay the same length.
        const int fadeModes[] = { RotaryRuler::fadeIn, RotaryRuler::fadeOut, RotaryRuler::uniform };

        for (size_t i = 0; i < rulers.size(); ++i)
        {
            auto& ruler = rulers[i];
            ruler.scale = scale;
            ruler.fadeMode = fadeModes[i];
            // Only the third ruler, the one with the uniform mode, shows the band.
            ruler.showBand = i == 2;
            ruler.setValuePosition (0.3f);
            place (ruler, 10 + 100 * (int) i, 130, 90, 90);
        }

        small.scale = scale;
        place (small, 310, 130, 50, 50);

        large.scale = scale;
        large.inset = -6.0f;
        place (large, 380, 130, 160, 150);
    }

private:
    // The sliders receive pointers to these parameters. Being declared first, the parameters are
    // destroyed last.
    Parameter frequency { "Freq", "Freq", "Hz", 20.0, 5000.0, 200.0, 0 };
    DiscreteParameter steps { "Steps", "Steps", "", 0, 4, 2 };
    Parameter amount { "Amount", "Amount", "%", 0.0, 100.0, 50.0, 1 };
    RotaryVUSlider2 ringKnob, secondRangeKnob;
    RotaryVUSlider wideRingKnob;
    BetterSlider pointerKnob, bar;
    std::array<RotaryRuler, 3> rulers;
    RotaryRuler small, large;
};

//==============================================================================
class SmallWidgetsPage : public GalleryPage
{
public:
    explicit SmallWidgetsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (560), scaled (220));

        combo.addItemList ({ "7 inch", "10 inch", "12 inch" }, 1);
        combo.setSelectedId (2, juce::dontSendNotification);
        place (combo, 10, 10, 140, 26);

        // Runs one past the number of colours: LED 0 is the first colour unlit, and LED i after it
        // is colour i - 1 at full brightness. The array is one larger than the number of colours
        // for this reason.
        for (int i = 0; i <= LEDComponent::numColours; ++i)
        {
            auto& led = leds[(size_t) i];
            led.scale = scale;
            led.setColourIndex (juce::jmax (0, i - 1));
            led.setBrightness (i == 0 ? 0.0f : 1.0f);
            place (led, 170 + 34 * i, 10, 30, 30);
        }

        // The toggle lives on the light settings page.
        toggleOn.setToggleState (true, juce::dontSendNotification);
        place (toggleOn, 10, 60, 260, 56);
        place (toggleOff, 290, 60, 260, 56);

        place (marker, 10, 150, 20, 20);

        // As the naming pages set it.
        textField.applyFontToAllText (FontRegistry::getRegularFont (14.0f * scale));
        // The text comes after the font because applyFontToAllText also sets the font for text
        // added later. The false keeps the editor from sending a change message.
        textField.setText ("My preset", false);
        place (textField, 50, 150, 230, 20);

        // A frame of the pulse, a fifth of a period in.
        for (int i = 0; i < 6; ++i)
            spinner.timerCallback();

        // Ends any timer run already started, which would go on adding steps to the six made by
        // hand above.
        spinner.stopTimer();
        place (spinner, 300, 150, 40, 40);
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);
        g.setColour (juce::Colour (0xffe4e4e4));
        // A light band across the full width behind the two toggles. It spans 50 to 126 and they
        // span 60 to 116, which leaves 10 above and below.
        g.fillRect (0, scaled (50), getWidth(), scaled (76));
    }

private:
    ComboSlider combo;
    std::array<LEDComponent, LEDComponent::numColours + 1> leds;
    MouseToggleButton toggleOn, toggleOff;
    MenuMarker marker;
    BetterTextEditor textField;
    LoaderSpinner spinner;
};

//==============================================================================
/** The metal knob in its four size classes at the two ends and the middle of the scale,
    and at the largest diameter a look would pass.
*/
class MetalKnobPage : public GalleryPage
{
public:
    explicit MetalKnobPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (10 + 3 * 110), scaled (10 + 5 * 110));
        // Matches the values 0, 0.5 and 1 that paint sets, which would otherwise fall on the
        // slider's default range.
        slider.setRange (0.0, 1.0);
    }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);

        const int sizes[] = { 60, 72, 84, 100 };
        const double values[] = { 0.0, 0.5, 1.0 };

        for (int row = 0; row < 5; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // One slider serves all fifteen cells. Its value is read while the knob is drawn,
                // so it has to be set just before each call.
                slider.setValue (values[column], juce::dontSendNotification);
                // Rows 3 and 4 both use the last size, 100, as the index stops at 3. They differ
                // only in the maximum passed below.
                const auto size = scaled ((float) sizes[juce::jmin (row, 3)]);
                // Only the last row passes a maximum, cut down to whole pixels: 50 at scale 1, 63
                // at 1.25 and 75 at 1.5.
                const auto maximum = row == 4 ? (int) (50.5f * scale) : 0;
                drawMetalKnob (g, scaled ((float) (10 + 110 * column)), scaled ((float) (10 + 110 * row)), size, size, maximum, slider, scale);
            }
        }
    }

private:
    // Not added to the page as a child, so it is never shown itself and only carries the value and
    // range for the drawing function.
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox };
};

} // namespace

std::vector<GalleryEntry> getWidgetGalleryEntries()
{
    return { makeGalleryEntry<SlidersPage> ("widgets-sliders"),
             makeGalleryEntry<SmallWidgetsPage> ("widgets-small"),
             makeGalleryEntry<MetalKnobPage> ("widgets-metal-knob") };
}
