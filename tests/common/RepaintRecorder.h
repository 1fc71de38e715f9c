#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Notes what a component asks to repaint: installed as its cached image, it hears every
    repaint of the component while the component is visible.
*/
class RepaintRecorder : public juce::CachedComponentImage
{
public:
    /** The recorder belongs to the component from then on. */
    static RepaintRecorder& installOn (juce::Component& component)
    {
        auto recorder = std::make_unique<RepaintRecorder>();
        auto& result = *recorder;
        component.setCachedComponentImage (recorder.release());
        result.clear(); // installing it repaints
        return result;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++wholeRepaints;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    void clear()
    {
        areas.clear();
        wholeRepaints = 0;
    }

    std::vector<juce::Rectangle<int>> areas;
    int wholeRepaints = 0;
};
