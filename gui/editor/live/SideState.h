#pragma once

#include "processor/QvnCorvantaVmAudioProcessor.h"

/** The active side as the editor's tick sees it: the selection and count through the
    processor's lock-free getters, the span and marker texts as copies of the string
    properties (taken under the controller's lock, never shared with their writers).
*/
struct SideState
{
    int selected = 0;
    int count = 0; // 0 while sides are off
    juce::String beginText, endText, markersText;
    double start = 0.0, end = 0.0; // seconds on the host's timeline

    double span() const noexcept { return end - start; }

    static SideState read (QvnCorvantaVmAudioProcessor&);
};
