/*
 * Looks up each embedded picture by its resource name and decodes it through JUCE's image cache,
 * so repeated calls while painting are cheap. An unknown name yields an invalid image instead of a
 * crash.
 */
#include "gui/editor/turntable/TurntableImages.h"

#include "BinaryData.h"

namespace
{
juce::Image embedded (const char* name)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (name, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}
} // namespace

namespace TurntableImages
{
juce::Image discConicalGradient() { return embedded ("discConicalGradient_png"); }
juce::Image discConicalGradientBright() { return embedded ("discConicalGradientBright_png"); }
juce::Image discWritten() { return embedded ("discWritten_png"); }
juce::Image lathe() { return embedded ("lathe_png"); }
} // namespace TurntableImages
