#pragma once

#include <juce_graphics/juce_graphics.h>

/** The turntable's pictures, embedded at build time and decoded once into JUCE's image cache. */
namespace TurntableImages
{
juce::Image discConicalGradient();
juce::Image discConicalGradientBright();
juce::Image discWritten();
juce::Image lathe();
} // namespace TurntableImages
