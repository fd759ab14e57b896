/*
 * Holds the GLSL sources as string constants, in vertex and fragment pairs. The surface pair takes
 * the vertex layout that GpuCache uploads and the uniforms that ScenePass looks up by name, so a
 * changed location or name needs the same change there. Its fragment stage leaves early for the
 * outline, unlit and lightmapped modes, and only lit surfaces run the light loop.
 */
#pragma once
// The GLSL programs: lit, unlit and lightmapped surfaces with an outline mode, the interface, the
// sky.

namespace engine::gl::shaders {

// Must equal MAX_LIGHTS in the surface fragment shader, whose text cannot read this constant.
inline constexpr int kMaxLights = 8;

// Clip space spans 2 units across the viewport, so 3 pixels of 1200 are 3 * 2 / 1200 = 0.005;
// multiplying by clip.w cancels the perspective divide and keeps that width at any distance. A
// normal pointing almost straight along the view has no usable direction on screen and is left
// unnormalised to avoid dividing by zero.
inline constexpr const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec2 aUv2;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProjection;
uniform vec4 uTextureST;   // scale in xy, offset in zw
uniform float uOutlineWidth; // pixels; 0 for the surface itself
uniform vec2 uViewport;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec2 vUv2;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv * uTextureST.xy + uTextureST.zw;
    vColor = aColor;
    vUv2 = aUv2;
    vec4 clip = uViewProjection * world;
    if (uOutlineWidth > 0.0) {
        // Back faces pushed out along the normal, a constant number of pixels wide.
        vec2 direction = (uViewProjection * vec4(vNormal, 0.0)).xy;
        if (dot(direction, direction) > 1e-10) direction = normalize(direction);
        clip.xy += direction * uOutlineWidth * 2.0 / uViewport * clip.w;
    }
    gl_Position = clip;
}
)";

// Point and spot lights fade to zero at their range: at distance 5 of range 10 the factor is (1 -
// 0.25) squared, about 0.56. A spot with a half-angle cosine of 0.866 starts at zero there and is
// full from about 0.893, a fifth of the way to 1. Back faces flip their normal so both sides can
// be lit, and a light behind the surface adds neither diffuse nor shine.
inline constexpr const char* kSurfaceFragment = R"(#version 330 core
#define MAX_LIGHTS 8
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec2 vUv2;
uniform sampler2D uTexture;
uniform sampler2D uLightMap;
uniform vec4 uColor;
uniform int uMode;          // 0 lit, 1 unlit, 2 solid colour (outlines), 3 lightmapped
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform float uGloss;
uniform vec3 uEmission;     // added to the lit colour (black without "_EMISSION")
uniform int uLightCount;
uniform int uLightMask;
uniform vec4 uLightPosition[MAX_LIGHTS];  // w 0: xyz is the direction toward the light
uniform vec4 uLightColor[MAX_LIGHTS];     // rgb times intensity, w the range
uniform vec4 uLightSpot[MAX_LIGHTS];      // xyz the spot's axis, w the cosine of its half angle (-2: no cone)
out vec4 fragColor;
void main() {
    if (uMode == 2) { fragColor = uColor; return; }
    vec4 base = texture(uTexture, vUv) * uColor * vColor;
    if (uMode == 1) { fragColor = base; return; }
    // Baked light replaces the live lights.
    if (uMode == 3) { fragColor = vec4(base.rgb * texture(uLightMap, vUv2).rgb, base.a); return; }
    vec3 n = vNormal;
    float len = length(n);
    n = len > 1e-5 ? n / len : vec3(0.0, 1.0, 0.0);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = normalize(uCamera - vWorld);
    vec3 light = uAmbient;
    vec3 shine = vec3(0.0);
    for (int i = 0; i < uLightCount; ++i) {
        if ((uLightMask & (1 << i)) == 0) continue;
        vec3 l;
        float attenuation = 1.0;
        if (uLightPosition[i].w == 0.0) {
            l = uLightPosition[i].xyz;
        } else {
            vec3 d = uLightPosition[i].xyz - vWorld;
            float dist = length(d);
            l = d / max(dist, 1e-4);
            float r = clamp(1.0 - pow(dist / max(uLightColor[i].w, 1e-4), 2.0), 0.0, 1.0);
            attenuation = r * r;
            if (uLightSpot[i].w > -1.5) {
                float c = dot(-l, uLightSpot[i].xyz);
                attenuation *= smoothstep(uLightSpot[i].w, mix(uLightSpot[i].w, 1.0, 0.2), c);
            }
        }
        float diffuse = max(dot(n, l), 0.0);
        if (diffuse <= 0.0) continue;
        light += uLightColor[i].rgb * diffuse * attenuation;
        vec3 h = normalize(l + toEye);
        shine += uLightColor[i].rgb * pow(max(dot(n, h), 0.0), 48.0) * uGloss * attenuation;
    }
    fragColor = vec4(base.rgb * light + shine + uEmission, base.a);
}
)";

// Positions are in pixels from the bottom-left: on an 800 x 600 screen (0, 0) maps to (-1, -1) and
// (400, 300) to the centre.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vUv) * vColor; }
)";

// The corners (-1, -1), (3, -1) and (-1, 3) come from the vertex number alone and cover the whole
// viewport. vHeight runs from 0 at the bottom edge to 1 at the top; the rest is clipped.
inline constexpr const char* kSkyVertex = R"(#version 330 core
out float vHeight;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vHeight = p.y * 0.5 + 0.5;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The blend follows height on screen, so the gradient stays put when the camera tilts.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in float vHeight;
uniform vec3 uHorizon;
uniform vec3 uZenith;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uHorizon, uZenith, smoothstep(0.0, 1.0, vHeight)), 1.0); }
)";

}  // namespace engine::gl::shaders
