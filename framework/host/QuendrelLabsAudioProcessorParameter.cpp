#include "framework/host/QuendrelLabsAudioProcessorParameter.h"

#include "framework/QuendrelLabsAudioProcessor.h"

QuendrelLabsAudioProcessorParameter::QuendrelLabsAudioProcessorParameter (QuendrelLabsAudioProcessor& owner,
                                                                          int controllerIndex)
    : juce::AudioProcessorParameterWithID (juce::ParameterID { owner.getParamController().getParameter (controllerIndex).getID() },
                                           owner.getParamController().getParameter (controllerIndex).getName())
    , processor (owner)
    , index (controllerIndex)
{
}

Parameter& QuendrelLabsAudioProcessorParameter::parameter() const noexcept
{
    return processor.getParamController().getParameter (index);
}

float QuendrelLabsAudioProcessorParameter::getValue() const
{
    return parameter().getNormalisedStepValue();
}

void QuendrelLabsAudioProcessorParameter::setValue (float newValue)
{
    // Hosts call this on the audio thread too: no history, and no wait on the controller lock.
    auto& controller = processor.getParamController();

    if (! controller.isValidIndex (index))
        return;

    // A program's report handed back after a newer restore: the restore stands, and the host,
    // which now holds the report, is shown the value the restore gave.
    if (processor.takeReportEcho (index, newValue))
    {
        parameter().setChangeFlags (Parameter::changeHostStep);
        processor.markHostStepReport();
        processor.reportUnappliedHostWrite (index);
        return;
    }

    // A write that changes nothing the parameter means costs nothing: hosts write every
    // automated value before every block.
    if (controller.setParameterFromHost (index, newValue))
        processor.dispatchHostChange();

    // The host already has this value, unless it wrote one between two steps (or outside the
    // range): then it is to be shown the value the parameter took.
    auto& p = parameter();
    p.testAndClearChangeFlags (Parameter::changeHost);

    if (getValue() != newValue)
    {
        p.setChangeFlags (Parameter::changeHostStep);
        processor.markHostStepReport();
    }
}

float QuendrelLabsAudioProcessorParameter::getDefaultValue() const
{
    auto& p = parameter();
    return p.valueToNormalised (p.getDefaultValue());
}

juce::String QuendrelLabsAudioProcessorParameter::getName (int) const
{
    return parameter().getName();
}

juce::String QuendrelLabsAudioProcessorParameter::getLabel() const
{
    return parameter().getUnit();
}

int QuendrelLabsAudioProcessorParameter::getNumSteps() const
{
    const auto steps = parameter().getNumSteps();
    return steps == 0 ? juce::AudioProcessor::getDefaultNumParameterSteps() : steps;
}

bool QuendrelLabsAudioProcessorParameter::isDiscrete() const
{
    return parameter().getNumSteps() != 0;
}

bool QuendrelLabsAudioProcessorParameter::isBoolean() const
{
    return parameter().getNumSteps() == 2;
}

juce::String QuendrelLabsAudioProcessorParameter::getText (float normalisedValue, int) const
{
    return parameter().getTextForNormalised (processor.getParamController().fromHostNormalised (index, normalisedValue));
}

float QuendrelLabsAudioProcessorParameter::getValueForText (const juce::String& text) const
{
    float normalised = 0.0f;

    if (! parameter().getNormalisedForText (text, normalised))
        return -1.0f;

    return processor.getParamController().toHostNormalised (index, normalised);
}

bool QuendrelLabsAudioProcessorParameter::isOrientationInverted() const
{
    return (parameter().getKindFlags() & Parameter::kindInverted) != 0;
}

bool QuendrelLabsAudioProcessorParameter::isAutomatable() const
{
    return (parameter().getKindFlags() & Parameter::kindNotAutomatable) == 0;
}

bool QuendrelLabsAudioProcessorParameter::isMetaParameter() const
{
    return (parameter().getKindFlags() & Parameter::kindMeta) != 0;
}

juce::String QuendrelLabsAudioProcessorParameter::getCurrentValueAsText() const
{
    return parameter().getCurrentValueText();
}

juce::StringArray QuendrelLabsAudioProcessorParameter::getAllValueStrings() const
{
    auto& p = parameter();
    juce::StringArray texts;

    if (p.getNumSteps() == 0)
        return texts;

    for (int i = p.getMinimumAsInt(); i <= p.getMaximumAsInt(); ++i)
        texts.add (p.getTextForValue (i));

    return texts;
}

juce::String QuendrelLabsAudioProcessorParameter::getParameterID() const
{
    return parameter().getID();
}
