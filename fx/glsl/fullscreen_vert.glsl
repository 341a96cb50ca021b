#version 410 core
// Shared by every internal pass: the screen quad's clip position and its 0..1 picture coordinate.

layout(location = 0) in vec4 vPosition;
layout(location = 1) in vec2 vUV;

out vec2 uv;

void main() {
    uv = vUV;
    gl_Position = vPosition;
}
