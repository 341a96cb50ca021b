#version 410 core
// Motion field: r = fading, spreading trail; g = this frame's change of luma; b = this frame's
// luma, the reference for the next frame.

uniform sampler2D inputTexture;
uniform sampler2D prevTex;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float sens;
uniform float decay;  // per frame, already scaled to the frame interval
uniform float warm;

in vec2 uv;
out vec4 fragColor;

const vec3 kLumaWeights = vec3(0.299, 0.587, 0.114);

float lumaAt(vec2 p) {
    // Half a texel inside the picture's edge: filtering never blends in the allocation's padding.
    vec2 edge = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
    return dot(texture(inputTexture, min(clamp(p, 0.0, 1.0) * maxUV, edge)).rgb, kLumaWeights);
}

void main() {
    vec2 o = fieldTexel * 0.25;
    float lc = 0.25 * (lumaAt(uv + vec2(-o.x, -o.y)) + lumaAt(uv + vec2(o.x, -o.y)) +
                       lumaAt(uv + vec2(-o.x, o.y)) + lumaAt(uv + vec2(o.x, o.y)));
    vec4 p = texture(prevTex, uv);

    float thr = mix(0.14, 0.012, sens);
    float raw = smoothstep(thr, thr * 2.5 + 0.02, abs(lc - p.b)) * warm;

    // A little spatial spread so that moving limbs read as solid regions.
    float nb = 0.25 * (texture(prevTex, uv + vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv - vec2(fieldTexel.x, 0.0)).r +
                       texture(prevTex, uv + vec2(0.0, fieldTexel.y)).r +
                       texture(prevTex, uv - vec2(0.0, fieldTexel.y)).r);
    float hist = max(raw, mix(p.r, nb, 0.5) * decay);

    fragColor = vec4(hist, raw, lc, 1.0);
}
