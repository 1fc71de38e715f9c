/*
 * Keeps a drawing state of its own in step with the software renderer's, and notes fills, glyphs
 * and transparency layers from it before passing the call on with its arguments unchanged. Setters
 * and clip calls change that state, and saveState and restoreState stack it. The fill calls turn
 * their shape into a path for record, which takes it to image coordinates and stores a copy of the
 * state's values, so later changes leave earlier records as they were.
 */
#include "RecordingGraphicsContext.h"

RecordingGraphicsContext::RecordingGraphicsContext (const juce::Image& target)
    : inner (target)
{
}

juce::Array<int> RecordingGraphicsContext::glyphsOf (const juce::Font& font, const juce::String& text)
{
    // Whitespace goes before the lookup, so "A B" and "AB" give the same glyph numbers; the
    // offsets are taken only because the call returns both.
    juce::Array<int> glyphNumbers;
    juce::Array<float> offsets;
    font.getGlyphPositions (text.removeCharacters (" \t\r\n"), glyphNumbers, offsets);
    return glyphNumbers;
}

std::vector<RecordingGraphicsContext::Glyph> RecordingGraphicsContext::findText (const juce::String& text) const
{
    for (size_t start = 0; start < glyphs.size(); ++start)
    {
        // The glyph at the start sets the font, so the text is looked up again for each start:
        // another font can number the same letters differently.
        const auto expected = glyphsOf (glyphs[start].font, text);

        // A run must fit in what is left: with 5 glyphs recorded and 3 expected, start 2 is the
        // last one compared.
        if (expected.isEmpty() || start + (size_t) expected.size() > glyphs.size())
            continue;

        bool matches = true;

        for (int i = 0; i < expected.size() && matches; ++i)
        {
            const auto& glyph = glyphs[start + (size_t) i];
            matches = glyph.glyph == expected[i] && glyph.font == glyphs[start].font;
        }

        if (matches)
            return { glyphs.begin() + (long) start, glyphs.begin() + (long) start + expected.size() };
    }

    return {};
}

void RecordingGraphicsContext::setOrigin (juce::Point<int> origin)
{
    // The new offset acts before what is already in force: under a scale of 2, an origin of (10,
    // 0) moves drawing by 20 image pixels.
    state.transform = juce::AffineTransform::translation (origin.toFloat()).followedBy (state.transform);
    inner.setOrigin (origin);
}

void RecordingGraphicsContext::addTransform (const juce::AffineTransform& transform)
{
    state.transform = transform.followedBy (state.transform);
    inner.addTransform (transform);
}

void RecordingGraphicsContext::saveState()
{
    stack.push_back (state);
    inner.saveState();
}

void RecordingGraphicsContext::restoreState()
{
    if (! stack.empty())
    {
        state = stack.back();
        stack.pop_back();
    }

    inner.restoreState();
}

void RecordingGraphicsContext::beginTransparencyLayer (float opacity)
{
    // The renderer makes the layer as large as the clip's bounds.
    layers.push_back (inner.getClipBounds().toFloat().transformedBy (state.transform).getSmallestIntegerContainer());
    inner.beginTransparencyLayer (opacity);
}

void RecordingGraphicsContext::setFill (const juce::FillType& fill)
{
    state.fill = fill;
    inner.setFill (fill);
}

void RecordingGraphicsContext::setOpacity (float opacity)
{
    state.fill.setOpacity (opacity);
    inner.setOpacity (opacity);
}

void RecordingGraphicsContext::clipToImageAlpha (const juce::Image& image, const juce::AffineTransform& transform)
{
    // A second mask replaces the first instead of adding to it; restoreState brings back the one
    // that was saved.
    state.imageMask.clear();
    state.imageMask.addRectangle (image.getBounds());
    state.imageMask.applyTransform (transform.followedBy (state.transform));
    inner.clipToImageAlpha (image, transform);
}

void RecordingGraphicsContext::clipToPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    state.clipShape = path;
    state.clipShape.applyTransform (transform.followedBy (state.transform));
    inner.clipToPath (path, transform);
}

void RecordingGraphicsContext::record (Fill::Kind kind, juce::Path shape, const juce::Image& image)
{
    // Under an image mask the shape passed in is dropped and the mask recorded in its place. The
    // mask was taken to image coordinates when it was set, so the transform must not be applied
    // again.
    if (! state.imageMask.isEmpty())
    {
        fills.push_back ({ Fill::image, state.imageMask, state.fill, state.clipShape, image });
        return;
    }

    shape.applyTransform (state.transform);
    fills.push_back ({ kind, std::move (shape), state.fill, state.clipShape, image });
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<int>& r, bool replaceExistingContents)
{
    juce::Path shape;
    shape.addRectangle (r);
    record (Fill::rectangle, std::move (shape));
    inner.fillRect (r, replaceExistingContents);
}

void RecordingGraphicsContext::fillRect (const juce::Rectangle<float>& r)
{
    juce::Path shape;
    shape.addRectangle (r);
    record (Fill::rectangle, std::move (shape));
    inner.fillRect (r);
}

void RecordingGraphicsContext::fillRectList (const juce::RectangleList<float>& list)
{
    for (const auto& r : list)
    {
        juce::Path shape;
        shape.addRectangle (r);
        // Three rectangles give three fills here, though the renderer gets the list in one call.
        record (Fill::rectangle, std::move (shape));
    }

    inner.fillRectList (list);
}

void RecordingGraphicsContext::fillPath (const juce::Path& path, const juce::AffineTransform& transform)
{
    auto shape = path;
    shape.applyTransform (transform);
    record (Fill::path, std::move (shape));
    inner.fillPath (path, transform);
}

void RecordingGraphicsContext::drawImage (const juce::Image& image, const juce::AffineTransform& transform)
{
    juce::Path shape;
    shape.addRectangle (image.getBounds());
    shape.applyTransform (transform);
    record (Fill::image, std::move (shape), image);
    inner.drawImage (image, transform);
}

void RecordingGraphicsContext::drawLine (const juce::Line<float>& line)
{
    juce::Path shape;
    shape.startNewSubPath (line.getStart());
    shape.lineTo (line.getEnd());
    record (Fill::line, std::move (shape));
    inner.drawLine (line);
}

void RecordingGraphicsContext::setFont (const juce::Font& font)
{
    state.font = font;
    inner.setFont (font);
}

void RecordingGraphicsContext::drawGlyph (int glyphNumber, const juce::AffineTransform& transform)
{
    // The glyph's zero point, moved by (5, 20) and then scaled by 2 in the state, gives an origin
    // of (10, 40).
    const auto origin = juce::Point<float>().transformedBy (transform.followedBy (state.transform));
    glyphs.push_back ({ glyphNumber, state.font, state.fill.colour, origin });
    inner.drawGlyph (glyphNumber, transform);
}
