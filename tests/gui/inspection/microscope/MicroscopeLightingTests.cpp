/*
 * Checks the lights and materials MicroscopeLighting computes, comparing them field by field
 * through two helpers. The tests go from the defaults, through setting the two main light colours,
 * to the dimming of those lights for wireframe drawing. Every test builds its own lighting object
 * and calls setDefaultMaterials before setting colours, so no state passes from one test to the
 * next.
 */
#include <gtest/gtest.h>

#include "gui/inspection/microscope/MicroscopeLighting.h"

namespace
{
::testing::AssertionResult coloursNear (ColourRGB actual, ColourRGB expected)
{
    // The tolerance is absolute so that it also works for black, where a relative one would shrink
    // to nothing. It absorbs the rounding of products such as 0.928 * g.
    const auto close = [] (float a, float b)
    { return std::abs (a - b) <= 1e-6f; };

    if (close (actual.r, expected.r) && close (actual.g, expected.g) && close (actual.b, expected.b))
        return ::testing::AssertionSuccess();

    // Returning an AssertionResult instead of a bool lets EXPECT_TRUE print both colours when they
    // differ.
    return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << "), expected ("
                                         << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

void expectLight (const MicroscopeLight& actual, const MicroscopeLight& expected)
{
    // The label names the field; the caller's SCOPED_TRACE adds which light it was.
    EXPECT_TRUE (coloursNear (actual.ambient, expected.ambient)) << "ambient";
    EXPECT_TRUE (coloursNear (actual.diffuse, expected.diffuse)) << "diffuse";
    EXPECT_TRUE (coloursNear (actual.specular, expected.specular)) << "specular";
    EXPECT_FLOAT_EQ (actual.maxDistance, expected.maxDistance);
}

void expectMaterial (const MicroscopeMaterial& actual, const MicroscopeMaterial& expected)
{
    EXPECT_TRUE (coloursNear (actual.ambient, expected.ambient)) << "ambient";
    EXPECT_TRUE (coloursNear (actual.diffuse, expected.diffuse)) << "diffuse";
    EXPECT_TRUE (coloursNear (actual.specular, expected.specular)) << "specular";
    EXPECT_FLOAT_EQ (actual.shininess, expected.shininess);
    EXPECT_FLOAT_EQ (actual.reflectivity, expected.reflectivity);
    EXPECT_TRUE (coloursNear (actual.rimColour, expected.rimColour)) << "rim colour";
    EXPECT_FLOAT_EQ (actual.rimThreshold, expected.rimThreshold);
    EXPECT_FLOAT_EQ (actual.rimAmount, expected.rimAmount);
}

// Empty braces leave every field to the struct's own default initialisers, so this is not all
// zeros: the rim threshold and amount keep non-zero defaults.
const MicroscopeMaterial blackMaterial {};
} // namespace

TEST (MicroscopeLighting, DefaultsLeaveTheMainLightsAndTheirMaterialsBlack)
{
    MicroscopeLighting lighting;
    lighting.setDefaultMaterials();

    // Lights 2 and 3 from the fixed colour (130, 120, 120).
    const auto r = 130.0f / 255.0f, g = 120.0f / 255.0f, b = 120.0f / 255.0f;
    // Each channel has its own factor per term, which shifts the tint slightly: ambient red is
    // 0.45 * 130 / 255, about 0.229, while ambient green is 0.43 * 120 / 255, about 0.202. The
    // last value is the maximum distance.
    const MicroscopeLight fixed { { 0.45f * r, 0.43f * g, 0.4f * b }, { 0.74f * r, 0.71f * g, 0.68f * b }, { 0.94f * r, 0.92f * g, 0.9f * b }, 2.5f };

    struct LightCase
    {
        int index;
        MicroscopeLight expected;
    };

    // Lights 0 and 1 must equal a default-constructed light until setLightColours is called; 2 and
    // 3 have their colour without a call to setFixedLightColour.
    for (const auto& c : { LightCase { 0, {} }, LightCase { 1, {} }, LightCase { 2, fixed }, LightCase { 3, fixed } })
    {
        SCOPED_TRACE ("light " + juce::String (c.index));
        expectLight (lighting.getLight (c.index), c.expected);
    }

    struct MaterialCase
    {
        int index;
        MicroscopeMaterial expected;
    };

    // Materials 1 and 3 spell out a rim threshold and amount of 0, which replace the struct's
    // defaults of 0.9 and 0.1.
    const MaterialCase materials[] = {
        { 0, blackMaterial }, // rim threshold 0.9 and amount 0.1, all else 0
        { 1, { { 0.2f, 0.2f, 0.2f }, { 0.1f, 0.1f, 0.1f }, { 0.001f, 0.001f, 0.001f }, 1.0f, 0.0f, {}, 0.0f, 0.0f } },
        { 2, blackMaterial },
        { 3, { { 0.06f, 0.06f, 0.06f }, { 0.06f, 0.06f, 0.06f }, { 0.01f, 0.01f, 0.01f }, 1.0f, 0.0f, {}, 0.0f, 0.0f } },
    };

    // The expected black material comes from the struct's defaults, so a changed default could
    // alter both sides of the comparison below; these literals pin the values themselves.
    EXPECT_FLOAT_EQ (blackMaterial.rimThreshold, 0.9f);
    EXPECT_FLOAT_EQ (blackMaterial.rimAmount, 0.1f);

    for (const auto& c : materials)
    {
        SCOPED_TRACE ("material " + juce::String (c.index));
        expectMaterial (lighting.getMaterial (c.index), c.expected);
    }
}

TEST (MicroscopeLighting, LightColoursSetTheMainLightsAndTheirMaterials)
{
    struct Case
    {
        const char* name;
        juce::Colour first, second;
    };

    const Case cases[] = {
        { "two colours", juce::Colour (255, 204, 153), juce::Colour (51, 102, 255) },
        { "equal colours", juce::Colour (200, 180, 120), juce::Colour (200, 180, 120) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        MicroscopeLighting lighting;
        lighting.setDefaultMaterials();
        lighting.setLightColours (c.first, c.second);

        // The first colour (255, 204, 153) becomes r = 1, g = 0.8, b = 0.6, so light 0 expects an
        // ambient of (0.35, 0.272, 0.198) and a diffuse of (1, 0.7424, 0.5355).
        for (const auto& [index, colour] : { std::pair { 0, c.first }, { 1, c.second } })
        {
            const auto r = colour.getRed() / 255.0f, g = colour.getGreen() / 255.0f, b = colour.getBlue() / 255.0f;
            SCOPED_TRACE ("light " + juce::String (index));
            expectLight (lighting.getLight (index), { { 0.35f * r, 0.34f * g, 0.33f * b }, { r, 0.928f * g, 0.8925f * b }, { r, g, b }, 1.5f });
        }

        // Equal colours must give equal lights, so neither main light may have factors of its own.
        if (c.first == c.second)
            expectLight (lighting.getLight (1), lighting.getLight (0));

        // Both lacquer and spindle take light 0's ambient colour as their rim colour.
        const auto rim = lighting.getLight (0).ambient;
        expectMaterial (lighting.getMaterial (0), { { 0.005f, 0.005f, 0.004f }, { 0.013f, 0.013f, 0.012f }, { 0.29f, 0.29f, 0.29f }, 64.0f, 0.06f, rim, 0.9f, 0.1f });
        expectMaterial (lighting.getMaterial (2), { { 0.25f, 0.25f, 0.25f }, { 0.4f, 0.4f, 0.4f }, { 0.8f, 0.8f, 0.8f }, 64.0f, 0.65f, rim, 0.6f, 0.6f });

        // The fixed lights are not touched.
        expectLight (lighting.getLight (2), MicroscopeLighting::fixedLightFrom (ColourRGB::of (juce::Colour (130, 120, 120))));
    }
}

TEST (MicroscopeLighting, WireframeDimsOnlyTheMainLights)
{
    MicroscopeLighting lighting;
    lighting.setDefaultMaterials();
    lighting.setLightColours (juce::Colours::white, juce::Colour (255, 128, 0));
    lighting.setFixedLightColour (juce::Colour (200, 200, 255));

    for (int index = 0; index < MicroscopeLighting::lightCount; ++index)
    {
        SCOPED_TRACE ("light " + juce::String (index));
        const auto& light = lighting.getLight (index);
        // Only the three colours are scaled: white gives light 0 an ambient red of 0.35, applied
        // as 0.035 in wireframe, while its maximum distance stays 1.5.
        const auto factor = index < 2 ? 0.1f : 1.0f;
        expectLight (lighting.lightAsApplied (index, true), { light.ambient * factor, light.diffuse * factor, light.specular * factor, light.maxDistance });
        expectLight (lighting.lightAsApplied (index, false), light);
    }
}
