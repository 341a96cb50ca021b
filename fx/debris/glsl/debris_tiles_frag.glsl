#version 410 core
// Lists, for each screen tile of tileSize x tileSize pixels, the pieces the render pass must
// walk there: living pieces whose reach circle touches the tile, and every living piece near
// the floor on tiles with floor-shadow rows. One fragment per tile; 24 piece bits per channel,
// stored as exact integers. The render pass repeats its own exact tests per pixel, so a list
// may hold more than needed but must never miss a piece.

uniform sampler2D s0Tex;  // pos.xy, vel.xy
uniform sampler2D s1Tex;  // life
uniform sampler2D s2Tex;  // size
uniform sampler2D s3Tex;  // depth z
uniform vec2 viewSize;    // host viewport, pixels
uniform float tileSize;

uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;

out vec4 fragColor;

const float DCAM = 2.0;
const int kPieces = 96;
const int kBitsPerChannel = 24;
// Covers the rounding between this pass and the render pass, which may differ in the last bits.
const float kReachSlack = 1.001;
const float kReachMargin = 1e-5;

void main() {
    // The tile's pixels with half a pixel around their centres, in uv and in aspect space.
    vec2 firstPixel = floor(gl_FragCoord.xy) * tileSize;
    vec2 lo = firstPixel / viewSize;
    vec2 hi = min(firstPixel + tileSize, viewSize) / viewSize;
    vec2 loP = vec2(lo.x * aspect, lo.y);
    vec2 hiP = vec2(hi.x * aspect, hi.y);
    bool shadowRows = lo.y < 0.08;
    vec2 C = vec2(aspect * 0.5, 0.5);

    uint bits[4] = uint[4](0u, 0u, 0u, 0u);
    for (int i = 0; i < kPieces; ++i) {
        ivec2 texel = ivec2(i, 0);
        // A piece below 0.001 of its life casts no shadow, and a dead one is never drawn.
        if (texelFetch(s1Tex, texel, 0).r <= 0.0) continue;
        vec4 s0 = texelFetch(s0Tex, texel, 0);
        float z = texelFetch(s3Tex, texel, 0).r;
        float persp = DCAM / max(DCAM + z, 0.35);
        vec2 cp = C + (vec2(s0.x * aspect, s0.y) - C) * persp;
        float spd = length(vec2(s0.z * aspect, s0.w) * persp);
        float sz0 = texelFetch(s2Tex, texel, 0).r * persp;
        float ext = sz0 * (1.0 + mStretch * spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + spd * lastDt * 1.5;
        vec2 nearest = clamp(cp, loP, hiP);
        bool reaches = distance(cp, nearest) <= ext * kReachSlack + kReachMargin;
        bool shadows = shadowRows && s0.y - 0.03 < 0.2;
        if (reaches || shadows) bits[i / kBitsPerChannel] |= 1u << uint(i % kBitsPerChannel);
    }
    fragColor = vec4(float(bits[0]), float(bits[1]), float(bits[2]), float(bits[3]));
}
