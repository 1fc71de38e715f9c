#pragma once

#include <juce_graphics/juce_graphics.h>

/** The two-dimensional layer the microscope paints over each frame: the reticle with its
    ruler ticks, the scale bar with its label, and the magnification.

    The geometry is worked out apart from the painting, so that what a view of a given size,
    scale and zoom shows can be read without drawing. Pure values: any thread may use them
    (JUCE paints the overlay on the GL thread while it composes a frame).
*/
struct MicroscopeOverlay
{
    enum ReticleMode
    {
        ruler = 1,
        hairCross = 2,
        none = 3
    };

    /** What the overlay is drawn from; sizes in logical pixels. */
    struct View
    {
        int width = 0, height = 0;
        float uiScale = 1.0f;
        float pixelsPerMm = 1.0f; // of the model at the focus
        float magnification = 1.0f;
        bool imperial = false;
        int reticleMode = ruler;
    };

    static MicroscopeOverlay compute (const View&);

    /** Draws the geometry into a context the size of the view. */
    void paint (juce::Graphics&) const;

    /** What a repaint of the overlay renews, in logical pixels: the strip along the top with
        the scale bar, the boxes and their texts, and the band across the middle with the
        reticle, unless there is no reticle and the repaint is not forced. A view of that size
        and scale draws nothing of the overlay's geometry elsewhere.
    */
    static juce::RectangleList<int> repaintArea (int width, int height, float uiScale, int reticleMode, bool force);

    View view;
    float unitLength = 0.0f; // pixels per millimetre, or per tenth of an inch in imperial
    float scaleLength = 0.0f; // the bar, in pixels; 0 when no scale level applies
    juce::String scaleLabel; // empty when no scale level applies
    juce::Array<juce::Rectangle<float>> rulerTicks; // on the reticle's horizontal line
    juce::Array<juce::Rectangle<float>> reticleMarks; // the centre mark and the horizontal line
    juce::Array<juce::Rectangle<float>> scaleBar; // its end ticks that lie in the view, then the bar
    juce::String magnificationText;

    static constexpr juce::uint32 shadowColour = 0x70000000;
    static constexpr juce::uint32 markColour = 0xffffffff;
};
