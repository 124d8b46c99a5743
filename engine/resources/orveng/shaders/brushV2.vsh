#version 300 es
// Brush dabs of the current stroke format: each dab is a quad of six
// vertices in canvas pixels; inTexcoord runs 0..1 across the dab.
in vec3 inPosition;
in vec2 inTexcoord;
in float inTexOffset;
in float halfLineWidth;
in vec2 inOriCent;
in vec2 inCent;
in vec2 inTexcoord1;
in float inOpacity;
in vec4 inColorHSVRand;
in float inSSS;
in vec2 inOriCent2;
in vec2 pressu;
in float inRoundness;
in vec2 inTiltParams;

uniform mat4 mvpMatrix;
uniform float shapeSize;
uniform float opacity;
uniform sampler2D baseImage;
uniform vec2 texWidth;
uniform float texScale;

out vec2 vStamp;       // -1..1 across the dab
out vec2 vShapeUv;     // shape texture coordinates
out float vRadius;
out float vOpacity;
out vec4 vColorRand;
out vec2 vPressure;
out float vRoundness;
out vec2 vCent;
out vec2 vOriCent;
out vec2 vSmudgeShift; // texture-space step from the pickup point to the dab
out vec2 vTilt;
out float vTexOffset;
out vec2 vTexcoord1;
out float vSmudge;
out vec4 vCenterTex;
out float vDither;

void main()
{
    vStamp = inTexcoord * 2.0 - 1.0;
    // With a shape of known size the corners carry its content rect;
    // otherwise the shape spans the dab.
    vShapeUv = shapeSize > 1.0 ? inTexcoord1 : inTexcoord;
    vRadius = halfLineWidth;
#ifdef TMB_BRU
    vOpacity = 1.0;
#elif defined(ENGINE_0)
    vOpacity = inOpacity * opacity;
#else
    vOpacity = inOpacity;
#endif
#ifndef TRANSMIT
    // Only a transmitting brush may build up past full strength per dab.
    vOpacity = clamp(vOpacity, 0.0, 1.0);
#endif
    vColorRand = inColorHSVRand;
    vPressure = pressu;
    vRoundness = inRoundness;
    vCent = inCent;
    vOriCent = inOriCent;
    vTilt = inTiltParams;
    vTexOffset = inTexOffset;
    vTexcoord1 = inTexcoord1;
    vSmudge = inSSS;
#if defined(SUPPORT_VTF)
    // The texture value at the dab centre, for brushes that sample it there.
    vCenterTex = textureLod(baseImage, inCent / max(texWidth * texScale, vec2(1.0)), 0.0);
#else
    vCenterTex = vec4(1.0);
#endif
#ifdef USE_COL_DITHER
    vDither = fract(sin(dot(inCent, vec2(12.9898, 78.233))) * 43758.5453);
#else
    vDither = 0.0;
#endif
    gl_Position = mvpMatrix * vec4(inPosition, 1.0);
    // Clip-space difference halved is the step in texture coordinates,
    // whatever way the projection turns the rows.
    vec4 here = mvpMatrix * vec4(inOriCent, 0.0, 1.0);
    vec4 pickup = mvpMatrix * vec4(inOriCent2, 0.0, 1.0);
    vSmudgeShift = (here.xy / here.w - pickup.xy / pickup.w) * 0.5;
}
