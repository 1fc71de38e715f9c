#include "EditorRig.h"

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
