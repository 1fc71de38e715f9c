// The disc model: one of its four values per vertex, coloured by the heat-map ramp. Here the
// vignette darkens before the gamma.
#vertex___
#version 330

in vec3 aPosition;
in vec4 aDiscEDV;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;

out vec4 discEDV;

void main()
{
    discEDV = aDiscEDV;
    gl_Position = projectionMatrix * viewMatrix * modelMatrix * vec4 (aPosition, 1.0);
}

#fragment___
#version 330

in vec4 discEDV;

uniform vec2 resolution;
uniform int coarseViewMode;
uniform vec3 coldColour;
uniform vec3 normalColour;
uniform vec3 hotColour;
uniform vec4 coldHotThesholds;

out vec4 fragColour;

float vignette()
{
    vec2 p = gl_FragCoord.xy / max (resolution, vec2 (1.0));
    float q = p.x * p.y * (1.0 - p.x) * (1.0 - p.y);
    return 0.5 + 0.5 * smoothstep (0.0, 0.00032, q);
}

// A value on a threshold belongs to the band above it.
vec3 heatColour (float value, vec4 thresholds)
{
    if (value < thresholds.x)
        return coldColour;

    if (value < thresholds.y)
        return mix (coldColour, normalColour, (value - thresholds.x) / (thresholds.y - thresholds.x));

    if (value < thresholds.z)
        return normalColour;

    if (value < thresholds.w)
        return mix (normalColour, hotColour, (value - thresholds.z) / (thresholds.w - thresholds.z));

    return hotColour;
}

void main()
{
    float value = coarseViewMode == 0 ? discEDV.x
                : coarseViewMode == 1 ? discEDV.y
                : coarseViewMode == 2 ? discEDV.z
                                      : discEDV.w;

    vec3 colour = heatColour (value, coldHotThesholds) * vignette();
    fragColour = vec4 (pow (max (colour, vec3 (0.0)), vec3 (1.0 / 2.2)), 1.0);
}
