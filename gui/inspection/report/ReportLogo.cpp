/*
 * Joins an array of SVG fragments into one string the first time it is asked for and hands out a
 * reference to that same string from then on. The array's order is the document's order: opening
 * tag, then the groups from disc to meter, then the closing tag, with later shapes painted over
 * earlier ones.
 */
#include "gui/inspection/report/ReportLogo.h"

namespace ReportLogo
{
namespace
{
    // A cut disc with its pickup arm, the letters QVN, and a level meter of five bars.
    constexpr const char* lines[] = {
        "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"",
        " x=\"0px\" y=\"0px\" width=\"180px\" height=\"32px\" viewBox=\"0 0 180 32\"",
        " style=\"background-color:#ffffff00\" xml:space=\"preserve\">",
        "<g id=\"disc\">",
        "<path fill=\"#3c3c3c\" fill-rule=\"evenodd\" d=\"M16 1.5A14.5 14.5 0 1 1 15.99 1.5Z",
        " M16 13.5A2.5 2.5 0 1 0 16.01 13.5Z\"/>",
        "<path fill=\"#5a5a5a\" fill-rule=\"evenodd\" d=\"M16 4.5A11.5 11.5 0 1 1 15.99 4.5Z",
        " M16 5.5A10.5 10.5 0 1 0 16.01 5.5Z\"/>",
        "<path fill=\"#5a5a5a\" fill-rule=\"evenodd\" d=\"M16 7.5A8.5 8.5 0 1 1 15.99 7.5Z",
        " M16 8.5A7.5 7.5 0 1 0 16.01 8.5Z\"/>",
        "<path fill=\"#8c8c8c\" fill-rule=\"evenodd\" d=\"M16 10.5A5.5 5.5 0 1 1 15.99 10.5Z",
        " M16 13.5A2.5 2.5 0 1 0 16.01 13.5Z\"/>",
        "</g>",
        "<g id=\"arm\">",
        "<path fill=\"#a0a0a0\" d=\"M33 3.5L35 5.5L24.5 19L22.5 17.5Z\"/>",
        "<path fill=\"#707070\" d=\"M31.5 1.5H36.5V6.5H31.5Z\"/>",
        "<path fill=\"#c8c8c8\" d=\"M21 16.5L24 19.5L22.5 21L19.5 18Z\"/>",
        "</g>",
        "<g id=\"letters\">",
        "<path fill=\"#4a4a4a\" fill-rule=\"evenodd\" d=\"M53 5.5A10.5 10.5 0 1 1 52.99 5.5Z",
        " M53 10.5A5.5 5.5 0 1 0 53.01 10.5Z\"/>",
        "<path fill=\"#4a4a4a\" d=\"M55 20L58.5 16.5L66 24.5L62.5 28Z\"/>",
        "<path fill=\"#4a4a4a\" d=\"M67 6H72.5L78 21L83.5 6H89L80.5 27H75.5Z\"/>",
        "<path fill=\"#4a4a4a\" d=\"M92 6H97L107 18.5V6H112V27H107L97 14.5V27H92Z\"/>",
        "</g>",
        "<g id=\"meter\">",
        "<path fill=\"#b4b4b4\" d=\"M124 20H131V27H124Z\"/>",
        "<path fill=\"#a0a0a0\" d=\"M135 15H142V27H135Z\"/>",
        "<path fill=\"#8c8c8c\" d=\"M146 10H153V27H146Z\"/>",
        "<path fill=\"#787878\" d=\"M157 6H164V27H157Z\"/>",
        "<path fill=\"#646464\" d=\"M168 12H175V27H168Z\"/>",
        "<path fill=\"#d2d2d2\" d=\"M120 29H180V30H120Z\"/>",
        "</g>",
        "</svg>",
    };
} // namespace

const juce::String& getSvg()
{
    // A function-local static is built once, even when several threads make the first call
    // together, and it lives until the program shuts down, so callers may keep the reference until
    // then.
    static const juce::String svg = []
    {
        juce::String text;

        // Every entry gets a line end, the last one included. Some tags and path data run across
        // two entries, so the break falls between attributes or between two subpaths (after a Z),
        // where SVG accepts white space; a break inside a number or a name would spoil the
        // drawing.
        for (const auto* line : lines)
            text << line << "\r\n";

        return text;
    }();

    return svg;
}
} // namespace ReportLogo
