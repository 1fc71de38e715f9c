#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <vector>

/** Where the parts of a ring-shaped path lie around a centre: angles in radians, clockwise
    from twelve o'clock, as JUCE's pie segments take them.
*/
namespace PathAngles
{
struct SubPath
{
    float from, to; // angular extent, measured relative to a reference angle
    float innerRadius, outerRadius;
    int numPoints;
};

/** The angle of a point about the centre, relative to reference, in (-pi, pi]. */
inline float angleOf (juce::Point<float> point, juce::Point<float> centre, float reference = 0.0f)
{
    const auto angle = std::atan2 (point.x - centre.x, centre.y - point.y);
    return std::remainder (angle - reference, juce::MathConstants<float>::twoPi);
}

/** The extent of every sub-path of the path about the centre. */
inline std::vector<SubPath> subPaths (const juce::Path& path, juce::Point<float> centre, float reference = 0.0f)
{
    std::vector<SubPath> result;
    juce::Path::Iterator it (path);

    while (it.next())
    {
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            result.push_back ({ 10.0f, -10.0f, 1.0e9f, 0.0f, 0 });

        if (it.elementType == juce::Path::Iterator::closePath || result.empty())
            continue;

        // Pie segments are made of lines, so the end points tell the whole shape.
        const juce::Point<float> point (it.x1, it.y1);
        auto& sub = result.back();
        const auto angle = angleOf (point, centre, reference);
        const auto radius = point.getDistanceFrom (centre);
        sub.from = juce::jmin (sub.from, angle);
        sub.to = juce::jmax (sub.to, angle);
        sub.innerRadius = juce::jmin (sub.innerRadius, radius);
        sub.outerRadius = juce::jmax (sub.outerRadius, radius);
        ++sub.numPoints;
    }

    return result;
}

/** The extent of the whole path, as one. */
inline SubPath extent (const juce::Path& path, juce::Point<float> centre, float reference = 0.0f)
{
    SubPath all { 10.0f, -10.0f, 1.0e9f, 0.0f, 0 };

    for (const auto& sub : subPaths (path, centre, reference))
    {
        all.from = juce::jmin (all.from, sub.from);
        all.to = juce::jmax (all.to, sub.to);
        all.innerRadius = juce::jmin (all.innerRadius, sub.innerRadius);
        all.outerRadius = juce::jmax (all.outerRadius, sub.outerRadius);
        all.numPoints += sub.numPoints;
    }

    return all;
}

inline float degrees (float radians) { return juce::radiansToDegrees (radians); }
} // namespace PathAngles
