#version 410 core
// Stretches a scaled render over the host viewport; linear filtering does the upscale.

uniform sampler2D src;

in vec2 uv;
out vec4 fragColor;

void main() {
    fragColor = texture(src, uv);
}
