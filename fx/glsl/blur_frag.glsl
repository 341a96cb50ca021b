#version 410 core
// One axis of two separable Gaussians at once: a small one (sigma 2 texels) into g and a wide
// one (sigma 4 taps at a 3-texel stride, about 12 texels) into b. The horizontal pass blurs the
// mask r; the vertical pass continues each blur from its own channel. r and a pass through.

uniform sampler2D src;
uniform vec2 dir;         // one texel along the blur axis
uniform float passIndex;  // 0 horizontal, 1 vertical

in vec2 uv;
out vec4 fragColor;

const int kSmallRadius = 4;
const int kWideRadius = 7;
const float kWideStride = 3.0;

void main() {
    vec4 c = texture(src, uv);
    bool horizontal = passIndex < 0.5;

    float smallSum = 0.0;
    float smallWeight = 0.0;
    for (int i = -kSmallRadius; i <= kSmallRadius; ++i) {
        float w = exp(-float(i * i) / 8.0);
        vec4 t = texture(src, uv + dir * float(i));
        smallSum += w * (horizontal ? t.r : t.g);
        smallWeight += w;
    }

    float wideSum = 0.0;
    float wideWeight = 0.0;
    for (int i = -kWideRadius; i <= kWideRadius; ++i) {
        float w = exp(-float(i * i) / 32.0);
        vec4 t = texture(src, uv + dir * float(i) * kWideStride);
        wideSum += w * (horizontal ? t.r : t.b);
        wideWeight += w;
    }

    fragColor = vec4(c.r, smallSum / smallWeight, wideSum / wideWeight, c.a);
}
