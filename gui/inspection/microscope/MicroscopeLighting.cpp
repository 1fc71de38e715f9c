/*
 * Turns a few chosen colours into the light and material values of the microscope scene and writes
 * them into shader uniforms, one light or material at a time. A juce colour becomes 0..1 floats,
 * fixed factors spread it into a light's ambient, diffuse and specular parts, and two materials
 * take their rim colour from the first light. Lights are therefore derived before those materials.
 * The apply methods read this stored state without changing it.
 */
#include "MicroscopeLighting.h"

#include "UniformSet.h"

namespace
{
constexpr float wireframeMainLightFactor = 0.1f;
const auto defaultFixedLightColour = juce::Colour::fromRGB (130, 120, 120);

// Arguments are positional, in the struct's member order. Swapping rimThreshold and rimAmount
// would still compile.
MicroscopeMaterial material (ColourRGB ambient, ColourRGB diffuse, ColourRGB specular, float shininess, float reflectivity, ColourRGB rim, float rimThreshold, float rimAmount) noexcept
{
    return { ambient, diffuse, specular, shininess, reflectivity, rim, rimThreshold, rimAmount };
}
} // namespace

ColourRGB ColourRGB::of (juce::Colour colour) noexcept
{
    // Alpha is dropped; a red of 130 becomes 130 / 255, about 0.51.
    return { colour.getRed() / 255.0f, colour.getGreen() / 255.0f, colour.getBlue() / 255.0f };
}

MicroscopeLight MicroscopeLighting::mainLightFrom (ColourRGB c) noexcept
{
    // Green and blue get smaller factors than red, so white turns slightly warm: its diffuse part
    // is (1, 0.928, 0.8925). Specular keeps the colour as given.
    return { { 0.35f * c.r, 0.34f * c.g, 0.33f * c.b }, { c.r, 0.928f * c.g, 0.8925f * c.b }, c, 1.5f };
}

MicroscopeLight MicroscopeLighting::fixedLightFrom (ColourRGB c) noexcept
{
    return { { 0.45f * c.r, 0.43f * c.g, 0.4f * c.b }, { 0.74f * c.r, 0.71f * c.g, 0.68f * c.b }, { 0.94f * c.r, 0.92f * c.g, 0.9f * c.b }, 2.5f };
}

void MicroscopeLighting::setDefaultMaterials() noexcept
{
    // Replaces a colour set earlier through setFixedLightColour, so a custom fixed colour has to
    // be set after this call.
    setFixedLightColour (defaultFixedLightColour);
    materials[1] = material ({ 0.2f, 0.2f, 0.2f }, { 0.1f, 0.1f, 0.1f }, { 0.001f, 0.001f, 0.001f }, 1.0f, 0.0f, {}, 0.0f, 0.0f);
    materials[3] = material ({ 0.06f, 0.06f, 0.06f }, { 0.06f, 0.06f, 0.06f }, { 0.01f, 0.01f, 0.01f }, 1.0f, 0.0f, {}, 0.0f, 0.0f);
}

void MicroscopeLighting::setLightColours (juce::Colour main, juce::Colour main2) noexcept
{
    mainLightColour = ColourRGB::of (main);
    mainLightColour2 = ColourRGB::of (main2);
    updateMainLightColours();

    // Must be read after updateMainLightColours, or the rim would keep the previous main colour.
    // Both materials below are rebuilt whole, which discards edits made through the non-const
    // getMaterial.
    const auto rim = lights[0].ambient;
    materials[0] = material ({ 0.005f, 0.005f, 0.004f }, { 0.013f, 0.013f, 0.012f }, { 0.29f, 0.29f, 0.29f }, 64.0f, 0.06f, rim, 0.9f, 0.1f);
    materials[2] = material ({ 0.25f, 0.25f, 0.25f }, { 0.4f, 0.4f, 0.4f }, { 0.8f, 0.8f, 0.8f }, 64.0f, 0.65f, rim, 0.6f, 0.6f);
}

void MicroscopeLighting::updateMainLightColours() noexcept
{
    lights[0] = mainLightFrom (mainLightColour);
    lights[1] = mainLightFrom (mainLightColour2);
}

void MicroscopeLighting::setFixedLightColour (juce::Colour colour) noexcept
{
    fixedLightColour = ColourRGB::of (colour);
    lights[2] = lights[3] = fixedLightFrom (fixedLightColour);
}

int MicroscopeLighting::clampIndex (int index, int count) noexcept
{
    // With a count of 4, index -1 gives 0 and 7 gives 3, so the array lookups stay in bounds.
    return juce::jlimit (0, count - 1, index);
}

const MicroscopeLight& MicroscopeLighting::getLight (int index) const noexcept
{
    return lights[clampIndex (index, lightCount)];
}

MicroscopeMaterial& MicroscopeLighting::getMaterial (int index) noexcept
{
    return materials[clampIndex (index, materialCount)];
}

const MicroscopeMaterial& MicroscopeLighting::getMaterial (int index) const noexcept
{
    return materials[clampIndex (index, materialCount)];
}

MicroscopeLight MicroscopeLighting::lightAsApplied (int index, bool wireframe) const noexcept
{
    // A copy, so dimming leaves the stored light at full strength. The test below clamps as
    // getLight does: index -1 reads light 0 and is also dimmed as light 0.
    auto light = getLight (index);

    // Dimmed main lights let the wireframe's flat colours show.
    if (wireframe && clampIndex (index, lightCount) < 2)
    {
        light.ambient = light.ambient * wireframeMainLightFactor;
        light.diffuse = light.diffuse * wireframeMainLightFactor;
        light.specular = light.specular * wireframeMainLightFactor;
    }

    return light;
}

void MicroscopeLighting::applyLight (int index, const UniformSet& uniforms, bool wireframe) const noexcept
{
    // The field numbers 0 to 3 passed below have to agree with the numbering lightUniform uses.
    const auto light = lightAsApplied (index, wireframe);
    const auto setColour = [&] (int field, ColourRGB c)
    { uniforms.set (lightUniform (index, field), c.r, c.g, c.b); };

    setColour (0, light.ambient);
    setColour (1, light.diffuse);
    setColour (2, light.specular);
    uniforms.set (lightUniform (index, 3), light.maxDistance);
}

void MicroscopeLighting::applyMaterial (const MicroscopeMaterial& m, const UniformSet& uniforms) noexcept
{
    const auto setColour = [&] (UniformName name, ColourRGB c)
    { uniforms.set (name, c.r, c.g, c.b); };

    setColour (UniformName::materialAmbientColour, m.ambient);
    setColour (UniformName::materialDiffuseColour, m.diffuse);
    setColour (UniformName::materialSpecularColour, m.specular);
    uniforms.set (UniformName::materialShininess, m.shininess);
    uniforms.set (UniformName::materialReflectivity, m.reflectivity);
    uniforms.set (UniformName::lightRimAmount, m.rimAmount);
    uniforms.set (UniformName::lightRimThres, m.rimThreshold);
    setColour (UniformName::lightRimColour, m.rimColour);
}

void MicroscopeLighting::applyMaterial (int index, const UniformSet& uniforms) const noexcept
{
    applyMaterial (getMaterial (index), uniforms);
}
