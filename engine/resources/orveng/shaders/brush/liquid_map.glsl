// How a displacement map stores a displacement (in pixels); "ccc" is the
// map's scale. A map of 8 bits a channel (scale 255) keeps signed steps
// around 128, since its unsigned channels would clamp every displacement
// below 0; larger scales belong to half-float maps, which keep the value
// as it is.
float liquidMapBias(float scale)
{
    return scale < 256.0 ? 128.0 / 255.0 : 0.0;
}

vec2 liquidMapRead(vec2 stored, float scale)
{
    return (stored - liquidMapBias(scale)) * scale;
}

vec4 liquidMapWrite(vec2 displacement, float scale)
{
    return vec4(displacement / scale + liquidMapBias(scale), 0.0, 1.0);
}
