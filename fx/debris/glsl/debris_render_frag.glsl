#version 410 core
// Draws the debris over the effect image into the host's framebuffer. Each piece is shaped by
// its material (mShape), projected by its depth, blurred along its motion, lit like a flat
// object in the room or glowing; pieces behind the body go under the effect image, pieces
// flying at the camera over it, with a soft contact shadow on the floor.
// A pixel walks only the pieces its screen tile lists (tileTex: per tile a texel of pieces to
// draw and a texel of pieces that may cast a floor shadow, in groups of kListGroup tiles, drawn
// lists first; 24 piece bits per channel), in index order; a tile that lists every piece gives the same picture, only slower.
// Built with DEBRIS_NO_PIECES, it is the composite alone: what this program draws where no list
// names a piece, without the walks, which llvmpipe runs at least once at every pixel.

uniform sampler2D fxTex;     // effect image, premultiplied
uniform sampler2D atlasTex;  // 12 x 8 cells of 32 x 32 texels, one per piece
uniform sampler2D s0Tex;     // pos.xy, vel.xy
uniform sampler2D s1Tex;     // life, gravity, angle, spin
uniform sampler2D s2Tex;     // size, phase seed, spawned, life-span factor
uniform sampler2D s3Tex;     // depth z, depth velocity, tilt, tilt speed
uniform sampler2D tileTex;   // the two piece lists of each tile of tileSize pixels
uniform vec2 viewSize;       // host viewport, pixels
uniform float tileSize;

uniform float aspect;
uniform float ptime;
uniform float lastDt;
uniform float mLife;
uniform float mStretch;
uniform float mExpand;
uniform float mTwinkle;
uniform float mAdditive;
uniform float mQuant;
uniform float mFlutA;
uniform float mFlutW;
uniform int mShape;

// The plug-in builds one program per shape with DEBRIS_SHAPE set: llvmpipe runs every branch of a
// chain it cannot rule out when compiling, so one program for all shapes would pay for all nine.
// Only the fixed shape's branch survives; its test of mShape stays, so that the branch's values
// meet the code after it just as they do in the program for all shapes, and round the same.
// Glowing shapes (5, 6), gas (4, which glows at least by half in every material) and the sphere
// (3) are never lit like flat objects, so their programs leave that code out: llvmpipe would run
// it for every piece at every pixel, lit or not.
#ifdef DEBRIS_SHAPE
#define SHAPE_IS(n) (DEBRIS_SHAPE == n && mShape == n)
#define SHAPE_IS_OTHER (DEBRIS_SHAPE < 0 || DEBRIS_SHAPE > 7)
#define SHAPE_MAY_BE_LIT (DEBRIS_SHAPE != 3 && DEBRIS_SHAPE != 4 && DEBRIS_SHAPE != 5 && DEBRIS_SHAPE != 6)
#define SHAPE_READS_ROOM (SHAPE_MAY_BE_LIT || DEBRIS_SHAPE == 3)
// Only leaves (2) flutter; every other material's flutter is 0, which adds nothing.
#define SHAPE_FLUTTERS (DEBRIS_SHAPE == 2)
// The sphere (3) and the streak (6) stretch themselves; only the pixel (8) snaps to a grid.
#define SHAPE_SQUEEZES (DEBRIS_SHAPE != 3 && DEBRIS_SHAPE != 6)
#define SHAPE_SNAPS (DEBRIS_SHAPE == 8)
#else
#define SHAPE_IS(n) (mShape == n)
#define SHAPE_IS_OTHER true
#define SHAPE_MAY_BE_LIT (1 == 1)
#define SHAPE_READS_ROOM (1 == 1)
#define SHAPE_FLUTTERS (1 == 1)
#define SHAPE_SQUEEZES (1 == 1)
#define SHAPE_SNAPS (1 == 1)
#endif

in vec2 uv;
out vec4 fragColor;

const float DCAM = 2.0;                       // camera distance, frame heights from the body
const vec3 Lk = vec3(-0.4472, 0.6202, 0.6202);  // key light, used as it is (length about 0.98)
const vec2 kCells = vec2(12.0, 8.0);
const float kPi = 3.14159;
const float kTwoPi = 6.28318;
const int kBitsPerChannel = 24;
const int kListGroup = 4;

float h21(vec2 p) {
    p = fract(p * vec2(123.34, 456.21));
    p += dot(p, p + 45.32);
    return fract(p.x * p.y);
}

// Straight colour from premultiplied.
vec3 unpm(vec4 c, vec3 dflt) { return c.a > 1e-3 ? c.rgb / c.a : dflt; }

// Defined everywhere, so that every driver gives the same angle at the origin.
float satan(float y, float x) { return abs(x) + abs(y) < 1e-20 ? 0.0 : atan(y, x); }

vec2 P;
vec4 front = vec4(0.0);
vec4 back = vec4(0.0);
float floorShadow = 0.0;
vec3 glowF = vec3(0.0);
vec3 glowB = vec3(0.0);

// The room light around the pixel and the floor's light below it, the same for every piece: read
// once per pixel before the walk, since llvmpipe would run a read guarded inside the walk anew
// for every piece.
vec3 envLight = vec3(0.0);
vec3 floorLight = vec3(0.0);
void readRoom() {
    vec4 envS = texture(fxTex, uv + vec2(0.05 / aspect, 0.0)) + texture(fxTex, uv - vec2(0.05 / aspect, 0.0)) +
                texture(fxTex, uv + vec2(0.0, 0.05)) + texture(fxTex, uv - vec2(0.0, 0.05));
    envLight = unpm(envS * 0.25, vec3(0.0)) * min(envS.a * 0.25 + 0.15, 1.0);
#if SHAPE_MAY_BE_LIT
    floorLight = unpm(texture(fxTex, vec2(uv.x, 0.04)), envLight) * 0.25;
#endif
}

vec4 atlasAt(vec2 tile, vec2 cellUV) { return texture(atlasTex, (tile + cellUV) / kCells); }

// The soft contact shadow of a piece near the floor, on the rows just above it. It takes no part
// in the culling of drawPiece, and the darkest shadow wins whatever the order.
void castShadow(int i) {
    ivec2 texel = ivec2(i, 0);
    vec2 pos = texelFetch(s0Tex, texel, 0).xy;
    float size = texelFetch(s2Tex, texel, 0).r;
    float z = texelFetch(s3Tex, texel, 0).r;

    vec2 C = vec2(aspect * 0.5, 0.5);
    float persp = DCAM / max(DCAM + z, 0.35);
    vec2 cp = C + (vec2(pos.x * aspect, pos.y) - C) * persp;
    float sz0 = size * persp;
    float hgt = pos.y - 0.03;
    if (hgt < 0.2 && uv.y < 0.08) {
        float life = texelFetch(s1Tex, texel, 0).r;
        vec2 sp = vec2(P.x - cp.x, (P.y - 0.03) * 5.0);
        floorShadow = max(floorShadow, exp(-dot(sp, sp) / max(sz0 * sz0 * 2.0, 1e-6)) *
                                           exp(-max(hgt, 0.0) * 12.0) * step(0.001, life) * 0.5);
    }
}

void drawPiece(int i) {
    ivec2 texel = ivec2(i, 0);
    vec4 s0 = texelFetch(s0Tex, texel, 0);
    vec4 s2 = texelFetch(s2Tex, texel, 0);
    vec4 s3 = texelFetch(s3Tex, texel, 0);
    vec2 pos = s0.xy;
    float size = s2.r;
    float ph = s2.g;
    float z = s3.r;

    vec2 C = vec2(aspect * 0.5, 0.5);
    float persp = DCAM / max(DCAM + z, 0.35);  // nearer is bigger
    vec2 cp = C + (vec2(pos.x * aspect, pos.y) - C) * persp;
    vec2 vP = vec2(s0.z * aspect, s0.w) * persp;
    float spd = length(vP);
    float sz0 = size * persp;
    float ext = sz0 * (1.0 + mStretch * spd * 8.0) * (1.0 + mExpand) * 1.7 + mFlutA * 0.2 + spd * lastDt * 1.5;
    vec2 dp0 = P - cp;
    if (dot(dp0, dp0) > ext * ext) return;
    vec4 s1 = texelFetch(s1Tex, texel, 0);
    float life = s1.r;
    if (life <= 0.0) return;

    float age = (1.0 - life) * mLife;
    float endB = 1.0 - smoothstep(0.0, 0.5, life);  // rises over the last half of the life
    float sz = sz0 * (1.0 + mExpand * (1.0 - life)) * (1.0 + 0.35 * endB);

#if SHAPE_FLUTTERS
    vec2 fl = vec2(mFlutA / max(mFlutW, 1e-3) * sin(mFlutW * age + ph), 0.0) * persp;
    vec2 dp = dp0 - fl;
#else
    vec2 dp = dp0;
#endif

    // One frame of shutter: the piece is squeezed, hence drawn longer, along its travel.
    float blurLen = spd * lastDt * 0.5 / max(sz, 1e-4);
#if SHAPE_SQUEEZES
    if (!(spd <= 1e-4 || mShape == 3 || mShape == 6)) {
        vec2 e = vP / spd;
        dp -= e * dot(dp, e) * (1.0 - 1.0 / (1.0 + blurLen));
    }
#endif
#if SHAPE_SNAPS
    if (mQuant > 0.5) {
        float q = max(sz, 0.004);
        dp = P - (floor(cp / q) + 0.5) * q;
    }
#endif

#if SHAPE_FLUTTERS
    float ang = s1.b + (mFlutW > 0.0 ? 0.7 * sin(mFlutW * age + ph * 1.3) : 0.0);
    float tilt = s3.b + (mFlutW > 0.0 ? 0.9 * sin(mFlutW * 0.7 * age + ph) : 0.0);
#else
    float ang = s1.b;
    float tilt = s3.b;
#endif
    float ct = cos(tilt);
    float fore = max(abs(ct), mShape == 2 ? 0.38 : 0.2);  // leaves glide mostly face-on
    float ca = cos(ang);
    float sa = sin(ang);
    vec2 l = vec2(ca * dp.x + sa * dp.y, -sa * dp.x + ca * dp.y) / sz;
    vec2 lf = vec2(l.x / fore, l.y);

    vec3 nrm = normalize(vec3(ca * sin(tilt), sa * sin(tilt), ct));
    float dif = abs(dot(nrm, Lk));
    float backside = ct < 0.0 ? 0.62 : 1.0;

    vec2 tile = vec2(float(i % 12), float(i / 12));
    vec2 tuv = clamp(lf * 0.5 + 0.5, 0.02, 0.98);
    vec4 centre = atlasAt(tile, vec2(0.5));
    float m = 0.0;
    vec4 c = vec4(0.0);
    float thick = 0.0;
    float emissive = 0.0;
    if (SHAPE_IS(0)) {
        // Jagged disc.
        float th = satan(lf.y, lf.x);
        float rr = 0.72 + 0.14 * sin(3.0 * th + ph) + 0.08 * sin(5.0 * th + 1.7 * ph);
        float r = length(lf);
        m = 1.0 - smoothstep(rr - 0.06, rr, r);
        thick = smoothstep(rr - 0.12 - (1.0 - fore) * 0.25, rr - 0.04, r) * 0.35;
        c = atlasAt(tile, tuv);
    } else if (SHAPE_IS(1)) {
        // Regular polygon of 3 to 5 sides with a polished, cut edge.
        float nn = 3.0 + floor(fract(ph * 0.37) * 3.0);
        float th = satan(lf.y, lf.x) + ph;
        float rp = cos(kPi / nn) / cos(mod(th, kTwoPi / nn) - kPi / nn);
        float r = length(lf);
        m = 1.0 - smoothstep(0.82 * rp - 0.03, 0.82 * rp, r);
        thick = smoothstep(0.82 * rp - 0.1 - (1.0 - fore) * 0.35, 0.82 * rp - 0.02, r);
        c = atlasAt(tile, tuv);
        c.rgb += 0.3 * thick * c.a;
    } else if (SHAPE_IS(2)) {
        // Leaf with a midrib.
        float w = 0.42 * pow(max(1.0 - lf.y * lf.y, 0.0), 0.7);
        m = (1.0 - smoothstep(w - 0.05, w, abs(lf.x))) * step(abs(lf.y), 1.0);
        thick = smoothstep(w - 0.1, w - 0.02, abs(lf.x)) * 0.25;
        c = atlasAt(tile, tuv);
        c.rgb *= 0.85 + 0.3 * smoothstep(-0.4, 0.4, lf.x);
        c.rgb += vec3(0.12, 0.14, 0.05) * exp(-lf.x * lf.x * 90.0) * c.a;
    } else if (SHAPE_IS(3)) {
        // A clear little sphere stretched along its motion, its rim reflecting the room.
        vec2 e = spd <= 1e-4 ? vec2(0.0, -1.0) : vP / spd;
        vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        q.x /= 1.0 + mStretch * spd * 8.0 + blurLen;
        float r = length(q);
        m = 1.0 - smoothstep(0.85, 1.0, r);
        vec3 body = unpm(centre, vec3(0.6));
        vec3 nd = vec3(q * 0.9, sqrt(max(1.0 - dot(q, q) * 0.81, 0.0)));
        float fr = pow(1.0 - nd.z, 3.0);
        vec3 col = mix(body * 1.05 + 0.08, envLight + body * 0.6 + 0.25, fr);
        col += vec3(1.0) * pow(max(dot(reflect(-Lk, nd), vec3(0.0, 0.0, 1.0)), 0.0), 50.0) * 1.6;
        c = vec4(col, 0.85 + 0.15 * fr);
    } else if (SHAPE_IS(4)) {
        // Three soft lobes rolling around each other.
        float rot = age * (0.6 + 0.4 * fract(ph));
        vec2 o1 = vec2(cos(ph + rot), sin(ph + rot)) * 0.45;
        vec2 o2 = vec2(cos(1.7 * ph - rot), sin(1.7 * ph - rot)) * 0.4;
        float r = length(l);
        m = (exp(-r * r * 2.2) + 0.7 * exp(-dot(l - o1, l - o1) * 3.0) + 0.6 * exp(-dot(l - o2, l - o2) * 3.5)) *
            0.32;
        c = vec4(unpm(atlasAt(tile, clamp(l * 0.15 + 0.5, 0.02, 0.98)), vec3(0.5)), 1.0);
        emissive = mAdditive;
    } else if (SHAPE_IS(5)) {
        // A point of light with a four-pointed star.
        float r = length(l);
        float tw = 0.55 + 0.45 * sin(ptime * (14.0 + 10.0 * fract(ph)) + ph * 5.0);
        m = (exp(-r * r * 14.0) +
             (exp(-abs(l.x) * 22.0) * exp(-l.y * l.y * 1.5) + exp(-abs(l.y) * 22.0) * exp(-l.x * l.x * 1.5)) * 0.5) *
            mix(1.0, tw, mTwinkle);
        c = vec4(mix(unpm(centre, vec3(1.0)), vec3(1.0), 0.35) * 1.6, 1.0);
        emissive = 1.0;
    } else if (SHAPE_IS(6)) {
        // A streak trailing behind its head, white, then orange, then red as it cools.
        vec2 e = spd <= 1e-4 ? vec2(0.0, 1.0) : vP / spd;
        vec2 q = vec2(dot(dp, e), e.x * dp.y - e.y * dp.x) / sz;
        float len = 1.0 + mStretch * spd * 14.0 + blurLen;
        float along = clamp(q.x / len, -1.0, 0.3);
        m = exp(-q.y * q.y * 6.0) * smoothstep(-1.0, -0.2, along) * (1.0 - smoothstep(0.0, 0.3, q.x / len));
        m *= mix(1.0, 0.7 + 0.3 * sin(ptime * 30.0 + ph * 7.0), mTwinkle);
        float cool = smoothstep(0.0, 1.0, age / max(mLife, 1e-3));
        c = vec4(mix(mix(unpm(centre, vec3(1.0, 0.7, 0.3)), vec3(1.0, 0.95, 0.8), 0.4) * 1.8, vec3(1.0, 0.35, 0.08),
                     cool * 0.6),
                 1.0);
        emissive = 1.0;
    } else if (SHAPE_IS(7)) {
        // A disc-shaped grain.
        m = 1.0 - smoothstep(0.7, 1.0, length(l));
        c = vec4(unpm(centre, vec3(0.7)) * (0.8 + 0.4 * h21(vec2(float(i), 3.0))), 1.0);
    } else if (SHAPE_IS_OTHER) {
        // A flickering square pixel: out in 18 % of the 1/15-second slots.
        if (h21(vec2(float(i), floor(ptime * 15.0))) < 0.18) return;
        vec2 lq = dp / sz;
        float mx = max(abs(lq.x), abs(lq.y));
        m = mx <= 0.7 ? 1.0 : 0.0;
        thick = mx >= 0.55 ? 0.4 : 0.0;
        c = atlasAt(tile, clamp(lq * 0.5 + 0.5, 0.02, 0.98));
    }

    if (SHAPE_MAY_BE_LIT && emissive < 0.5 && mShape != 3) {
        vec3 alb = unpm(c, vec3(0.5));
        float nearFloor = exp(-max(pos.y - 0.03, 0.0) * 10.0);
        vec3 floorBounce = floorLight * nearFloor;
        vec3 col = alb * (0.34 + 0.8 * dif) * backside + envLight * alb * 0.45 + floorBounce * alb;
        col = mix(col, col * 0.55, thick);
        if (mShape == 1 || mShape == 8)
            col += vec3(1.0) * pow(max(dot(reflect(-Lk, nrm), vec3(0.0, 0.0, 1.0)), 0.0), 40.0) * 0.8;
        c = vec4(min(col, 1.0) * c.a, c.a);
    }
    c.rgb *= 0.72 + 0.56 * fract(ph * 3.17);
    if (mShape == 4) {
        // Gas keeps its mass over the grown area.
        float grown = 1.0 + mExpand * (1.0 - life);
        m /= grown * grown;
    } else if (mShape == 5) {
        float r5 = length(l);
        m += 0.18 / (1.0 + r5 * r5 * 10.0);
    }
    // The edges melt into a blur while the piece fades.
    float blob = exp(-dot(lf, lf) * 1.6) * 0.85;
    m = mix(m, min(m, blob) + blob * 0.35, endB) * (1.0 - 0.85 * endB);
    // Far pieces are hazier and dimmer.
    float dof = clamp(abs(z) * 0.35, 0.0, 0.6);
    m *= 1.0 - dof * 0.35;
    if (z > 0.0) c.rgb *= 1.0 - clamp(z * 0.18, 0.0, 0.45);
    m *= smoothstep(0.0, 0.3, life) / (1.0 + blurLen * 0.3);
    if (m <= 0.001) return;

    bool inFront = z < -0.05;  // flying at the camera
    if (emissive > 0.0) {
        if (inFront) {
            glowF += c.rgb * m * emissive;
        } else {
            glowB += c.rgb * m * emissive;
        }
        c *= 1.0 - emissive;
    }
    c *= m;
    // Later indices land on top.
    if (inFront) {
        front = c + front * (1.0 - c.a);
    } else {
        back = c + back * (1.0 - c.a);
    }
}

// The next piece a tile's list names, in index order, or -1 at its end. One loop then walks all
// four channels: llvmpipe runs a loop's body at least once even when the list is empty, so one
// loop costs one body where a loop per channel would cost four.
int nextPiece(vec4 list, inout int channel, inout uint bits) {
    while (bits == 0u && channel < 3) {
        ++channel;
        bits = uint(list[channel]);
    }
    if (bits == 0u) return -1;
    int piece = channel * kBitsPerChannel + findLSB(bits);
    bits &= bits - 1u;
    return piece;
}

// Where a tile's drawn list (0) or shadow list (1) lies.
ivec2 listTexel(ivec2 tile, int list) {
    return ivec2(tile.x / kListGroup * 2 * kListGroup + list * kListGroup + tile.x % kListGroup, tile.y);
}

vec4 glowLayer(vec3 glow) { return vec4(glow, clamp(max(glow.r, max(glow.g, glow.b)), 0.0, 1.0)); }

void main() {
    vec4 f = texture(fxTex, uv);
#ifndef DEBRIS_NO_PIECES
    P = vec2(uv.x * aspect, uv.y);
#if SHAPE_READS_ROOM
    readRoom();
#endif

    ivec2 tileCount = textureSize(tileTex, 0) / ivec2(2, 1);
    ivec2 tile = clamp(ivec2(floor(uv * viewSize)) / int(tileSize), ivec2(0), tileCount - 1);
    vec4 shadowing = texelFetch(tileTex, listTexel(tile, 1), 0);
    int channel = 0;
    uint bits = uint(shadowing[0]);
    for (int i = nextPiece(shadowing, channel, bits); i >= 0; i = nextPiece(shadowing, channel, bits))
        castShadow(i);
    vec4 drawn = texelFetch(tileTex, listTexel(tile, 0), 0);
    channel = 0;
    bits = uint(drawn[0]);
    for (int i = nextPiece(drawn, channel, bits); i >= 0; i = nextPiece(drawn, channel, bits))
        drawPiece(i);
#endif

    vec4 behind = back + glowLayer(glowB) * (1.0 - back.a);
    behind = behind + vec4(0.0, 0.0, 0.0, floorShadow) * (1.0 - behind.a);
    // The effect image covers the pieces behind the body.
    vec4 res = f + behind * (1.0 - f.a);
    vec4 infront = front + glowLayer(glowF) * (1.0 - front.a);
    vec4 o = infront + res * (1.0 - infront.a);
    o.a = clamp(o.a, 0.0, 1.0);
    fragColor = vec4(clamp(o.rgb, 0.0, o.a), o.a);
}
