#version 410 core
// Low-passes the spring displacement once on the field grid: nine taps on a golden-angle spiral,
// the centre weighted twice, radius 0.04 in picture heights (x scaled by aspYX).

uniform sampler2D physTex;
uniform float aspYX;  // viewport height / width

in vec2 uv;
out vec4 fragColor;

const float kGoldenAngle = 2.39996;
const float kRadius = 0.04;

void main() {
    vec2 sum = vec2(0.0);
    float weight = 0.0;
    for (int k = 0; k < 9; ++k) {
        float angle = kGoldenAngle * float(k);
        float radius = k == 0 ? 0.0 : kRadius * sqrt(float(k) / 8.0);
        vec2 offset = vec2(cos(angle) * radius * aspYX, sin(angle) * radius);
        float w = k == 0 ? 2.0 : 1.0;
        sum += w * texture(physTex, clamp(uv + offset, 0.0, 1.0)).ba;
        weight += w;
    }
    fragColor = vec4(sum / weight, 0.0, 1.0);
}
