// The room box around the scene: the cube map of the room lit by the four lights, with its
// reflective parts mirroring the room. Gamma and vignette as for the lacquer.
#vertex___
#version 330

in vec3 aPosition;
in vec3 aNormal;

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
out vec3 reflPos;
out vec3 reflNormal;
out vec3 texCoords;
out vec3 LightPos;
out vec3 LightPos2;
out vec3 LightPos3;
out vec3 LightPos4;

void main()
{
    vec4 world = modelMatrix * vec4 (aPosition, 1.0);
    vec4 viewPosition = viewMatrix * world;

    FragPos = viewPosition.xyz;
    normalOut = mat3 (normalMatrix) * aNormal;
    reflPos = world.xyz;
    reflNormal = (modelMatrix * vec4 (aNormal, 0.0)).xyz;

    // The position in the box is the direction into the cube map.
    texCoords = aPosition;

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
in vec3 reflPos;
in vec3 reflNormal;
in vec3 texCoords;
in vec3 LightPos;
in vec3 LightPos2;
in vec3 LightPos3;
in vec3 LightPos4;

uniform samplerCube materialTex;
uniform samplerCube reflectivityTex;
uniform vec3 cameraPos;
uniform vec2 resolution;

uniform vec3 materialAmbientColour;
uniform vec3 materialDiffuseColour;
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
const vec3 boxMax = vec3 (1.2, 1.2, 1.2);
const vec3 boxMin = vec3 (-1.2, -1.2, 1.2);

// A zero-length vector has no direction: it takes the fallback instead of becoming NaN.
vec3 safeNormalize (vec3 v, vec3 fallback)
{
    float len = length (v);
    return len > tinyLength ? v / len : fallback;
}

// Blinn-Phong point light, linear in the distance: full strength at maxDistance.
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
                  + max (dot (n, l), 0.0) * diffuse * materialDiffuseColour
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

// The cube map of the room was taken from the origin: the reflected ray is followed to the box
// around it, and the point it meets gives the look-up direction.
vec3 roomDirection (vec3 position, vec3 normal)
{
    vec3 r = reflect (position - cameraPos, safeNormalize (normal, vec3 (0.0, 0.0, 1.0)));
    r = vec3 (abs (r.x) < 1e-6 ? 1e-6 : r.x, abs (r.y) < 1e-6 ? 1e-6 : r.y, abs (r.z) < 1e-6 ? 1e-6 : r.z);
    vec3 toMax = (boxMax - position) / r;
    vec3 toMin = (boxMin - position) / r;
    vec3 furthest = max (toMax, toMin);
    float distance = min (min (furthest.x, furthest.y), furthest.z);
    return position + r * distance;
}

float linearstep (float a, float b, float x)
{
    return clamp ((x - a) / (b - a), 0.0, 1.0);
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
    vec3 n = safeNormalize (normalOut, vec3 (0.0, 0.0, 1.0));
    vec3 v = safeNormalize (-FragPos, vec3 (0.0, 0.0, 1.0));

    vec3 colour = allLights (n, v) * texture (materialTex, texCoords).rgb;
    colour += texture (materialTex, roomDirection (reflPos, reflNormal)).rgb * texture (reflectivityTex, texCoords).rgb;

    fragColour = vec4 (gammaCorrected (colour) * vignette(), 1.0);
}
