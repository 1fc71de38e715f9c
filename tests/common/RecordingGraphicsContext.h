#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** A graphics context for tests: it paints into an image through JUCE's software renderer,
    so pixels can be probed, and records every fill and glyph with what was in force: the
    shape in image coordinates, the fill type and opacity, and for glyphs the font.
*/
class RecordingGraphicsContext : public juce::LowLevelGraphicsContext
{
public:
    struct Fill
    {
        enum Kind
        {
            rectangle,
            path,
            image, // an image drawn, or one whose alpha was filled with the brush (JUCE's shadows)
            line
        };

        Kind kind;
        juce::Path shape; // in image coordinates
        juce::FillType fill; // as JUCE keeps it: a plain colour's alpha is the opacity
        juce::Path clipShape; // the last path the clip was reduced to, in image coordinates; empty for none
        juce::Image picture; // the image drawn, for an image fill

        juce::Rectangle<float> getBounds() const { return shape.getBounds(); }
        juce::Colour getColour() const { return fill.colour; }
    };

    struct Glyph
    {
        int glyph;
        juce::Font font;
        juce::Colour colour;
        juce::Point<float> origin; // the glyph's baseline origin in image coordinates
    };

    explicit RecordingGraphicsContext (const juce::Image& target);

    std::vector<Fill> fills;
    std::vector<Glyph> glyphs;
    std::vector<juce::Rectangle<int>> layers; // each transparency layer's area, in image coordinates

    /** The glyphs that a font uses for a text, whitespace left out as drawing leaves it out. */
    static juce::Array<int> glyphsOf (const juce::Font&, const juce::String& text);

    /** The recorded glyphs that draw the text as one run in one font, or empty when none do. */
    std::vector<Glyph> findText (const juce::String& text) const;

    //==============================================================================
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int>) override;
    void addTransform (const juce::AffineTransform&) override;
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path&, const juce::AffineTransform&) override;
    void clipToImageAlpha (const juce::Image&, const juce::AffineTransform&) override;
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override;
    void restoreState() override;
    void beginTransparencyLayer (float opacity) override;
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }
    void setFill (const juce::FillType&) override;
    void setOpacity (float) override;
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>&, bool replaceExistingContents) override;
    void fillRect (const juce::Rectangle<float>&) override;
    void fillRectList (const juce::RectangleList<float>&) override;
    void fillPath (const juce::Path&, const juce::AffineTransform&) override;
    void drawImage (const juce::Image&, const juce::AffineTransform&) override;
    void drawLine (const juce::Line<float>&) override;
    void setFont (const juce::Font&) override;
    const juce::Font& getFont() override { return state.font; }
    void drawGlyph (int glyphNumber, const juce::AffineTransform&) override;

private:
    struct State
    {
        juce::AffineTransform transform;
        juce::FillType fill;
        juce::Font font;
        juce::Path imageMask; // set while the clip is an image's alpha: fills then paint that image
        juce::Path clipShape;
    };

    void record (Fill::Kind, juce::Path shape, const juce::Image& image = {});

    juce::LowLevelGraphicsSoftwareRenderer inner;
    State state;
    std::vector<State> stack;
};

/** A cleared image of the given size with a recording context and a Graphics that draws through it. */
struct RecordingCanvas
{
    RecordingCanvas (int width, int height)
        : image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType())
    {
    }

    juce::Image image;
    RecordingGraphicsContext context { image };
    juce::Graphics g { context };
};
