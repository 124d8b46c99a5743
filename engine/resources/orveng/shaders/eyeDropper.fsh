#version 300 es
precision highp float;
// Colour picker loupe: inside ring.x the scene around the pick point,
// magnified (the inner square spans the whole quad), with a cross of gap
// cross.x, arm cross.y and width cross.z; between ring.x and ring.y the
// two display colours (upper half color0, lower half color); transparent
// outside, so the snapshot under it stays.
in vec4 vCoord;
in vec2 vPixel;
out vec4 fragColor;
uniform sampler2D srcImg;
uniform vec2 center;
uniform vec4 cross;
uniform vec2 ring;
uniform vec4 color0;
uniform vec4 color;
uniform int useCurrentLayer;
uniform mat4 sceneUv2LayerUvMat;
uniform sampler2D currentLayer;

void main()
{
    vec2 d = vPixel - center;
    float r = length(d);
    if (r > ring.y) {
        fragColor = vec4(0.0);
        return;
    }
    if (r >= ring.x) {
        fragColor = d.y < 0.0 ? color0 : color;
        return;
    }
    vec4 c;
    if (useCurrentLayer == 1)
        c = texture(currentLayer, (sceneUv2LayerUvMat * vec4(vCoord.xy, 0.0, 1.0)).xy);
    else
        c = texture(srcImg, vCoord.xy);
    c = vec4(c.rgb + (1.0 - c.a), 1.0);
    vec2 a = abs(d);
    bool onCross = (a.x <= cross.z * 0.5 && a.y >= cross.x && a.y <= cross.x + cross.y)
                || (a.y <= cross.z * 0.5 && a.x >= cross.x && a.x <= cross.x + cross.y);
    if (onCross) {
        float l = dot(c.rgb, vec3(0.299, 0.587, 0.114));
        c = l > 0.5 ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(1.0);
    }
    fragColor = c;
}
