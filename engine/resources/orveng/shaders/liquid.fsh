#version 300 es
precision highp float;
// One liquify dab. The map holds, per pixel, the displacement (in pixels,
// stored as brush/liquid_map.glsl says) from the pixel to where the picture
// is sampled. A dab moves the sampling points under it: push (0) along the
// drag, bloat (1) away from the centre, pinch (2) toward it, twirl (3
// clockwise, 4 counter-clockwise) around it, restore (5) back to rest. The
// result at a pixel reads the previous map where that pixel's content came
// from.
in vec2 vPixel;
in vec2 vOriCent;
in vec2 vCent;
flat in int vBrushType;
uniform sampler2D uvTex;
uniform sampler2D selMask;
uniform float radius;
uniform vec2 canvSize;
uniform int useSelMask;
uniform float streng;
uniform int ver;
uniform float ccc;
uniform vec2 texOffs;
out vec4 fragColor;

#include "brush/liquid_map.glsl"

// Grid pixels already hold the margin (texOffs.x cells on each side); the
// canvas-sized selection mask spans the grid less twice the margin.
vec2 displacementAt(vec2 pixel)
{
    return liquidMapRead(texture(uvTex, pixel / canvSize).rg, ccc);
}

vec2 canvasUv(vec2 pixel)
{
    return (pixel - texOffs.x) / max(canvSize - texOffs.y, vec2(1.0));
}

float dabWeight(float d)
{
    float t = clamp(d / max(radius, 0.001), 0.0, 1.0);
#ifdef OLD_LIQUEFY
    return 1.0 - t;
#else
    float k = 1.0 - t * t;
    return k * k;
#endif
}

void main()
{
    vec2 p = floor(vPixel) + 0.5;
    vec2 rel = p - vCent;
    float w = dabWeight(length(rel)) * clamp(streng, 0.0, 1.0);
    // The selection mask keeps what is left out in its alpha.
    if (useSelMask == 1)
        w *= 1.0 - texture(selMask, canvasUv(p)).a;
    vec2 from = p;
    if (vBrushType == 0)
        from = p - w * (vCent - vOriCent);
    else if (vBrushType == 1)
        from = vCent + rel * (1.0 - 0.5 * w);
    else if (vBrushType == 2)
        from = vCent + rel * (1.0 + 0.5 * w);
    else if (vBrushType == 3 || vBrushType == 4) {
        float a = (vBrushType == 3 ? -1.0 : 1.0) * w * 0.5;
        from = vCent + mat2(cos(a), sin(a), -sin(a), cos(a)) * rel;
    }
    vec2 d = displacementAt(from) + from - p;
    if (vBrushType == 5)
        d = displacementAt(p) * (1.0 - w);
    fragColor = liquidMapWrite(d, ccc);
}
