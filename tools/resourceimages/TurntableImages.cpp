#include "ResourceImages.h"

#include <cmath>

namespace ResourceImages
{
namespace
{
    constexpr double pi = juce::MathConstants<double>::pi;

    juce::uint8 level (double value)
    {
        return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (value * 255.0));
    }

    /** Where a pixel centre lies in the ellipse that fills the image: (-1, -1) top left,
        (1, 1) bottom right; the disc pictures are stretched onto flat ellipses.
    */
    struct Polar
    {
        double radius, angle;
    };

    Polar polarAt (int x, int y, int width, int height)
    {
        const auto u = ((double) x + 0.5) / (double) width * 2.0 - 1.0;
        const auto v = ((double) y + 0.5) / (double) height * 2.0 - 1.0;
        return { std::sqrt (u * u + v * v), std::atan2 (v, u) };
    }

    /** Light on a lacquer seen from a low angle: two opposite lobes that turn with the
        angle round the centre, the one towards the viewer brighter.
    */
    double sheen (double angle)
    {
        const auto front = std::pow (std::abs (std::cos (0.5 * (angle - 0.55 * pi))), 10.0);
        const auto back = std::pow (std::abs (std::cos (0.5 * (angle + 0.45 * pi))), 14.0);
        return 0.75 * front + 0.45 * back;
    }

    juce::Image conical (int width, int height, double base, double lift)
    {
        juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto p = polarAt (x, y, width, height);
                // The sheen fades towards the centre, where the label covers the disc.
                const auto value = base + lift * sheen (p.angle) * juce::jlimit (0.0, 1.0, 1.4 * p.radius);
                const auto grey = level (value);
                pixels.setPixelColour (x, y, juce::Colour (grey, grey, (juce::uint8) juce::jmin (255, grey + 3), (juce::uint8) 255));
            }
        }

        return image;
    }
} // namespace

juce::Image drawDiscConicalGradient()
{
    return conical (255, 118, 0.11, 0.22);
}

juce::Image drawDiscConicalGradientBright()
{
    return conical (510, 236, 0.24, 0.5);
}

juce::Image drawDiscWritten()
{
    constexpr int width = 510, height = 236;
    constexpr int grooveCount = 90; // across the radius: about three pixels a groove across the width
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

    // Each groove cut a little louder or softer than its neighbours: bands of brightness.
    juce::Random random (0x67726f6f);
    double grooveLevel[grooveCount + 1];

    for (auto& g : grooveLevel)
        g = 0.12 + 0.08 * random.nextDouble();

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto p = polarAt (x, y, width, height);
            const auto position = juce::jlimit (0.0, (double) grooveCount, p.radius * grooveCount);
            const auto groove = (int) position;
            const auto across = position - groove; // 0 .. 1 over one groove, walls at both ends
            const auto wall = std::pow (std::abs (std::sin (pi * across)), 0.5);
            const auto value = grooveLevel[groove] * (0.6 + 0.4 * wall) + 0.35 * sheen (p.angle) * (1.0 - wall);
            const auto grey = level (value);
            pixels.setPixelColour (x, y, juce::Colour (grey, grey, grey, (juce::uint8) 235));
        }
    }

    return image;
}

juce::Image drawLathe()
{
    constexpr int width = 510, height = 236;
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    juce::Random random (0x6c617468);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const auto p = polarAt (x, y, width, height);
            // Fine turning marks of the platter, a soft light from the left and some grain.
            const auto marks = 0.04 * std::sin (p.radius * 2.0 * pi * 140.0);
            const auto light = 0.12 * std::cos (p.angle - pi) * p.radius;
            const auto grain = 0.05 * (random.nextDouble() - 0.5);
            const auto grey = level (0.42 + marks + light + grain);
            pixels.setPixelColour (x, y, juce::Colour (grey, grey, (juce::uint8) juce::jmin (255, grey + 4), (juce::uint8) 255));
        }
    }

    return image;
}
} // namespace ResourceImages
