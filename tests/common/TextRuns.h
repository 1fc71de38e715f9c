#pragma once

#include "common/RecordingGraphicsContext.h"

#include <algorithm>

/** The text of one code point, such as an icon of the symbol font. */
inline juce::String glyph (int codePoint)
{
    return juce::String::charToString ((juce::juce_wchar) codePoint);
}

/** Every run of recorded glyphs that draws the text in one font, in drawing order: a text
    drawn twice (a shadow, then the text) gives two runs.
*/
inline std::vector<std::vector<RecordingGraphicsContext::Glyph>> findTextRuns (const RecordingGraphicsContext& context,
                                                                               const juce::String& text)
{
    std::vector<std::vector<RecordingGraphicsContext::Glyph>> runs;
    const auto& glyphs = context.glyphs;

    for (size_t start = 0; start < glyphs.size();)
    {
        const auto expected = RecordingGraphicsContext::glyphsOf (glyphs[start].font, text);
        const auto end = start + (size_t) expected.size();
        auto matches = ! expected.isEmpty() && end <= glyphs.size();

        for (auto i = start; matches && i < end; ++i)
            matches = glyphs[i].glyph == expected[(int) (i - start)] && glyphs[i].font == glyphs[start].font;

        if (matches)
        {
            runs.emplace_back (glyphs.begin() + (long) start, glyphs.begin() + (long) end);
            start = end;
        }
        else
        {
            ++start;
        }
    }

    return runs;
}

/** Where one recorded glyph lies from another, to the nearest pixel. */
inline juce::Point<int> offsetBetween (const RecordingGraphicsContext::Glyph& from, const RecordingGraphicsContext::Glyph& to)
{
    return (to.origin - from.origin).roundToInt();
}

/** Whether the canvas draws the text as one run in one font and the colour. */
inline bool drawsText (const RecordingCanvas& canvas, const juce::String& text, juce::Colour colour)
{
    const auto runs = findTextRuns (canvas.context, text);
    return std::any_of (runs.begin(), runs.end(), [colour] (const auto& run)
                        { return run.front().colour == colour; });
}
