#version 410 core
// Lists, for each screen tile of tileSize x tileSize pixels, the pieces the render pass must
// walk there, in two texels: the living pieces whose reach circle touches the tile and whose
// shape can show on it; and, on tiles with floor-shadow rows, every living piece near the floor
// whose shadow can reach the tile. Each row holds groups of kListGroup tiles side by side, their
// drawn lists first, then their shadow lists: the shadow lists above the floor are empty at once,
// and llvmpipe leaves the piece loop only when every fragment it shades together has. Tiles past
// the viewport's edge, which fill the last group, list nothing. One fragment per list; 24 piece
// bits per channel, stored as exact integers. The render pass repeats its own exact tests per
// pixel, so a list may hold more than needed but must never miss a piece.
//
// Where a shape can show: the render skips a piece wherever its strength ends at 0.001 or less.
// The strength is at most the shape's own mask plus, while the piece melts (life below 0.5), 0.35
// of the end-of-life blob, times the factors that melting and the last fade of the life apply,
// then times factors of at most 1. Outside the bounds below, each of the two times those life
// factors stays at or below 0.0004, so the strength is at most 0.0008 there. A dying piece's
// reach thus shrinks as its life factors fall.

uniform sampler2D s0Tex;  // pos.xy, vel.xy
uniform sampler2D s1Tex;  // life
uniform sampler2D s2Tex;  // size, phase seed
uniform sampler2D s3Tex;  // depth z
uniform vec2 viewSize;    // host viewport, pixels
uniform float tileSize;

uniform float aspect;
uniform float lastDt;
uniform float mStretch;
uniform float mExpand;
uniform float mFlutA;
uniform float mFlutW;
uniform float mLife;
uniform float mQuant;
uniform int mShape;

out vec4 fragColor;

const float DCAM = 2.0;
const int kPieces = 96;
const int kBitsPerChannel = 24;
const int kListGroup = 4;
// Covers the rounding between this pass and the render pass, which may differ in the last bits.
const float kReachSlack = 1.001;
const float kReachMargin = 1e-5;
const float kShapeSlack = 1.01;
// The share of the flutter's sway that covers the rounding of its phase between the passes.
const float kSwaySlack = 0.01;
// How near a grid line, in cells, the two passes may snap a centre into neighbouring cells.
const float kSnapEdge = 1e-3;
// The share of the strength each of the shape and the blob may keep outside its bound.
const float kPartFloor = 0.0004;
// Radii, in piece sizes, beyond which the end-of-life blob and each round shape stay below 0.0004.
const float kBlobRadius = 2.05;
const float kFragmentRadius = 0.95;  // jagged disc of at most 0.94
const float kSolidRadius = 0.85;     // polygon inside 0.82
const float kLeafRadius = 1.1;       // 0.42 wide, 1 long
const float kGasRadius = 2.0;        // three soft lobes
const float kLightRadius = 6.75;     // the inverse-square halo reaches furthest
const float kSandRadius = 1.0;
const float kPixelRadius = 1.0;  // a square of half-side 0.7
// Sparks: the streak's half-width where its profile falls below 0.0004.
const float kStreakHalfWidth = 1.2;
// A floor shadow's exponent beyond which exp() is exactly 0 in single precision (the smallest
// float is about exp(-103.3)), so the shadow changes nothing.
const float kShadowCutoff = 110.0;

// The tile: its centre and the radius of the circle through its corners, in aspect space.
vec2 tileCentre;
float tileRadius;

float distanceToSegment(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float len2 = dot(ab, ab);
    float t = len2 > 0.0 ? clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return distance(p, a + ab * t);
}

// True when some point within `radius` of the segment a-b may lie on the tile.
bool capsuleTouches(vec2 a, vec2 b, float radius) {
    return distanceToSegment(tileCentre, a, b) <= radius * kShapeSlack + tileRadius + kReachMargin;
}

// The radius beyond which a * exp(-k r^2) stays at or below `least`.
float bellRadius(float a, float k, float least) { return a > least ? sqrt(log(a / least) / k) : 0.0; }

// What the shape's mask and the blob's share must stay above to show, given the factors the
// render applies to both: (1 - 0.85 endB), then smoothstep(0, 0.3, life).
float leastShown(float life, float endB) {
    float lifeFactors = (1.0 - 0.85 * endB) * smoothstep(0.0, 0.3, life) * kShapeSlack;
    return lifeFactors > kPartFloor ? kPartFloor / lifeFactors : 1.0;
}

// The blob's share is at most 0.35 endB 0.85 exp(-1.6 r^2): lf is l stretched, never shorter.
float blobRadius(float endB, float least) {
    return min(kBlobRadius, bellRadius(0.2975 * endB * kShapeSlack, 1.6, least));
}

// Gas: three lobes, one at the centre and two at most 0.45 from it, divided by the square of the
// growth; each kept below a third of the least shown.
float gasRadius(float life, float least) {
    float grown = 1.0 + mExpand * (1.0 - life);
    float k = 0.32 / (grown * grown) * kShapeSlack;
    float third = least / 3.0;
    float r = max(bellRadius(k, 2.2, third), 0.45 + bellRadius(0.7 * k, 3.0, third));
    return min(kGasRadius, max(r, 0.4 + bellRadius(0.6 * k, 3.5, third)));
}

float roundShapeRadius(float life, float least) {
    if (mShape == 0) return kFragmentRadius;
    if (mShape == 1) return kSolidRadius;
    if (mShape == 2) return kLeafRadius;
    if (mShape == 4) return gasRadius(life, least);
    if (mShape == 5) return kLightRadius;
    if (mShape == 7) return kSandRadius;
    return kPixelRadius;
}

// Whether the piece's shape can show on the tile; cp its projected centre, vP its projected
// velocity, sz0 its projected size, persp its projection's scale, ph its phase seed.
bool shapeMayShow(vec2 cp, vec2 vP, float sz0, float persp, float life, float ph) {
    float spd = length(vP);
    float endB = 1.0 - smoothstep(0.0, 0.5, life);
    float sz = sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);
    float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
    bool moving = spd > 1e-4;
    vec2 e = moving ? vP / spd : vec2(0.0, 1.0);
    bool snapped = mQuant > 0.5;
    // The point the shape is drawn around: cp shifted sideways by this frame's flutter, or the
    // middle of the cell of a grid of cell q that cp lies in. Right by a grid line, the cell
    // next to it is covered too.
    vec2 centre = cp;
    float centreSlack;
    if (snapped) {
        float q = max(sz, 0.004);
        vec2 cell = cp / q;
        centre = (floor(cell) + 0.5) * q;
        vec2 fromLine = abs(fract(cell + 0.5) - 0.5);
        centreSlack = min(fromLine.x, fromLine.y) < kSnapEdge ? q * 1.415 : 0.0;
    } else {
        float sway = mFlutA / max(mFlutW, 1e-3);
        float age = (1.0 - life) * mLife;
        centre.x += sway * sin(mFlutW * age + ph) * persp;
        centreSlack = abs(sway) * persp * kSwaySlack;
    }
    bool melting = life < 0.51;
    float least = leastShown(life, endB);
    float blob = melting ? blobRadius(endB, least) * sz : 0.0;

    if (mShape == 3) {
        // A sphere stretched along its motion, not squeezed by the motion blur.
        float halfLength = sz * (mStretch * spd * 8.0 + blurLen);
        return capsuleTouches(centre - e * halfLength, centre + e * halfLength, sz + centreSlack) ||
               capsuleTouches(centre, centre, blob + centreSlack);
    }
    if (mShape == 6) {
        // A streak from len sizes behind its head to 0.3 len ahead, not squeezed either.
        float len = 1.0 + mStretch * spd * 14.0 + blurLen;
        return capsuleTouches(centre - e * len * sz, centre + e * 0.3 * len * sz,
                              kStreakHalfWidth * sz + centreSlack) ||
               capsuleTouches(centre, centre, blob + centreSlack);
    }
    // Round shapes: the motion blur squeezes the drawing coordinates along the motion, which
    // draws the shape longer by up to blurLen times its radius on each side.
    float radius = max(roundShapeRadius(life, least) * sz, blob);
    float halfLength = moving && !snapped ? radius * blurLen : 0.0;
    return capsuleTouches(centre - e * halfLength, centre + e * halfLength, radius + centreSlack);
}

void main() {
    // The tile's pixels with half a pixel around their centres, in uv and in aspect space.
    ivec2 texel = ivec2(floor(gl_FragCoord.xy));
    int inGroup = texel.x % (2 * kListGroup);
    bool shadowList = inGroup >= kListGroup;
    int column = texel.x / (2 * kListGroup) * kListGroup + inGroup % kListGroup;
    vec2 firstPixel = vec2(column, texel.y) * tileSize;
    vec2 lo = firstPixel / viewSize;
    vec2 hi = min(firstPixel + tileSize, viewSize) / viewSize;
    vec2 loP = vec2(lo.x * aspect, lo.y);
    vec2 hiP = vec2(hi.x * aspect, hi.y);
    tileCentre = (loP + hiP) * 0.5;
    tileRadius = distance(loP, hiP) * 0.5;
    if ((shadowList && lo.y >= 0.08) || firstPixel.x >= viewSize.x) {
        fragColor = vec4(0.0);
        return;
    }
    vec2 C = vec2(aspect * 0.5, 0.5);

    uint bits[4] = uint[4](0u, 0u, 0u, 0u);
    for (int i = 0; i < kPieces; ++i) {
        ivec2 piece = ivec2(i, 0);
        // A piece below 0.001 of its life casts no shadow, and a dead one is never drawn.
        float life = texelFetch(s1Tex, piece, 0).r;
        if (life <= 0.0) continue;
        vec4 s0 = texelFetch(s0Tex, piece, 0);
        float z = texelFetch(s3Tex, piece, 0).r;
        float persp = DCAM / max(DCAM + z, 0.35);
        vec2 cp = C + (vec2(s0.x * aspect, s0.y) - C) * persp;
        vec4 s2 = texelFetch(s2Tex, piece, 0);
        float sz0 = s2.r * persp;
        bool listed;
        if (shadowList) {
            // Low enough to cast one, and near enough sideways: across the floor the shadow is a
            // bell curve whose exponent grows with the square of the distance.
            float reach = sqrt(kShadowCutoff * max(sz0 * sz0 * 2.0, 1e-6));
            listed = s0.y - 0.03 < 0.2 &&
                     abs(clamp(cp.x, loP.x, hiP.x) - cp.x) <= reach * kShapeSlack + kReachMargin;
        } else {
            vec2 vP = vec2(s0.z * aspect, s0.w) * persp;
            float spd = length(vP);
            float ext =
                sz0 * (1.0 + mStretch * spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + spd * lastDt * 1.5;
            vec2 nearest = clamp(cp, loP, hiP);
            listed = distance(cp, nearest) <= ext * kReachSlack + kReachMargin &&
                     shapeMayShow(cp, vP, sz0, persp, life, s2.g);
        }
        if (listed) bits[i / kBitsPerChannel] |= 1u << uint(i % kBitsPerChannel);
    }
    fragColor = vec4(float(bits[0]), float(bits[1]), float(bits[2]), float(bits[3]));
}
