#include "LiveEditorRig.h"
#include "common/TextRuns.h"
#include "gui/toolkit/colours/Palette.h"
#include "processor/ParameterTable.h"

#include <gtest/gtest.h>

namespace
{
/** The caption and unit a meter shows, from its labels. */
juce::StringArray textsOf (const GenericMeter& meter)
{
    juce::StringArray texts;

    for (auto* child : meter.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().isNotEmpty())
            texts.add (label->getText());

    return texts;
}
} // namespace

// The meters read in the units the parameters choose from the start, and a meter rescaled
// after a switch takes the new ones.
TEST (EditorMeterUnits, MetersReadInTheUnitsTheParametersChoose)
{
    EditorRig rig;
    auto& e = rig.open();
    const juce::String micrometres = juce::CharPointer_UTF8 ("\xce\xbcm");

    EXPECT_TRUE (textsOf (e.latheMeterWidth).contains ("Groove Width"));
    EXPECT_TRUE (textsOf (e.latheMeterWidth).contains (micrometres));
    EXPECT_TRUE (textsOf (e.latheMeterPitch).contains ("R/mm"));
    EXPECT_TRUE (textsOf (e.latheMeterBoxCurrentR).contains ("Current R"));
    EXPECT_EQ (e.latheMeterVelocity.getRange(), juce::Range<float> (0.0f, 60.0f));
    EXPECT_EQ (e.latheMeterPitch.getRange(), juce::Range<float> (25.0f, 350.0f));

    rig.params.setParameterFromEditor (imperialDistancesIndex, 1.0f);
    rig.params.setParameterFromEditor (latheMeterPitchTypeIndex, 1.0f);
    EXPECT_TRUE (e.getMeterUnits().imperial);

    for (auto* meter : std::initializer_list<GenericMeter*> { &e.latheMeterWidth, &e.latheMeterPitch, &e.latheMeterBoxTemp })
        e.updateMeterScales (*meter);

    EXPECT_TRUE (textsOf (e.latheMeterWidth).contains ("mil"));
    EXPECT_TRUE (textsOf (e.latheMeterPitch).contains ("mil")); // distance, imperial
    EXPECT_TRUE (textsOf (e.latheMeterBoxTemp).contains (juce::CharPointer_UTF8 ("\xc2\xb0"
                                                                                 "C")));

    // A zero pitch in lines reads as "nothing".
    rig.params.setParameterFromEditor (latheMeterPitchTypeIndex, 0.0f);
    e.updateMeterScales (e.latheMeterPitch);
    e.latheMeterPitch.showValue ((float) e.getMeterUnits().groovePitchShown (0.0));
    EXPECT_EQ (e.latheMeterPitch.getValueText(), "...");
}

// The units button reaches the frequency plot: its legend's unit and the Excursion and Width
// read-outs above it follow the grid into mil and back, with their values converted.
TEST (EditorMeterUnits, TheFrequencyLegendReadsInTheUnitsTheButtonChooses)
{
    LiveEditorRig rig;
    auto& e = *rig.editor;

    // Flat curves: excursion 254 um (10 mil), width 50.8 to 127 um (2 to 5 mil).
    juce::Array<juce::var> curves;

    for (int i = 0; i < 100; ++i)
        curves.add (15.0 * std::pow (2000.0, i / 99.0));

    for (const auto value : { 2.54e-4, 1.27e-4, 5.08e-5, 1.0e-4 })
        for (int i = 0; i < 100; ++i)
            curves.add (value);

    rig.set (GuiDataId::geometryCurves, curves);
    rig.show();

    const juce::String micrometres (juce::CharPointer_UTF8 ("\xc2\xb5m"));
    const juce::Colour grey (Palette::grey), white (Palette::white), unitColour (0xff444444);

    struct Step
    {
        const char* button;
        juce::String unit, excursion, width;
    };

    const Step steps[] = {
        { "Metric", micrometres, "254.0", "50.8-127.0" },
        { "Imperial", "mil", "10.0", "2.0-5.0" },
        { "Metric", micrometres, "254.0", "50.8-127.0" },
    };

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        const auto& step = steps[i];
        SCOPED_TRACE (step.button);

        if (i > 0)
        {
            e.QvnCorvantaVmAudioProcessorEditor::buttonClicked (&e.metricImperialButton);
            rig.show();
        }

        ASSERT_EQ (e.metricImperialButton.getButtonText(), step.button);
        EXPECT_EQ (e.sineToGeometryGraph.getBackground().isImperial(), step.unit == "mil");

        RecordingCanvas canvas (e.sineToGeometryLegend.getWidth(), e.sineToGeometryLegend.getHeight());
        e.sineToGeometryLegend.paint (canvas.g);
        EXPECT_TRUE (drawsText (canvas, step.unit, unitColour)) << "the unit over the distance axis";
        EXPECT_TRUE (drawsText (canvas, step.excursion + step.unit, grey)) << "Excursion";
        EXPECT_TRUE (drawsText (canvas, step.width + step.unit, white)) << "Width";
    }
}
