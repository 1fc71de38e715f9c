#pragma once

#include <juce_graphics/juce_graphics.h>

class UniformSet;

/** An RGB colour of 0..1 floats, as the shaders take it. */
struct ColourRGB
{
    float r = 0.0f, g = 0.0f, b = 0.0f;

    static ColourRGB of (juce::Colour) noexcept;
    ColourRGB operator* (float factor) const noexcept { return { r * factor, g * factor, b * factor }; }
    bool operator== (const ColourRGB& other) const noexcept { return r == other.r && g == other.g && b == other.b; }
    bool operator!= (const ColourRGB& other) const noexcept { return ! operator== (other); }
};

/** One point light of the microscope: its colours and the distance at which it has full strength. */
struct MicroscopeLight
{
    ColourRGB ambient, diffuse, specular;
    float maxDistance = 0.0f;
};

/** How a mesh answers the lights. */
struct MicroscopeMaterial
{
    ColourRGB ambient, diffuse, specular;
    float shininess = 0.0f;
    float reflectivity = 0.0f;
    ColourRGB rimColour;
    float rimThreshold = 0.9f;
    float rimAmount = 0.1f;
};

/** The four lights and four materials of the microscope scene, and how they are written into
    a program's uniforms.

    Lights 0 and 1 are the two main lights, coloured by the page's light colour choice; lights
    2 and 3 are fixed. Material 0 is the lacquer (disc body and groove), 1 the label, 2 the
    spindle and 3 the room box. Until setLightColours, lights 0 and 1 and materials 0 and 2
    stay black.

    Plain values: the owner hands them to the GL thread.
*/
class MicroscopeLighting
{
public:
    static constexpr int lightCount = 4;
    static constexpr int materialCount = 4;

    /** Lights 2 and 3 from the fixed colour (130, 120, 120) and materials 1 and 3. */
    void setDefaultMaterials() noexcept;

    /** The two main colours: lights 0 and 1 from them, then materials 0 and 2, whose rim
        colour is light 0's new ambient colour.
    */
    void setLightColours (juce::Colour main, juce::Colour main2) noexcept;

    /** Lights 0 and 1 again from the stored main colours. */
    void updateMainLightColours() noexcept;

    /** Lights 2 and 3 from a new fixed colour. */
    void setFixedLightColour (juce::Colour) noexcept;

    const MicroscopeLight& getLight (int index) const noexcept;
    MicroscopeMaterial& getMaterial (int index) noexcept;
    const MicroscopeMaterial& getMaterial (int index) const noexcept;

    /** Light k as a program receives it: in wireframe view the main lights (0 and 1) give a
        tenth of their colours, their distances kept.
    */
    MicroscopeLight lightAsApplied (int index, bool wireframe) const noexcept;

    /** Writes light k into the uniforms "lightAmbientColour", "lightDiffuseColour",
        "lightSpecularColour", "lightMaxDistance" (light 0) or those names with the suffix 2, 3
        or 4. GL thread, the program in use; names the program lacks are skipped.
    */
    void applyLight (int index, const UniformSet&, bool wireframe) const noexcept;

    /** Writes a material's colours and shininess, and where the program has them its
        reflectivity and rim ("materialReflectivity", "lightRimAmount", "lightRimThres",
        "lightRimColour"). GL thread, the program in use.
    */
    static void applyMaterial (const MicroscopeMaterial&, const UniformSet&) noexcept;
    void applyMaterial (int index, const UniformSet&) const noexcept;

    static MicroscopeLight mainLightFrom (ColourRGB) noexcept;
    static MicroscopeLight fixedLightFrom (ColourRGB) noexcept;

private:
    static int clampIndex (int index, int count) noexcept;

    MicroscopeLight lights[lightCount];
    MicroscopeMaterial materials[materialCount];
    ColourRGB mainLightColour, mainLightColour2, fixedLightColour;
};
