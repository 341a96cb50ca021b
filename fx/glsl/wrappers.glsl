// ---------------------------------------------------------------- OrvFX guarded maths
// Stand-ins for built-ins whose results are undefined or infinite for some arguments. Calls in the
// library, the effect and the generated main are redirected here, so a bad argument gives a finite
// value instead of a NaN that would spread through every later pass. These bodies are placed ahead
// of the redirected text and keep calling the built-ins themselves.

// Bases at or below zero are lifted to a tiny positive value: pow(0, y) stays tiny, never NaN.
float fxPow(float x, float y) { return pow(max(x, 1e-30), y); }
vec2 fxPow(vec2 x, vec2 y) { return pow(max(x, vec2(1e-30)), y); }
vec3 fxPow(vec3 x, vec3 y) { return pow(max(x, vec3(1e-30)), y); }
vec4 fxPow(vec4 x, vec4 y) { return pow(max(x, vec4(1e-30)), y); }

float fxSqrt(float x) { return sqrt(max(x, 0.0)); }
vec2 fxSqrt(vec2 x) { return sqrt(max(x, vec2(0.0))); }
vec3 fxSqrt(vec3 x) { return sqrt(max(x, vec3(0.0))); }
vec4 fxSqrt(vec4 x) { return sqrt(max(x, vec4(0.0))); }

// log(0) is -inf; log(1e-30) is about -69, deep enough for any fade curve.
float fxLog(float x) { return log(max(x, 1e-30)); }
vec3 fxLog(vec3 x) { return log(max(x, vec3(1e-30))); }

float fxLog2(float x) { return log2(max(x, 1e-30)); }
vec3 fxLog2(vec3 x) { return log2(max(x, vec3(1e-30))); }

// atan(0, 0) is undefined; an angle of 0 keeps polar effects calm at their centre.
float fxAtan(float y, float x)
{
    bool atOrigin = abs(x) < 1e-20 && abs(y) < 1e-20;
    return atOrigin ? 0.0 : atan(y, x);
}
float fxAtan(float yx) { return atan(yx); }

// A zero vector has no direction: vec3 falls back to the viewer axis (a flat surface normal),
// the others to zero so that nothing moves.
vec2 fxNormalize(vec2 v)
{
    float l = length(v);
    return l > 1e-20 ? v / l : vec2(0.0);
}
vec3 fxNormalize(vec3 v)
{
    float l = length(v);
    return l > 1e-20 ? v / l : vec3(0.0, 0.0, 1.0);
}
vec4 fxNormalize(vec4 v)
{
    float l = length(v);
    return l > 1e-20 ? v / l : vec4(0.0);
}

// Unlike the built-in, defined for reversed edges (a falling step) and equal edges (a hard step
// at a). The divisor is swapped for 1 where the edges meet, so no lane ever divides by zero.
vec4 fxSmoothstep(vec4 a, vec4 b, vec4 x)
{
    vec4 d = b - a;
    bvec4 hard = lessThan(abs(d), vec4(1e-20));
    vec4 ramp = clamp((x - a) / mix(d, vec4(1.0), hard), 0.0, 1.0);
    vec4 t = mix(ramp, step(a, x), hard);
    return t * t * (3.0 - 2.0 * t);
}
vec3 fxSmoothstep(vec3 a, vec3 b, vec3 x) { return fxSmoothstep(vec4(a, 0.0), vec4(b, 1.0), vec4(x, 0.0)).xyz; }
vec2 fxSmoothstep(vec2 a, vec2 b, vec2 x) { return fxSmoothstep(vec4(a, 0.0, 0.0), vec4(b, 1.0, 1.0), vec4(x, 0.0, 0.0)).xy; }
float fxSmoothstep(float a, float b, float x) { return fxSmoothstep(vec4(a), vec4(b), vec4(x)).x; }
vec2 fxSmoothstep(float a, float b, vec2 x) { return fxSmoothstep(vec2(a), vec2(b), x); }
vec3 fxSmoothstep(float a, float b, vec3 x) { return fxSmoothstep(vec3(a), vec3(b), x); }
vec4 fxSmoothstep(float a, float b, vec4 x) { return fxSmoothstep(vec4(a), vec4(b), x); }
