// ---------------------------------------------------------------- OrvFX common
// Shared by every program built from an effect (main, pre, state). It relies on the host header
// (resolution, time, inputTexture), the parameter uniforms (Scope, Mask_Source, Luma_Key, Inertia)
// and the guarded maths ahead of it. Positions are uv (0..1 over the picture, origin bottom-left)
// unless a name says P (aspect space: height 1, width = aspect ratio).

// Analysis fields, bound every frame by the pipeline.
uniform vec2 maxUV;            // part of inputTexture that holds the picture
uniform sampler2D maskField;   // unit 1: r mask, g small blur, b large blur, a luma
uniform vec2 fieldTexel;       // one texel of the field grid
uniform float beatClock;       // bars elapsed, fractional
uniform sampler2D motionField; // unit 3: r motion history, g raw motion, b luma
uniform sampler2D physField;   // unit 5: rg body velocity (uv/s), ba spring displacement (uv)

// Optional memories; a sampler stays unbound unless the effect switched its feature on.
uniform sampler2D stateTex;    // unit 8
uniform vec2 stateTexel;
uniform float stateDt;
uniform int stateIter;
uniform sampler2D echoTex0;    // units 9..12, newest first
uniform sampler2D echoTex1;
uniform sampler2D echoTex2;
uniform sampler2D echoTex3;
uniform vec4 echoAge;
uniform int echoCount;
uniform sampler2D preTex;      // unit 4
uniform vec2 preTexel;

#define PI 3.14159265359
#define TAU 6.28318530718

// ---- field and memory access (every read clamps its position to the picture)

vec4 motionAt(vec2 p) { return texture(motionField, clamp(p, 0.0, 1.0)); }
vec2 bodyVel(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).rg; }
vec2 inertiaD(vec2 p) { return texture(physField, clamp(p, 0.0, 1.0)).ba; }
vec4 field(vec2 p) { return texture(maskField, clamp(p, 0.0, 1.0)); }

vec4 echoAt(int i, vec2 p)
{
    vec2 q = clamp(p, 0.0, 1.0);
    if (i == 0) return texture(echoTex0, q);
    if (i == 1) return texture(echoTex1, q);
    if (i == 2) return texture(echoTex2, q);
    return texture(echoTex3, q);
}

// The texel under p without filtering, for per-cell data. Truncation plus the clamp keeps
// p = 1.0 on the last texel instead of one past it.
ivec2 _cellOf(vec2 p, ivec2 size)
{
    ivec2 ij = ivec2(clamp(p, 0.0, 1.0) * vec2(size));
    return clamp(ij, ivec2(0), max(size - 1, ivec2(0)));
}

vec4 stateAt(vec2 p) { return texture(stateTex, clamp(p, 0.0, 1.0)); }
vec4 stateCell(vec2 p) { return texelFetch(stateTex, _cellOf(p, textureSize(stateTex, 0)), 0); }
vec4 preAt(vec2 p) { return texture(preTex, clamp(p, 0.0, 1.0)); }
vec4 preCell(vec2 p) { return texelFetch(preTex, _cellOf(p, textureSize(preTex, 0)), 0); }

// ---- coordinates

float ASPECT() { return resolution.x / max(resolution.y, 1.0); }
float PX() { return 1.0 / max(resolution.y, 1.0); }
vec2 toP(vec2 uv) { return vec2(uv.x * ASPECT(), uv.y); }
vec2 toUV(vec2 P) { return vec2(P.x / ASPECT(), P.y); }

// rot2(a) * v turns v counter-clockwise by a radians.
mat2 rot2(float a)
{
    float c = cos(a);
    float s = sin(a);
    return mat2(c, s, -s, c);
}

// ---- hashes: arithmetic only, so they cost no texture reads; all in [0, 1)

float hash11(float p)
{
    p = fract(p * 0.1031);
    p *= p + 33.33;
    p *= p + p;
    return fract(p);
}

float hash21(vec2 p)
{
    vec3 p3 = fract(p.xyx * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

vec2 hash22(vec2 p)
{
    vec3 p3 = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.xx + p3.yz) * p3.zy);
}

// Note the yxz swizzle: it decorrelates hash32 from hash22 at the same point.
vec3 hash32(vec2 p)
{
    vec3 p3 = fract(p.xyx * vec3(0.1031, 0.1030, 0.0973));
    p3 += dot(p3, p3.yxz + 33.33);
    return fract((p3.xxy + p3.yzz) * p3.zyx);
}

// ---- noise

float vnoise(vec2 p)
{
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float lower = mix(hash21(i), hash21(i + vec2(1.0, 0.0)), u.x);
    float upper = mix(hash21(i + vec2(0.0, 1.0)), hash21(i + vec2(1.0, 1.0)), u.x);
    return mix(lower, upper, u.y);
}

// Simplex noise without lookup tables: the permutation is a polynomial modulo 289 and the
// gradients come from a 7 x 7 lattice folded onto an octahedron.
vec3 _m289(vec3 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _m289(vec4 x) { return x - floor(x * (1.0 / 289.0)) * 289.0; }
vec4 _perm(vec4 x) { return _m289((x * 34.0 + 1.0) * x); }
vec4 _tis(vec4 r) { return 1.79284291400159 - 0.85373472095314 * r; } // inverse square root, close enough near r = 0.7

float snoise(vec3 v)
{
    const vec2 C = vec2(1.0 / 6.0, 1.0 / 3.0);
    const vec4 D = vec4(0.0, 0.5, 1.0, 2.0);

    vec3 i = floor(v + dot(v, C.yyy));
    vec3 x0 = v - i + dot(i, C.xxx);

    vec3 g = step(x0.yzx, x0.xyz);
    vec3 l = 1.0 - g;
    vec3 i1 = min(g.xyz, l.zxy);
    vec3 i2 = max(g.xyz, l.zxy);

    vec3 x1 = x0 - i1 + C.xxx;
    vec3 x2 = x0 - i2 + C.yyy;
    vec3 x3 = x0 - D.yyy;

    i = _m289(i);
    vec4 p = _perm(_perm(_perm(i.z + vec4(0.0, i1.z, i2.z, 1.0))
                         + i.y + vec4(0.0, i1.y, i2.y, 1.0))
                   + i.x + vec4(0.0, i1.x, i2.x, 1.0));

    float n_ = 0.142857142857; // 1/7
    vec3 ns = n_ * D.wyz - D.xzx;
    vec4 j = p - 49.0 * floor(p * ns.z * ns.z);
    vec4 x_ = floor(j * ns.z);
    vec4 y_ = floor(j - 7.0 * x_);
    vec4 x = x_ * ns.x + ns.y;
    vec4 y = y_ * ns.x + ns.y;
    vec4 h = 1.0 - abs(x) - abs(y);

    vec4 b0 = vec4(x.xy, y.xy);
    vec4 b1 = vec4(x.zw, y.zw);
    vec4 s0 = floor(b0) * 2.0 + 1.0;
    vec4 s1 = floor(b1) * 2.0 + 1.0;
    vec4 sh = -step(h, vec4(0.0));
    vec4 a0 = b0.xzyw + s0.xzyw * sh.xxyy;
    vec4 a1 = b1.xzyw + s1.xzyw * sh.zzww;

    vec3 g0 = vec3(a0.xy, h.x);
    vec3 g1 = vec3(a0.zw, h.y);
    vec3 g2 = vec3(a1.xy, h.z);
    vec3 g3 = vec3(a1.zw, h.w);
    vec4 norm = _tis(vec4(dot(g0, g0), dot(g1, g1), dot(g2, g2), dot(g3, g3)));
    g0 *= norm.x;
    g1 *= norm.y;
    g2 *= norm.z;
    g3 *= norm.w;

    vec4 m = max(0.6 - vec4(dot(x0, x0), dot(x1, x1), dot(x2, x2), dot(x3, x3)), 0.0);
    m = m * m;
    m = m * m;
    return 42.0 * dot(m, vec4(dot(g0, x0), dot(g1, x1), dot(g2, x2), dot(g3, x3)));
}

// Five octaves; dividing by the sum of the amplitudes keeps the result below 1.
float fbm2(vec2 p)
{
    float s = 0.0;
    float a = 0.5;
    for (int k = 0; k < 5; ++k) {
        s += a * vnoise(p);
        p = rot2(0.5) * p * 2.03 + 11.7;
        a *= 0.5;
    }
    return s / 0.96875;
}

float fbm3(vec3 p)
{
    float s = 0.0;
    float a = 0.5;
    for (int k = 0; k < 4; ++k) {
        s += a * snoise(p);
        p = p * 2.02 + vec3(5.1, 1.7, 9.3);
        a *= 0.5;
    }
    return 0.5 + 0.5 * s / 0.9375;
}

// ---- colour and input

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

// The (stabilised) input, premultiplied. maxUV maps the picture onto the part of the texture
// that holds it; half a texel inside its edge, so filtering never blends in a larger
// allocation's padding.
vec4 srcPM(vec2 p)
{
    vec2 edge = maxUV - 0.5 / vec2(textureSize(inputTexture, 0));
    return texture(inputTexture, min(clamp(p, 0.0, 1.0) * maxUV, edge));
}

// Undoing premultiplication of near-empty pixels would amplify noise; they count as black.
vec3 _straight(vec4 pm) { return pm.a > 1e-4 ? pm.rgb / pm.a : vec3(0.0); }

vec3 srcRGB(vec2 p) { return _straight(srcPM(p)); }

// The person mask at full resolution, chosen the same way as in the mask pass.
float maskAt(vec2 p)
{
    vec4 c = srcPM(p);
    if (Scope < 0.5) return 1.0; // "Full Frame"
    if (int(Mask_Source + 0.5) == 1) {
        // A key 0.08 wide around the threshold; transparent pixels never key in.
        float keyed = smoothstep(Luma_Key - 0.04, Luma_Key + 0.04, luma(_straight(c)));
        return keyed * step(1e-4, c.a);
    }
    return c.a;
}

// Central difference over 1.5 field texels, in uv units. Mask channels grow towards the inside of
// the person, so the gradient points inwards.
vec2 fieldGrad(vec2 p, int ch)
{
    int k = clamp(ch, 0, 3);
    vec2 e = fieldTexel * 1.5;
    float dx = field(p + vec2(e.x, 0.0))[k] - field(p - vec2(e.x, 0.0))[k];
    float dy = field(p + vec2(0.0, e.y))[k] - field(p - vec2(0.0, e.y))[k];
    return vec2(dx / (2.0 * e.x), dy / (2.0 * e.y));
}

vec3 grad4(float t, vec3 a, vec3 b, vec3 c, vec3 d)
{
    t = clamp(t, 0.0, 1.0) * 3.0;
    if (t < 1.0) return mix(a, b, t);
    if (t < 2.0) return mix(b, c, t - 1.0);
    return mix(c, d, t - 2.0);
}

vec3 hex(int h) { return vec3((h >> 16) & 255, (h >> 8) & 255, h & 255) / 255.0; }

// Straight colour plus coverage, as the premultiplied colour the host expects.
vec4 outPM(vec3 c, float a)
{
    a = clamp(a, 0.0, 1.0);
    return vec4(clamp(c, 0.0, 1.0) * a, a);
}

// Last guard of an effect's output: one bad component blanks the pixel, and colour never exceeds
// coverage (no bright fringes in the host's compositing).
vec4 safePM(vec4 c)
{
    if (any(isnan(c)) || any(isinf(c))) return vec4(0.0);
    c = clamp(c, 0.0, 1.0);
    return vec4(min(c.rgb, vec3(c.a)), c.a);
}

vec4 over(vec4 top, vec4 under) { return top + under * (1.0 - top.a); }

// Lays a premultiplied overlay on a straight colour with coverage.
void hudOver(inout vec3 col, inout float alpha, vec4 hud)
{
    float na = hud.a + alpha * (1.0 - hud.a);
    if (na > 1e-4) col = (hud.rgb + col * alpha * (1.0 - hud.a)) / na;
    alpha = na;
}

// ---- 3D relief
// The soft and wide mask blurs form a dome shaped like the body; luma adds fine relief inside it.

struct _Relief {
    vec4 F;  // field at the point
    vec2 gB; // body dome: 0.65 wide blur + 0.35 soft blur
    vec2 gL; // picture luma, only inside the mask
    vec2 gM; // crisp silhouette edge
};

// Plain differences across four field texels.
_Relief _reliefAt(vec2 uv)
{
    vec2 e = fieldTexel * 2.0;
    vec4 fx1 = field(uv + vec2(e.x, 0.0));
    vec4 fx0 = field(uv - vec2(e.x, 0.0));
    vec4 fy1 = field(uv + vec2(0.0, e.y));
    vec4 fy0 = field(uv - vec2(0.0, e.y));
    _Relief r;
    r.F = field(uv);
    r.gB = vec2(fx1.b * 0.65 + fx1.g * 0.35 - fx0.b * 0.65 - fx0.g * 0.35,
                fy1.b * 0.65 + fy1.g * 0.35 - fy0.b * 0.65 - fy0.g * 0.35);
    r.gL = vec2(fx1.a - fx0.a, fy1.a - fy0.a) * step(0.2, r.F.r);
    r.gM = vec2(fx1.r - fx0.r, fy1.r - fy0.r);
    return r;
}

// Lights a straight colour as a volume. Diffuse and specular are divided by their values on a flat
// surface, so an unkeyed or full-frame picture comes out unchanged.
vec3 vol3D(vec3 col, vec2 uv, float amt)
{
    if (amt <= 0.001) return col;
    _Relief r = _reliefAt(uv);
    vec3 N = normalize(vec3(-(r.gB * 7.0 + r.gM * 1.2 + r.gL * 1.8), 1.0));
    vec3 Ld = normalize(vec3(-0.45, 0.55, 0.7));
    vec3 H = normalize(Ld + vec3(0.0, 0.0, 1.0));
    float flatD = 0.3 + Ld.z;
    float flatS = pow(H.z, 40.0);

    float dif = (0.3 + clamp(dot(N, Ld), 0.0, 1.0)) / flatD;
    float rim = pow(1.0 - clamp(N.z, 0.0, 1.0), 1.6);
    float spc = max(pow(clamp(dot(N, H), 0.0, 1.0), 40.0) - flatS, 0.0);
    float ao = r.F.b > 0.98 ? 1.0 : 0.55 + 0.45 * smoothstep(0.0, 0.6, r.F.b);

    vec3 lit = col * dif * ao + (col * 0.6 + 0.4) * rim * 0.7 + spc * 0.55;
    return mix(col, lit, amt * smoothstep(0.02, 0.25, r.F.r + r.F.g * 0.5)); // fades away from the person
}

vec4 vol3DPM(vec4 pm, vec2 uv, float amt)
{
    return vec4(vol3D(_straight(pm), uv, amt) * pm.a, pm.a);
}

// A glossy tube along the person's outline, centred on a level of the wide mask.
vec4 rimTube3(vec2 uv, float width, vec3 c0, vec3 c1, vec3 hi, float gloss, float inset, float lumpy)
{
    if (width <= 0.001) return vec4(0.0);
    float hw = 0.05 + 0.14 * width;
    float cb = 0.5 + inset * 0.2; // a larger inset moves the tube inside the outline

    vec2 pp = uv * vec2(ASPECT(), 1.0);
    float nz = (fbm2(pp * 7.0 + vec2(0.0, time * 0.1)) - 0.5) * lumpy * 1.2;

    float b = field(uv).b;
    float w = 1.0 - abs(b - cb) / hw + nz;
    if (w <= 0.0) return vec4(0.0);

    vec2 e = fieldTexel * 1.5;
    float wx = abs(field(uv + vec2(e.x, 0.0)).b - cb) - abs(field(uv - vec2(e.x, 0.0)).b - cb);
    float wy = abs(field(uv + vec2(0.0, e.y)).b - cb) - abs(field(uv - vec2(0.0, e.y)).b - cb);

    float prof = sqrt(clamp(w, 0.0, 1.0)); // a tube's cross-section
    vec3 N = normalize(vec3(vec2(wx, wy) / hw * 5.0 / max(prof, 0.2) + vec2(nz) * 0.6, 1.0));

    vec3 Ld = normalize(vec3(-0.4, 0.6, 0.7));
    float df = max(dot(N, Ld), 0.0);
    float sp = pow(max(dot(reflect(-Ld, N), vec3(0.0, 0.0, 1.0)), 0.0), 20.0 + 60.0 * gloss);
    float fr = pow(1.0 - N.z, 2.0);

    vec3 col = mix(c0, c1, df) * (0.45 + 0.7 * df) + hi * sp * (0.4 + gloss) + c1 * fr * 0.35;
    float al = smoothstep(0.0, 0.15, w);
    return vec4(col * al, al);
}

// The complete 2D-to-3D conversion: the effect's colours lit as a relief, a 3D edge of the effect's
// own material, and a drop shadow that lifts the figure off the background.
vec4 make3DPM(vec4 fx, vec2 uv, float relief, float edge, float shadow)
{
    _Relief r = _reliefAt(uv);
    vec3 N = normalize(vec3(-(r.gB * 7.5 + r.gL * 2.2) * relief, 1.0));

    vec3 c = _straight(fx);
    float cm = max(c.r, max(c.g, c.b));
    vec3 hueC = cm > 1e-3 ? c / cm : vec3(1.0); // the effect's hue at full value

    // The key light swings with the body, so reflections slide as on a turning object.
    vec2 bv = bodyVel(uv) * 1.6;
    vec3 V = vec3(0.0, 0.0, 1.0);
    vec3 Lk = normalize(vec3(-0.45 - 0.5 * bv.x, 0.62 - 0.5 * bv.y, 0.62));
    vec3 Lr = normalize(vec3(0.75, 0.25, -0.35));
    vec3 Lf = normalize(vec3(0.5, -0.3, 0.8));
    float dk = max(dot(N, Lk), 0.0);
    float df = max(dot(N, Lf), 0.0);
    float wrapR = clamp((dot(N, Lr) + 0.55) / 1.55, 0.0, 1.0);
    float fres = pow(1.0 - max(N.z, 0.0), 2.5);
    vec3 Hk = normalize(Lk + V);
    float coat = pow(max(dot(N, Hk), 0.0), 110.0);
    float broad = pow(max(dot(N, Hk), 0.0), 14.0);

    float ao = mix(0.55, 1.0, smoothstep(0.45, 0.92, r.F.b)); // creases near the outline

    vec3 lit = c * (vec3(1.0, 0.96, 0.9) * dk + vec3(0.75, 0.85, 1.0) * df * 0.28 + 0.4) * ao
             + vec3(1.0, 0.97, 0.92) * (coat * 0.95 + broad * 0.18)
             + mix(vec3(0.65, 0.8, 1.0), hueC, 0.65) * fres * wrapR * 0.9;
    lit = 1.0 - exp(-lit * 1.7);          // filmic: no clipped colours
    lit = mix(vec3(luma(lit)), lit, 1.18); // keep the effect's colours vivid
    vec4 R = vec4(mix(c, lit, clamp(relief * 1.1, 0.0, 1.0)) * fx.a, fx.a);

    // Edge tint: the effect where it covers, else the input just inside the body.
    vec2 g = fieldGrad(uv, 2);
    vec2 inw = length(g) > 1e-3 ? normalize(g) * 0.015 : vec2(0.0);
    vec4 s4 = srcPM(uv + inw);
    vec3 tint = fx.a > 0.25 ? c : (s4.a > 1e-3 ? s4.rgb / s4.a : vec3(0.6));
    vec4 rim = rimTube3(uv, edge, tint * 0.3, tint * 1.15 + 0.05, vec3(1.0), 0.9, 0.35, 0.55);
    vec4 res = over(rim, R);

    // The wide mask read up and to the left: the shadow falls down and to the right.
    float sh = smoothstep(0.05, 0.55, field(uv - vec2(0.02, -0.032)).b) * 0.55
             + smoothstep(0.3, 0.6, field(uv - vec2(0.004, -0.006)).b) * 0.35;
    return over(res, vec4(0.0, 0.0, 0.0, clamp(sh * shadow, 0.0, 0.9) * (1.0 - res.a)));
}

// ---------------------------------------------------------------- end common
// Physics read-outs in aspect space.

// Body velocity in P units per second, with a gain of 1.6.
vec2 bodyVelP(vec2 p)
{
    vec2 v = bodyVel(p) * 1.6;
    return vec2(v.x * ASPECT(), v.y);
}

// The spring's lag and overshoot in P units, scaled by the Inertia parameter.
vec2 inertiaP(vec2 p)
{
    vec2 d = inertiaD(p);
    return vec2(d.x * ASPECT(), d.y) * Inertia;
}
