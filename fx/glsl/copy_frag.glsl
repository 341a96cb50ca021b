#version 410 core
// Copies the visible part of the host's input (it may sit in a larger allocated texture).

uniform sampler2D inputTexture;
uniform vec2 maxUV;

in vec2 uv;
out vec4 fragColor;

void main() {
    fragColor = texture(inputTexture, uv * maxUV);
}
