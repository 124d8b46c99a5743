// Body of the handle-icon programs: the icon, premultiplied as loaded, at
// the coordinates the vertex stage passes on.
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D tex;

void main()
{
    fragColor = texture(tex, vUv);
}
