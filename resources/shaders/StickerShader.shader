// The label: its texture lit by the four lights, gamma and vignette.
#vertex___
#version 330

in vec3 aPosition;
in vec3 aNormal;
in vec2 aUV;

uniform mat4 projectionMatrix;
uniform mat4 viewMatrix;
uniform mat4 modelMatrix;
uniform mat4 normalMatrix;
uniform vec3 lightPos;
uniform vec3 lightPos2;
uniform vec3 lightPos3;
uniform vec3 lightPos4;

out vec3 FragPos;
out vec3 normalOut;
out vec3 normalBackOut;
out vec2 uvOut;
out vec3 LightPos;
out vec3 LightPos2;
out vec3 LightPos3;
out vec3 LightPos4;

void main()
{
    vec4 viewPosition = viewMatrix * modelMatrix * vec4 (aPosition, 1.0);

    FragPos = viewPosition.xyz;
    normalOut = mat3 (normalMatrix) * aNormal;
    normalBackOut = mat3 (normalMatrix) * vec3 (0.0, 0.0, 1.0);
    uvOut = aUV;

    LightPos = (viewMatrix * vec4 (lightPos, 1.0)).xyz;
    LightPos2 = (viewMatrix * vec4 (lightPos2, 1.0)).xyz;
    LightPos3 = (viewMatrix * vec4 (lightPos3, 1.0)).xyz;
    LightPos4 = (viewMatrix * vec4 (lightPos4, 1.0)).xyz;

    gl_Position = projectionMatrix * viewPosition;
}

#fragment___
#version 330

in vec3 FragPos;
in vec3 normalOut;
in vec3 normalBackOut;
in vec2 uvOut;
in vec3 LightPos;
in vec3 LightPos2;
in vec3 LightPos3;
in vec3 LightPos4;

uniform sampler2D materialTex;
uniform bool flatShading;
uniform bool normalsMode;
uniform vec2 resolution;

uniform vec3 materialAmbientColour;
uniform vec3 materialSpecularColour;
uniform float materialShininess;

uniform vec3 lightAmbientColour;
uniform vec3 lightDiffuseColour;
uniform vec3 lightSpecularColour;
uniform float lightMaxDistance;
uniform vec3 lightAmbientColour2;
uniform vec3 lightDiffuseColour2;
uniform vec3 lightSpecularColour2;
uniform float lightMaxDistance2;
uniform vec3 lightAmbientColour3;
uniform vec3 lightDiffuseColour3;
uniform vec3 lightSpecularColour3;
uniform float lightMaxDistance3;
uniform vec3 lightAmbientColour4;
uniform vec3 lightDiffuseColour4;
uniform vec3 lightSpecularColour4;
uniform float lightMaxDistance4;

out vec4 fragColour;

const float tinyLength = 1e-12;

// A zero-length vector has no direction: it takes the fallback instead of becoming NaN.
vec3 safeNormalize (vec3 v, vec3 fallback)
{
    float len = length (v);
    return len > tinyLength ? v / len : fallback;
}

// Blinn-Phong point light, linear in the distance: full strength at maxDistance. The colour
// of the label comes from its texture, so the diffuse term takes the light colour alone.
vec3 pointLight (vec3 position, vec3 ambient, vec3 diffuse, vec3 specular, float maxDistance, vec3 n, vec3 v)
{
    vec3 toLight = position - FragPos;
    float distance = length (toLight);

    if (distance <= tinyLength)
        return vec3 (0.0);

    vec3 l = toLight / distance;
    vec3 h = safeNormalize (l + v, vec3 (0.0));
    float facing = max (dot (n, h), 0.0);
    float highlight = facing > 0.0 ? pow (facing, materialShininess) : 0.0;

    vec3 colour = ambient * materialAmbientColour
                  + max (dot (n, l), 0.0) * diffuse
                  + specular * highlight * materialSpecularColour;

    return colour * (maxDistance / distance);
}

vec3 allLights (vec3 n, vec3 v)
{
    return pointLight (LightPos, lightAmbientColour, lightDiffuseColour, lightSpecularColour, lightMaxDistance, n, v)
           + pointLight (LightPos2, lightAmbientColour2, lightDiffuseColour2, lightSpecularColour2, lightMaxDistance2, n, v)
           + pointLight (LightPos3, lightAmbientColour3, lightDiffuseColour3, lightSpecularColour3, lightMaxDistance3, n, v)
           + pointLight (LightPos4, lightAmbientColour4, lightDiffuseColour4, lightSpecularColour4, lightMaxDistance4, n, v);
}

vec3 gammaCorrected (vec3 colour)
{
    return pow (max (colour, vec3 (0.0)), vec3 (1.0 / 2.2));
}

float vignette()
{
    vec2 p = gl_FragCoord.xy / max (resolution, vec2 (1.0));
    float q = p.x * p.y * (1.0 - p.x) * (1.0 - p.y);
    return 0.5 + 0.5 * smoothstep (0.0, 0.00032, q);
}

void main()
{
    vec3 n = safeNormalize (gl_FrontFacing ? normalOut : normalBackOut, vec3 (0.0, 0.0, 1.0));
    vec3 v = safeNormalize (-FragPos, vec3 (0.0, 0.0, 1.0));
    vec3 colour;

    if (flatShading)
    {
        if (! gl_FrontFacing)
            colour = vec3 (1.0, 0.5, 0.5);
        else if (normalsMode)
            colour = n * 0.5 + 0.5;
        else
            colour = vec3 (0.8);
    }
    else if (normalsMode)
    {
        colour = n * 0.5 + 0.5;
    }
    else
    {
        // The paper shows at most its own colour: the main lights, swung close over the label
        // in the groove view, reach it at three times their strength and would burn the print
        // out to white.
        colour = min (allLights (n, v), vec3 (1.0)) * texture (materialTex, uvOut).rgb;
    }

    fragColour = vec4 (gammaCorrected (colour) * vignette(), 1.0);
}
