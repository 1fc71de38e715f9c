#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuendrelLabsAudioProcessor;
class Parameter;

/**
    One Parameter as the host sees it. It stores no value: every call reads or writes the
    Parameter at its index, so host, editor, presets and history always share one value.

    The host calls it from the audio thread and from its own threads; nothing here waits on a
    lock (setValue only tries the callback lock).
*/
class QuendrelLabsAudioProcessorParameter : public juce::AudioProcessorParameterWithID
{
public:
    QuendrelLabsAudioProcessorParameter (QuendrelLabsAudioProcessor& owner, int controllerIndex);

    int getParameterIndex() const noexcept { return index; }

    float getValue() const override;
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    bool isBoolean() const override;
    juce::String getText (float normalisedValue, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isOrientationInverted() const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;
    Category getCategory() const override { return genericParameter; }
    juce::String getCurrentValueAsText() const override;
    juce::StringArray getAllValueStrings() const override;

    /** The Parameter's id. JUCE 7's VST3 wrapper derives a parameter's VST3 id from it only for
        an AudioProcessorParameterWithID, so that ids stay put when parameters are added. */
    juce::String getParameterID() const override;

private:
    Parameter& parameter() const noexcept;

    QuendrelLabsAudioProcessor& processor;
    const int index;

    JUCE_DECLARE_NON_COPYABLE (QuendrelLabsAudioProcessorParameter)
};
