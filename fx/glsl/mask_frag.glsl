#version 410 core
// Mask field: r = coverage of the person, a = premultiplied luma, each averaged over a 2 x 2
// supersample of the input inside the field texel. g and b are filled by the blur passes.

uniform sampler2D inputTexture;
uniform vec2 maxUV;
uniform vec2 fieldTexel;
uniform float maskMode;  // 0 alpha, 1 luma key, 2 full frame
uniform float lumaKey;

in vec2 uv;
out vec4 fragColor;

const vec3 kLumaWeights = vec3(0.299, 0.587, 0.114);
const float kKeyHalfWidth = 0.04;

void addTap(vec2 p, int mode, inout float maskSum, inout float lumaSum) {
    // Half a texel inside the picture's edge: filtering never blends in the allocation's padding.
    vec2 edge = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
    vec4 c = texture(inputTexture, min(clamp(p, 0.0, 1.0) * maxUV, edge));
    vec3 straight = c.a > 1e-4 ? c.rgb / c.a : vec3(0.0);
    float luma = dot(straight, kLumaWeights);
    float coverage = 1.0;
    if (mode == 0) {
        coverage = c.a;
    } else if (mode == 1) {
        // Fully transparent pixels never key in, whatever colour they carry.
        coverage = smoothstep(lumaKey - kKeyHalfWidth, lumaKey + kKeyHalfWidth, luma) * step(1e-4, c.a);
    }
    maskSum += coverage;
    lumaSum += luma * c.a;
}

void main() {
    vec2 o = fieldTexel * 0.25;
    int mode = int(maskMode + 0.5);
    float maskSum = 0.0;
    float lumaSum = 0.0;
    addTap(uv + vec2(-o.x, -o.y), mode, maskSum, lumaSum);
    addTap(uv + vec2(o.x, -o.y), mode, maskSum, lumaSum);
    addTap(uv + vec2(-o.x, o.y), mode, maskSum, lumaSum);
    addTap(uv + vec2(o.x, o.y), mode, maskSum, lumaSum);
    fragColor = vec4(maskSum * 0.25, 0.0, 0.0, lumaSum * 0.25);
}
