#pragma once

#include <juce_core/juce_core.h>

/** The maker's logo for the disc report: inline SVG in a 180 x 32 frame, filled paths in
    greys and no text, its lines ending in "\r\n".
*/
namespace ReportLogo
{
const juce::String& getSvg();
} // namespace ReportLogo
