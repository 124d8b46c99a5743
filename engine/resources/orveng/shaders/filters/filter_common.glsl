// Shared inputs and output mixing of the filter programs. Colours are
// premultiplied. A filter computes its result, then restrictToPaintedArea
// keeps the unfiltered colour outside the selection and, in pen mode,
// wherever the brush has not painted.
in vec2 vTexcoord;
out vec4 fragColor;

uniform sampler2D selMask;
uniform int useSelMask;
uniform int penMode;
uniform int useMaskA;
uniform sampler2D penModeMaskA;
uniform sampler2D penModeMask0;
uniform sampler2D penModeMask1;
uniform float bruOpa;
uniform int useBruOpa;
uniform int useShapeColor;

const vec3 kLumaWeights = vec3(0.299, 0.587, 0.114);

vec3 unpremultiply(vec4 c)
{
    return c.a > 0.0 ? clamp(c.rgb / c.a, 0.0, 1.0) : vec3(0.0);
}

vec4 premultiply(vec3 rgb, float a)
{
    return vec4(clamp(rgb, 0.0, 1.0) * a, a);
}

// How much of the brush covers this pixel. Stroke masks hold coverage in
// alpha whether they were drawn with the brush colour or a shape colour.
float strokeCoverage(vec2 uv)
{
    float cover;
    if (useMaskA == 1)
        cover = texture(penModeMaskA, uv).a;
    else
        cover = max(texture(penModeMask0, uv).a, texture(penModeMask1, uv).a);
    if (useShapeColor == 1 && useMaskA == 0)
        cover = max(cover, texture(penModeMask1, uv).a);
    if (useBruOpa == 1)
        cover *= bruOpa;
    return clamp(cover, 0.0, 1.0);
}

vec4 restrictToPaintedArea(vec4 original, vec4 filtered, vec2 uv)
{
    float weight = 1.0;
    // The selection mask keeps what is left out in its alpha.
    if (useSelMask == 1)
        weight *= 1.0 - texture(selMask, uv).a;
    if (penMode > 0)
        weight *= strokeCoverage(uv);
    return mix(original, filtered, weight);
}
