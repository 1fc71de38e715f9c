#pragma once

#include "gui/toolkit/plot/PlotLayerBase.h"

#include <array>
#include <vector>

/** A plot layer that draws up to two curves of 100 points each, on the logarithmic
    frequency axis and a fixed logarithmic value axis from 1e-6 (bottom edge) to 5e-4 (top
    edge), as a smooth line and optionally a filled band (under curve 0, or between the two
    curves), faded out towards both ends.

    A rebuild computes one value per pixel column and repaints only the strips of the layer
    whose curve moved; painting walks those cached columns. Message thread only.
*/
class PlotLayer : public PlotLayerBase
{
public:
    static constexpr int numPoints = 100;
    static constexpr int numCurves = 2;

    PlotLayer();

    /** Sets curve 0 or 1 from 100 frequencies (above 0) and 100 values. The logarithms of
        the frequencies are cached by the address of x: a caller that changes x in place
        must pass another array. A call with a value that is not a number, a magnitude of
        100000 or more, or a frequency at or below 0 leaves the layer as it was. The first
        data show the layer. Unless deferRebuild is set, the layer rebuilds (also when the
        data did not change); a caller that sets both curves defers the first call.
    */
    void setCurve (const double* x, const double* y, int curve, bool deferRebuild);

    /** Turns the line on with the width (pixels) and colour. */
    void setStroke (float thickness, juce::Colour colour);

    /** The fill under curve 0, or between the curves when curve 1 is set. */
    void setFill (bool enabled, juce::Colour colour);

    /** The widths in pixels over which the drawing fades in at the left and out at the
        right; negative widths count as 0.
    */
    void setFadeWidths (int fadeIn, int fadeOut);

    /** Forgets the previous frame, so that every strip repaints, then rebuilds. */
    void update (bool repaintAll) override;

    void rebuild() override;
    void paint (juce::Graphics&) override;

    /** A curve's value at a pixel column as the last rebuild computed it; 0 past the end,
        for a curve that is not set, or before the first rebuild.
    */
    float getColumnValue (int curve, int column) const noexcept;

    /** The y pixel of a curve at a column (before the line's 1 px lift); 0 where there is none. */
    float getColumnY (int curve, int column) const noexcept;

    bool hasCurveData() const noexcept { return hasData; }
    int getFadeInWidth() const noexcept { return fadeInWidth; }
    int getFadeOutWidth() const noexcept { return fadeOutWidth; }

private:
    struct Curve
    {
        std::vector<double> logX, y, tangents; // logX: natural logarithms of the frequencies
        int count = 0;
        const double* xAddress = nullptr;
    };

    /** One frame: per pixel column, each curve's y pixel and value. */
    struct Columns
    {
        std::array<std::vector<float>, numCurves> y, value;
    };

    static constexpr int stripCount = 8;
    static constexpr int numSegments = 5;

    void computeTangents (Curve&) noexcept;
    static double evaluateHermite (const Curve&, double u, int segment) noexcept;
    void computeColumns (Columns& frame, int width, int height) const noexcept;
    void repaintChangedStrips (const Columns& frame, int width, int height);
    void buildLine (juce::Path&, int start, int end) const;
    void buildFill (juce::Path&, int start, int end) const;
    juce::ColourGradient makeFade (juce::Colour) const;

    std::array<Curve, numCurves> curves;
    bool hasData = false;
    bool hasSecondCurve = false;
    bool strokeEnabled = true;
    juce::Colour strokeColour { 0xffff0000 };
    float strokeThickness = 2.0f;
    bool fillEnabled = false;
    juce::Colour fillColour { 0xff008000 };
    int fadeInWidth = 0, fadeOutWidth = 0;
    bool styleChanged = false;

    Columns columns; // the last frame built: what paint draws, and the previous frame of a rebuild
    Columns scratch; // the frame being built
    juce::Rectangle<int> builtSize;
    std::array<juce::Rectangle<int>, stripCount> stripAreas; // what each strip repainted last

    std::array<juce::Path, numSegments> fillPaths, linePaths;
    juce::Path strokeOutline;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlotLayer)
};
