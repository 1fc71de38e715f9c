/*
 * Builds seven gallery pages for the toolkit's custom looks, meters, meter views, mode menu and
 * plot. Each constructor styles, scales, places and feeds its widgets with fixed values, so a
 * picture shows chosen states and not live data. Pages that hand out looks own them as members,
 * and must take them off the widgets, or close the menu that uses them, before those members go.
 * Some pages also paint by hand, below or above their children, to show what a widget does not
 * draw itself. getMeterGalleryEntries hands the pages out by name.
 */
#include "GalleryPage.h"
#include "WindowPictures.h"

#include "common/MouseEvents.h"

#include "gui/toolkit/colours/Palette.h"
#include "gui/toolkit/fonts/FontRegistry.h"
#include "gui/toolkit/looks/LookAndFeelContextMenu.h"
#include "gui/toolkit/looks/custom/LookAndFeelCustomSymbol.h"
#include "gui/toolkit/looks/custom/LookAndFeelDiscIconButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelGRSlider.h"
#include "gui/toolkit/looks/custom/LookAndFeelHugeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelIconButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelInvertedSlider.h"
#include "gui/toolkit/looks/custom/LookAndFeelLargeLabel.h"
#include "gui/toolkit/looks/custom/LookAndFeelList.h"
#include "gui/toolkit/looks/custom/LookAndFeelMicroscopeIconButton.h"
#include "gui/toolkit/looks/custom/LookAndFeelNakedButtonSymbol.h"
#include "gui/toolkit/looks/custom/LookAndFeelSmallLabel.h"
#include "gui/toolkit/meters/LevelMeterComponent.h"
#include "gui/toolkit/meters/LevelMeterScale.h"
#include "gui/toolkit/meters/LinearMeter.h"
#include "gui/toolkit/meters/MainMeterBackground.h"
#include "gui/toolkit/meters/MeterBackground.h"
#include "gui/toolkit/meters/TempBoxMeter.h"
#include "gui/toolkit/meters/views/CaptionClickBackground.h"
#include "gui/toolkit/meters/views/CaptionLabel.h"
#include "gui/toolkit/meters/views/CaptionPanel.h"
#include "gui/toolkit/meters/views/ColourSwatch.h"
#include "gui/toolkit/meters/views/DecibelScale.h"
#include "gui/toolkit/meters/views/GRMeter.h"
#include "gui/toolkit/meters/views/LevelDistributionMeter.h"
#include "gui/toolkit/meters/views/LevelReadout.h"
#include "gui/toolkit/meters/views/LoudnessMeter.h"
#include "gui/toolkit/meters/views/LoudnessScale.h"
#include "gui/toolkit/meters/views/NeedleMeter.h"
#include "gui/toolkit/meters/views/PeakReadout.h"
#include "gui/toolkit/meters/views/StepperCaption.h"
#include "gui/toolkit/plot/Plot.h"
#include "gui/toolkit/plot/PlotLayer.h"

#include <array>
#include <cmath>

namespace
{
// The cast picks JUCE's own character type, and charToString makes a string of that one character,
// ready to be used as button or label text.
juce::String glyph (int codePoint)
{
    return juce::String::charToString ((juce::juce_wchar) codePoint);
}

/** Gives a look the page's scale and a component the look; returns the component. */
template <typename Widget>
Widget& styled (Widget& widget, juce::ScalableLookAndFeel& look, float scale)
{
    // The scale lives in the look, not in the widget. Widgets sharing a look therefore share its
    // scale, and repeated calls on one page write the same value again. Returning the widget lets
    // a caller chain the next setter.
    look.scale = scale;
    widget.setLookAndFeel (&look);
    return widget;
}

/** Takes the looks off every child before the looks go. */
void releaseLooks (juce::Component& page)
{
    // Reaches direct children only. A widget put inside another component would keep its look, so
    // styled widgets have to sit on the page itself.
    for (auto* child : page.getChildren())
        child->setLookAndFeel (nullptr);
}

//==============================================================================
/** The leaves of the custom look: symbol buttons and switches, icon buttons (the plain one
    too), the list controls, the three label sizes and the inverted and gain-reduction knobs.
*/
class CustomLeavesPage : public GalleryPage
{
public:
    explicit CustomLeavesPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (560), scaled (460));

        // One entry per symbol button. The fourth is normal again because it differs by its toggle
        // state, which is turned on after the loop.
        const juce::Button::ButtonState states[] = { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown, juce::Button::buttonNormal };

        for (size_t i = 0; i < symbolButtons.size(); ++i)
        {
            auto& button = styled (symbolButtons[i], symbolLook, scale);
            button.setButtonText (glyph (0xf04b));
            place (button, 10 + 50 * (int) i, 10, 44, 40);
            // Comes last in the loop, since JUCE works out a button's state afresh when its
            // visibility changes and would overwrite a state forced earlier.
            button.setState (states[i]);
        }

        symbolButtons[3].setToggleState (true, juce::dontSendNotification);

        for (size_t i = 0; i < switches.size(); ++i)
        {
            auto& toggle = styled (switches[i], symbolLook, scale);
            toggle.setButtonText (glyph (0xf011));
            place (toggle, 220 + 70 * (int) i, 14, 60, 28);
        }

        // The three switches end up off, on, and on but disabled, so the disabled drawing is seen
        // with the toggle on.
        switches[1].setToggleState (true, juce::dontSendNotification);
        switches[2].setToggleState (true, juce::dontSendNotification);
        switches[2].setEnabled (false);

        styled (microscopeButton, microscopeLook, scale).setButtonText ("Microscope");
        styled (discButton, discLook, scale).setButtonText ("Disc");
        styled (plainIconButton, iconLook, scale).setButtonText ("No icon");
        place (microscopeButton, 10, 64, 170, 40);
        place (discButton, 190, 64, 130, 40);
        place (plainIconButton, 330, 64, 130, 40);
        discButton.setToggleState (true, juce::dontSendNotification);

        const char* toggleNames[] = { "Off", "On", "Radio", "Disabled" };

        for (size_t i = 0; i < listToggles.size(); ++i)
        {
            auto& toggle = styled (listToggles[i], listLook, scale);
            toggle.setButtonText (toggleNames[i]);
            place (toggle, 10 + 110 * (int) i, 120, 104, 30);
        }

        listToggles[1].setToggleState (true, juce::dontSendNotification);
        // Turning on a radio button turns off its siblings with the same group id. This one is
        // alone in group 1, so the other toggles keep their state.
        listToggles[2].setRadioGroupId (1);
        listToggles[2].setToggleState (true, juce::dontSendNotification);
        listToggles[3].setToggleState (true, juce::dontSendNotification);
        listToggles[3].setEnabled (false);

        // The 1 is the id of the first item, so "Lines" is 1 and "Distance" is 2, the one selected
        // next. JUCE keeps id 0 for no selection.
        styled (listCombo, listLook, scale).addItemList ({ "Lines", "Distance" }, 1);
        listCombo.setSelectedId (2, juce::dontSendNotification);
        place (listCombo, 450, 122, 100, 26);

        styled (smallLabel, smallLook, scale).setText ("Small label", juce::dontSendNotification);
        styled (listLabel, listLook, scale).setText ("List label", juce::dontSendNotification);
        styled (largeLabel, largeLook, scale).setText ("Large label", juce::dontSendNotification);
        styled (disabledLabel, smallLook, scale).setText ("Disabled", juce::dontSendNotification);
        disabledLabel.setEnabled (false);
        styled (symbolLabel, symbolLook, scale).setText (glyph (0xf041) + glyph (0xf0c9), juce::dontSendNotification);
        place (smallLabel, 10, 166, 120, 26);
        place (listLabel, 140, 166, 120, 26);
        place (largeLabel, 270, 166, 120, 26);
        place (disabledLabel, 400, 166, 120, 26);
        place (symbolLabel, 10, 200, 100, 30);

        styled (hugeLabel, hugeLook, scale).setText ("45", juce::dontSendNotification);
        hugeLabel.setJustificationType (juce::Justification::centred);
        place (hugeLabel, 120, 196, 200, 80);

        const double values[] = { 0.0, 0.25, 0.5, 0.75, 1.0 };

        for (size_t i = 0; i < knobs.size(); ++i)
        {
            // The two looks have different types, so one branch is cast to their common base to
            // give the conditional expression a single type. Knobs 0 to 4 get the inverted look, 5
            // to 9 the gain-reduction one.
            auto& knob = styled (knobs[i], i < 5 ? (juce::ScalableLookAndFeel&) invertedLook : grLook, scale);
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
            knob.setRange (0.0, 1.0);
            // Both rows run through the same five values. Knob 7, for example, has 7 % 5 = 2, so
            // it gets 0.5 and stands at x = 190 in the lower row.
            knob.setValue (values[i % 5], juce::dontSendNotification);
            knob.setName (i < 5 ? "Inv" : "GR");
            place (knob, 10 + 90 * (int) (i % 5), i < 5 ? 280 : 370, 80, 80);
        }
    }

    // The looks are members and JUCE does not own them, so the children drop them here, while both
    // still exist.
    ~CustomLeavesPage() override { releaseLooks (*this); }

    void paint (juce::Graphics& g) override
    {
        GalleryPage::paint (g);

        // The two icon outlines large, to judge their shapes.
        g.setColour (juce::Colour (Palette::lightBlue));
        // Drawn straight through the looks, with no component involved. The spot is free: the huge
        // label ends at x = 320, and the icons end at y = 264, above the knobs at 280.
        microscopeLook.drawIcon (g, { scaled (340), scaled (200), scaled (64), scaled (64) });
        discLook.drawIcon (g, { scaled (420), scaled (200), scaled (64), scaled (64) });
    }

private:
    // The looks are declared ahead of the widgets that use them. Members are destroyed in reverse
    // order, so the looks go last.
    LookAndFeelCustomSymbol symbolLook;
    LookAndFeelMicroscopeIconButton microscopeLook;
    LookAndFeelDiscIconButton discLook;
    LookAndFeelIconButton iconLook; // the plain one: no icon of its own
    LookAndFeelList listLook;
    LookAndFeelSmallLabel smallLook;
    LookAndFeelLargeLabel largeLook;
    LookAndFeelHugeLabel hugeLook;
    LookAndFeelInvertedSlider invertedLook;
    LookAndFeelGRSlider grLook;

    std::array<juce::TextButton, 4> symbolButtons;
    std::array<juce::ToggleButton, 3> switches;
    juce::TextButton microscopeButton, discButton, plainIconButton;
    std::array<juce::ToggleButton, 4> listToggles;
    juce::ComboBox listCombo;
    juce::Label smallLabel, listLabel, largeLabel, disabledLabel, symbolLabel, hugeLabel;
    std::array<juce::Slider, 10> knobs;
};

//==============================================================================
/** The frameless looks on a dark panel: text and symbol buttons, labels, combo boxes and a
    value box.
*/
class NakedLooksPage : public GalleryPage
{
public:
    explicit NakedLooksPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (440), scaled (136));

        styled (textButton, nakedLook, scale).setButtonText ("Reset meters");
        place (textButton, 10, 10, 120, 30);

        for (size_t i = 0; i < symbolButtons.size(); ++i)
        {
            auto& button = styled (symbolButtons[i], symbolLook, scale);
            button.setButtonText (glyph (0xf041));
            // Both colours are set on the button, not on the look, so they apply to this button
            // alone. The "on" colour belongs to the toggled state, which this page leaves off.
            button.setColour (juce::TextButton::textColourOnId, juce::Colour (Palette::orange));
            button.setColour (juce::TextButton::textColourOffId, juce::Colour (Palette::grey));
            place (button, 150 + 40 * (int) i, 10, 30, 30);
        }

        // Forced after place, for the middle one of the three buttons; its neighbours stay normal
        // for comparison.
        symbolButtons[1].setState (juce::Button::buttonOver);

        styled (label, nakedLook, scale).setText ("Groove width", juce::dontSendNotification);
        styled (disabledLabel, nakedLook, scale).setText ("Disabled", juce::dontSendNotification);
        disabledLabel.setEnabled (false);
        place (label, 10, 56, 140, 26);
        place (disabledLabel, 160, 56, 140, 26);

        // Both boxes get the same items and selection, so the enabled state set below is what sets
        // them apart.
        for (auto* box : { &combo, &disabledCombo })
        {
            styled (*box, nakedLook, scale).addItemList ({ "33 1/3", "45", "78" }, 1);
            box->setSelectedId (1, juce::dontSendNotification);
        }

        disabledCombo.setEnabled (false);
        place (combo, 10, 96, 120, 26);
        place (disabledCombo, 150, 96, 120, 26);

        styled (bar, nakedLook, scale).setSliderStyle (juce::Slider::LinearBar);
        // Must come before the value: a JUCE slider starts with a range of 0 to 10 and limits its
        // value to the range, so 42 would end up as 10.
        bar.setRange (0.0, 100.0, 0.1);
        bar.setValue (42.0);
        place (bar, 290, 96, 120, 26);
    }

    // As on the page above, the widgets drop the looks before the look members are destroyed.
    ~NakedLooksPage() override { releaseLooks (*this); }

    // Replaces the base class's painting instead of adding to it, so the dark fill is the whole
    // background.
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (Palette::darkGrey)); }

private:
    LookAndFeelNakedButton nakedLook;
    LookAndFeelNakedButtonSymbol symbolLook;
    juce::TextButton textButton;
    std::array<juce::TextButton, 3> symbolButtons;
    juce::Label label, disabledLabel;
    juce::ComboBox combo, disabledCombo;
    juce::Slider bar;
};

//==============================================================================
/** Box, temperature and linear meters fed as the editor feeds them. */
class NumericMetersPage : public GalleryPage
{
public:
    explicit NumericMetersPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (640), scaled (300));

        thd.setLabels ("THD", "%");
        thd.setValueColour (juce::Colour (Palette::lightBlue));
        thd.setDecimals (2);
        thd.pushValue (0.37f, true);

        currents.setLabels ("Current", "A");
        currents.setValueColour (juce::Colour (Palette::white));
        currents.setWarningThreshold (8.0f);
        // One value on each side of the threshold of 8: 4 stays below it and 9 is above.
        currents.pushValuePair (4.0f, 9.0f, true);

        silent.setLabels ("", "dB");
        silent.setValueColour (juce::Colour (Palette::white));
        // The value pushed next equals this special value, so the meter shows the dots in place of
        // a number.
        silent.setSpecialValue (-60.0f, "...");
        silent.pushValue (-60.0f, true);

        // Labels, colour and size are the same for both meters, so what differs between them comes
        // from the readings of 45 and 130.
        for (const auto& [meter, value] : { std::pair { &warm, 45.0f }, { &hot, 130.0f } })
        {
            meter->setLabels ("Temp", "C");
            meter->setValueColour (juce::Colour (Palette::blue));
            meter->pushValue (value, true);
        }

        // The list type is spelled out because the pointers have two different types, which a
        // plain braced list could not deduce. They meet as BoxMeter pointers.
        for (auto* meter : std::initializer_list<BoxMeter*> { &thd, &currents, &silent, &warm, &hot })
            meter->setScale (scale);

        place (thd, 10, 10, 100, 60);
        place (currents, 120, 10, 120, 60);
        place (silent, 250, 10, 100, 40);
        place (warm, 360, 10, 120, 80);
        place (hot, 490, 10, 120, 80);

        width.setLabels ("Width", "um");
        width.setBarColour (juce::Colour (Palette::lightBlue));
        width.setBarThickness (8);
        // The strings label the numbers at the same index in the list before them, so those two
        // lists must keep the same length and order. The final 0 and 100 are the ends of the
        // range.
        width.setTicks ({ 10, 30, 50, 70, 90 }, { 0, 20, 40, 60, 80, 100 }, { 0, 20, 40, 60, 80, 100 }, { "0", "20", "40", "60", "80", "100" }, 0, 100);

        // The readings climb to 61 and end on 48, so the highest one is not the latest.
        for (const auto v : { 42.0f, 55.0f, 61.0f, 48.0f })
            width.pushValue (v, true);

        stereo.setColourMap (&correlation);
        stereo.hideLabels();
        stereo.setBarThickness (8);
        stereo.setShowBar (false);
        // Takes no range ends of its own, unlike setTicks on the other two meters.
        stereo.setTicksAutoRange ({ -0.75f, -0.5f, -0.25f, 0.25f, 0.5f, 0.75f }, { -1.0f, 0.0f, 1.0f }, { -1.0f, 0.0f, 1.0f }, { "-1", "0", "+1" });
        stereo.setValue (0.6f);

        pair.setLabels ("L / R", "cm/s");
        pair.setBarColour (juce::Colour (Palette::orange));
        pair.setBarThickness (8);
        pair.setDualMode (true);
        // The range is given from 30 down to 0, so this scale runs the opposite way to the width
        // meter's.
        pair.setTicks ({}, { 30, 20, 10, 0 }, { 30, 20, 10, 0 }, { "30", "20", "10", "0" }, 30, 0);

        // The first side is highest in the second pair (18) and the second side in the first pair
        // (20), while the last pair is 15 and 14. The two sides thus peak at different times.
        for (const auto& [a, b] : { std::pair { 12.0f, 20.0f }, { 18.0f, 8.0f }, { 15.0f, 14.0f } })
            pair.pushValuePair (a, b, true);

        for (auto* meter : { &width, &stereo, &pair })
            meter->setScale (scale);

        place (width, 10, 100, 300, 80);
        place (stereo, 330, 100, 300, 60);
        place (pair, 10, 200, 300, 80);
    }

private:
    // Static, because the meter is given its address: the ramp then outlives every meter that
    // points to it. The 0.6 set on the stereo meter lies above the ramp's upper number, 0.5.
    static constexpr ColourRamp correlation { -0.5f, 0.0f, 0.0f, 0.5f, Palette::pink, Palette::orange, Palette::lightBlue };

    BoxMeter thd, currents, silent;
    TempBoxMeter warm, hot;
    LinearMeter width, stereo, pair;
};

//==============================================================================
/** The meter panel: its bevel box, the output level meter with held peaks and its scale. */
class LevelMetersPage : public GalleryPage
{
public:
    explicit LevelMetersPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (200), scaled (300));

        panel.setScale (scale);
        place (panel, 10, 10, 180, 280);

        meter.setScale (scale);
        meter.useOutputMeterStyle();
        meter.vuThreshold = 0.0; // so the over colour shows

        // VU left and right, their held levels, peak left and right, their held levels.
        const float levels[] = { -8.0f, 3.0f, -4.0f, 6.0f, -2.0f, 9.0f, 1.0f, 12.0f };

        // The index is the meter's channel number, so the order of the array is part of the
        // meaning and must not change.
        for (int i = 0; i < 8; ++i)
            meter.setLevel (i, levels[i]);

        scaleView.setScale (scale);
        scaleView.setRange (-30.0f, 18.0f);
        scaleView.setLabelInterval (3);

        const auto margin = (float) scaled (10);
        meter.setLayoutValues (0.0f, margin, 0.0f, margin);
        // The meter and scale become children of the panel, so the bounds below count from the
        // panel's corner: x = 20 there is x = 30 on the page. The scale ends at 60 and the meter
        // starts at 64.
        panel.addAndMakeVisible (meter);
        panel.addAndMakeVisible (scaleView);
        scaleView.setBounds (scaled (20), scaled (10), scaled (40), scaled (260));
        meter.setBounds (scaled (64), scaled (10), scaled (70), scaled (260));
    }

private:
    // Parent of the other two, so it is declared first and destroyed after its children.
    MainMeterBackground panel;
    LevelMeterComponent meter;
    LevelMeterScale scaleView;
};

//==============================================================================
/** Three layers as the editor's frequency plot draws them: a grey excursion line, a white
    band of the groove width and a light-blue velocity line, faded at both ends.
*/
class PlotPage : public GalleryPage
{
public:
    explicit PlotPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (620), scaled (240));

        for (size_t i = 0; i < x.size(); ++i)
        {
            // Spaced by equal ratios: 15 Hz at i = 0, and 15 * 2000 = 30000 Hz at i = 99. These
            // are the ends given to setAxisRanges below.
            x[i] = 15.0 * std::pow (2000.0, (double) i / 99.0);
            // Distance from 1 kHz in octaves: 0 at 1 kHz, 1 at 2 kHz, about -6 at 15 Hz. It drives
            // the gentle waves of the band's two edges.
            const auto octave = std::log2 (x[i] / 1000.0);
            excursion[i] = 2.0e-4 / (1.0 + std::pow (x[i] / 60.0, 1.2));
            // The upper edge stays between 5.6e-5 and 1.04e-4 and the lower one between 2.4e-5 and
            // 3.6e-5, so the edges never cross and the band keeps a positive width.
            widthHigh[i] = 8.0e-5 * (1.0 + 0.3 * std::sin (octave));
            widthLow[i] = 3.0e-5 * (1.0 + 0.2 * std::cos (octave));
            velocity[i] = 4.0e-6 * std::pow (x[i] / 15.0, 0.55) / (1.0 + std::pow (x[i] / 12000.0, 4.0));
        }

        const juce::uint32 colours[] = { Palette::grey, Palette::white, Palette::lightBlue };

        for (size_t i = 0; i < layers.size(); ++i)
        {
            auto& layer = layers[i];
            const auto colour = juce::Colour (colours[i]);
            layer.setAxisRanges (0.0f, 1.0f, 15.0f, 30000.0f);
            // Only the middle layer, the band, is filled. Alpha 0x40 is 64 of 255, about a
            // quarter, so what lies behind the band still shows through.
            layer.setFill (i == 1, colour.withAlpha ((juce::uint8) 0x40));
            plot.addLayer (&layer);
        }

        place (plot, 10, 10, 600, 220);

        for (size_t i = 0; i < layers.size(); ++i)
        {
            // The layers are given no scale, so pixel sizes are multiplied here. The fade width is
            // cut to a whole number: 50.5 becomes 50 at scale 1 and 101 at scale 2.
            layers[i].setStroke (1.5f * scale, juce::Colour (colours[i]));
            layers[i].setFadeWidths ((int) (50.5f * scale), (int) (50.5f * scale));
        }

        layers[0].setCurve (x.data(), excursion.data(), 0, false);
        // The band needs two curves over the same x values, the lower edge passed with 1 and the
        // upper with 0. The two line layers pass a single curve with 0.
        layers[1].setCurve (x.data(), widthLow.data(), 1, true);
        layers[1].setCurve (x.data(), widthHigh.data(), 0, false);
        layers[2].setCurve (x.data(), velocity.data(), 0, false);
    }

    void paint (juce::Graphics& g) override
    {
        // The order matters: the base paints the page, then the dark box goes on top. JUCE paints
        // children after their parent, so the plot's curves land on the box.
        GalleryPage::paint (g);
        g.setColour (juce::Colour (0xff222222));
        g.fillRect (plot.getBounds());
    }

private:
    std::array<double, PlotLayer::numPoints> x {}, excursion {}, widthLow {}, widthHigh {}, velocity {};
    Plot plot;
    std::array<PlotLayer, 3> layers;
};
//==============================================================================
/** A peak readout a while after it was made, so that its over colour may show. */
struct SettledPeakReadout : PeakReadout
{
    // Replaces the clock with a time fixed at 1000 ms after the reset. The elapsed time is then
    // the same however fast the page is drawn, and the picture does not depend on the machine.
    juce::uint32 getMilliseconds() const override { return resetTime + 1000; }
};

/** The toolkit's further meter views as an owner would feed them: a needle meter on a caption
    panel, the two readouts, a stepper caption with the pointer over its lower half, a caption
    label and a swatch each way, the second decibel scale beside a dual gain-reduction meter,
    a level distribution, and a loudness meter with its scale.
*/
class MeterViewsPage : public GalleryPage
{
public:
    explicit MeterViewsPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (600), scaled (430));

        panel.setCaption ("GAIN REDUCTION");
        place (panel, 10, 10, 200, 150);
        needle.dual = true;
        needle.secondNeedleColour = juce::Colour (Palette::orange);
        // Raises the holds to 9 and 13, then lowers the live levels to 4.5 and 7, so needles and
        // held peaks stand apart.
        feed (needle, { 9.0f, 13.0f }, { 4.5f, 7.0f });
        needle.setScale (scale);
        panel.addAndMakeVisible (needle);
        // Counted from the caption panel's corner, not the page's, since the needle meter is a
        // child of the panel.
        needle.setBounds (scaled (10), scaled (10), scaled (180), scaled (110));

        level.caption = "RMS";
        peak.caption = "PEAK";
        peak.peakOverColour = juce::Colour (Palette::pink);
        peak.peakThreshold = 0.0;
        level.setLevel (0, -12.34f);
        // Above the threshold of 0, so together with the settled clock the over colour can appear.
        peak.setLevel (0, 1.5f);

        for (auto* readout : std::initializer_list<MeterBase*> { &level, &peak })
            readout->setScale (scale);

        place (level, 220, 10, 110, 70);
        place (peak, 220, 90, 110, 70);

        stepper.setModeNames ({ "VU", "PPM", "K-14", "K-20" });
        stepper.setModeIndex (1);
        stepper.setScale (scale);
        place (stepper, 340, 10, 120, 60);
        // Needs the placed height. At 60 units high the pointer sits at 54, well inside the lower
        // half.
        stepper.mouseMove (MouseEvents::make (stepper, { 4.0f * scale, (float) stepper.getHeight() - 6.0f * scale }));

        caption.setText ("INPUT");
        caption.setScale (scale);
        place (caption, 340, 80, 120, 16);

        on.setOn (true);
        on.onColour = juce::Colour (Palette::lightBlue);
        place (on, 470, 10, 20, 20);
        place (off, 500, 10, 20, 20);

        clickBackground.setModeNames ({ "Short term", "Integrated" });
        clickBackground.setScale (scale);
        place (clickBackground, 340, 104, 250, 56);

        // These five views share a base class, so one loop can give them the scale and the same
        // margins of 10. Equal margins, together with equal range and height, keep a scale in line
        // with its meter.
        for (auto* view : std::initializer_list<ScalableView*> { &decibels, &reduction, &distribution, &loudnessScale, &loudness })
        {
            view->setScale (scale);
            view->setLayoutValues (0.0f, (float) scaled (10), 0.0f, (float) scaled (10));
        }

        decibels.setRange (-24.0f, 0.0f);
        place (decibels, 10, 180, 50, 240);

        reduction.dual = true;
        // Must match the range of the decibel scale to its left. Both also start at y = 180 and
        // are 240 high, so the labels stand beside the right levels.
        reduction.setRange (-24.0f, 0.0f);
        // An empty second list leaves the live levels where the first list put them, equal to the
        // held peaks.
        feed (reduction, { 6.0f, 9.5f }, {});
        place (reduction, 64, 180, 40, 240);

        // Most of the time near -14 dB.
        for (int at = -40; at <= 0; ++at)
            distribution.setShare (at, std::exp (-0.5f * std::pow (((float) at + 14.0f) / 5.0f, 2.0f)));

        distribution.setRange (-40.0f, 0.0f);
        place (distribution, 130, 180, 150, 240);

        loudnessScale.setRange (-40.0f, 0.0f);
        place (loudnessScale, 300, 180, 50, 240);

        loudness.setRange (-40.0f, 0.0f);
        feed (loudness, { -16.0f, -14.0f, -23.0f, 8.0f }, {});
        // Overrides the margins from the loop above, with 26 in place of the last 10, so it has to
        // come after that loop.
        loudness.setLayoutValues (0.0f, (float) scaled (10), 0.0f, (float) scaled (26));
        place (loudness, 354, 180, 60, 240);
    }

    // Runs after the children have painted, so the outlines and the text are not covered by them.
    void paintOverChildren (juce::Graphics& g) override
    {
        // The caption-click background draws nothing itself: its caption strip, outlined.
        g.setColour (juce::Colour (Palette::grey));
        g.drawRect (clickBackground.getBounds());
        g.drawRect (clickBackground.getBounds().withHeight (clickBackground.getCaptionHeight()));
        g.setFont (FontRegistry::getRegularFont (11.0f * scale));
        g.drawText ("caption: tells, below: steps", clickBackground.getBounds().withTrimmedTop (clickBackground.getCaptionHeight()), juce::Justification::centred, false);
    }

private:
    /** Writes the levels and raises the held peaks as a refresh tick does. */
    static void feed (MeterBase& meter, std::initializer_list<float> peaks, std::initializer_list<float> now)
    {
        // The position in a list is the channel number. The holds must be updated between the two
        // loops: earlier there would be no peaks to take, later the lower live levels would
        // already have replaced them.
        int i = 0;

        for (const auto v : peaks)
            meter.setLevel (i++, v);

        meter.updatePeakHolds();
        i = 0;

        for (const auto v : now)
            meter.setLevel (i++, v);
    }

    // Parent of the needle meter, so it is declared before it and outlives it.
    CaptionPanel panel;
    NeedleMeter needle;
    LevelReadout level;
    SettledPeakReadout peak;
    StepperCaption stepper;
    CaptionLabel caption;
    ColourSwatch on, off;
    CaptionClickBackground clickBackground;
    DecibelScale decibels;
    GRMeter reduction;
    LevelDistributionMeter distribution;
    LoudnessScale loudnessScale;
    LoudnessMeter loudness;
};

//==============================================================================
/** A mode caption with its menu of modes open: the caption draws nothing, the menu is JUCE's
    in the context-menu look.
*/
class MeterModeMenuPage : public GalleryPage
{
public:
    explicit MeterModeMenuPage (float uiScale)
        : GalleryPage (uiScale)
    {
        setSize (scaled (260), scaled (240));
        menuLook.scale = uiScale;

        modes.setModeNames ({ "Peak", "RMS", "VU", "K-14", "K-20" });
        modes.setModeIndex (2);
        // Set before createModeMenu is called below, so that the menu can be built with this look.
        modes.setMenuLook (&menuLook);
        modes.setScale (scale);
        place (modes, 10, 90, 100, 30);

        // Opened as a right click opens it, at the pointer, inside the page.
        const juce::Rectangle<int> pointer (scaled (40), scaled (110), 0, 0);
        // The page as parent makes the menu a child component instead of a desktop window, so it
        // appears in the page's picture. Menu ids are the mode index plus 1, because JUCE reports
        // 0 for a dismissed menu: index 2, "VU", is item 3. The call returns at once with the menu
        // still open, and the empty callback ignores the choice.
        modes.createModeMenu().showMenuAsync (juce::PopupMenu::Options().withParentComponent (this).withTargetScreenArea (pointer).withItemThatMustBeVisible (modes.getModeIndex() + 1),
                                              [] (int) {});
    }

    // The open menu is a child of this page and uses menuLook, so it is closed here, before either
    // is destroyed.
    ~MeterModeMenuPage() override { WindowPictures::closeMenusAndMessageBoxes(); }

    void paintOverChildren (juce::Graphics& g) override
    {
        g.setColour (juce::Colour (Palette::grey));
        // Marks where the otherwise invisible caption lies, so that the menu's place can be judged
        // against it.
        g.drawRect (modes.getBounds());
    }

private:
    LookAndFeelContextMenu menuLook;
    MeterBackground modes;
};
} // namespace

// The page classes are local to this file, so other code reaches them through these entries, which
// pair each class with the name of its picture.
std::vector<GalleryEntry> getMeterGalleryEntries()
{
    return { makeGalleryEntry<CustomLeavesPage> ("custom-leaves"),
             makeGalleryEntry<NakedLooksPage> ("naked-looks"),
             makeGalleryEntry<NumericMetersPage> ("meters-numeric"),
             makeGalleryEntry<LevelMetersPage> ("meters-level"),
             makeGalleryEntry<MeterViewsPage> ("meters-views"),
             makeGalleryEntry<MeterModeMenuPage> ("meters-mode-menu"),
             makeGalleryEntry<PlotPage> ("plot") };
}
