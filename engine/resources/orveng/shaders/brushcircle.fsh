#version 300 es
precision highp float;
// Brush cursor. The brush footprint (shape texture, or a round or square
// tip softened by hardness, optionally textured) gets an outline in the
// colour that stands out from the canvas under it; styles above 0 also
// show the footprint filled with the brush colour.
in vec2 vTexcoord;
in vec2 vShape;
in vec2 vCanvas;
out vec4 fragColor;
uniform sampler2D botTex;
uniform sampler2D shapeTex;
uniform sampler2D tex;
uniform int useShapeTex;
uniform int useTex;
uniform float texW;
uniform vec4 brushColor;
uniform int style;
uniform float opacity;
uniform float texScale;
uniform int texBlendType;
uniform vec2 depth;
uniform int squareBru;
uniform ivec2 revertTex;
uniform int useShapeColor;
uniform int rgb2Alpha;
uniform float hardness;
uniform vec4 bgColor;

const vec3 kLuma = vec3(0.299, 0.587, 0.114);

float footprint(out vec3 shapeRgb)
{
    shapeRgb = vec3(0.0);
    float a;
    if (useShapeTex == 1) {
        vec4 s = texture(shapeTex, vShape);
        a = rgb2Alpha == 1 ? 1.0 - dot(s.a > 0.0 ? s.rgb / s.a : vec3(1.0), kLuma) * s.a : s.a;
        shapeRgb = s.a > 0.0 ? s.rgb / s.a : vec3(0.0);
    } else {
        vec2 p = abs(vShape * 2.0 - 1.0);
        float r = squareBru == 1 ? max(p.x, p.y) : length(p);
        float h = clamp(hardness, 0.0, 0.999);
        a = 1.0 - smoothstep(h, 1.0, r);
    }
    if (revertTex.x == 1)
        a = 1.0 - a;
    if (useTex == 1 && texW > 0.0) {
        float t = texture(tex, vCanvas / (texW * max(texScale, 0.01))).r;
        if (revertTex.y == 1)
            t = 1.0 - t;
        t = clamp((t - 0.5) * (1.0 + depth.y) + 0.5, 0.0, 1.0);
        a *= mix(1.0, t, clamp(depth.x, 0.0, 1.0));
    }
    return clamp(a, 0.0, 1.0);
}

void main()
{
    vec3 shapeRgb;
    float a = footprint(shapeRgb);
    vec4 under = texture(botTex, vTexcoord);
    under = under + bgColor * (1.0 - under.a);
    vec4 ink = dot(under.rgb, kLuma) > 0.5 ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
    float edge = clamp(1.0 - abs(a - 0.5) / max(fwidth(a) * 1.5, 1e-3), 0.0, 1.0);
    vec4 fill = vec4(0.0);
    if (style > 0) {
        vec4 c = useShapeColor == 1 ? vec4(shapeRgb, 1.0) : brushColor;
        fill = c * a * clamp(opacity, 0.0, 1.0) * 0.5;
    }
    fragColor = ink * edge + fill * (1.0 - edge);
}
