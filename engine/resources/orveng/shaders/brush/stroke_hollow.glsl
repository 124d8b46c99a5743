// Hollow look: the inside of the stroke (coverage in the stroke-mask
// surface "aaTex") takes the hollow colour, premultiplied with its own
// alpha.
vec4 hollowSource(vec4 src, vec2 uv, vec4 hollow)
{
    float inside = clamp(texture(aaTex, uv).a, 0.0, 1.0);
    return mix(src, hollow * src.a, inside);
}
