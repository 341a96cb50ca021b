#version 410 core
// Reveal history at input resolution: r = soft fading trail, g = this frame's change. A change
// counts only where several neighbours changed too, so isolated speckle is ignored.

uniform sampler2D curTex;
uniform sampler2D prevTex;
uniform sampler2D histTex;
uniform vec2 texel;
uniform float thr;
uniform float decay;  // per frame, already scaled to the frame interval
uniform float warm;

in vec2 uv;
out vec4 fragColor;

const vec3 kLumaWeights = vec3(0.299, 0.587, 0.114);

// The alpha term catches a dark keyed figure moving over transparent black, whose
// premultiplied luma hardly changes.
float changedAt(vec2 q) {
    vec4 c = texture(curTex, q);
    vec4 d = texture(prevTex, q);
    float change = max(abs(dot(c.rgb, kLumaWeights) - dot(d.rgb, kLumaWeights)), abs(c.a - d.a) * 0.8);
    return step(thr, change);
}

void main() {
    float n = 0.0;
    for (int j = -1; j <= 1; ++j) {
        for (int i = -1; i <= 1; ++i) {
            n += changedAt(uv + vec2(float(i), float(j)) * texel);
        }
    }
    float raw = smoothstep(2.5, 5.0, n) * warm;

    float hb = 0.5 * texture(histTex, uv).r +
               0.125 * (texture(histTex, uv + vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv - vec2(2.0 * texel.x, 0.0)).r +
                        texture(histTex, uv + vec2(0.0, 2.0 * texel.y)).r +
                        texture(histTex, uv - vec2(0.0, 2.0 * texel.y)).r);
    float h = max(raw, hb * decay);

    fragColor = vec4(h, raw, 0.0, 1.0);
}
