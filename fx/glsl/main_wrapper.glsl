// ---------------------------------------------------------------- OrvFX main
// Sets up where the effect samples, runs it (fxMainOrv), then applies the optional 3D relief and
// motion reveal to its colour.

#if FX_GENERIC_INERTIA
// The spring displacement low-passed over a disc, so the body rides along as one piece.
vec2 fxInertiaLowPass(vec2 uv0)
{
    // Large outputs: the pipeline made the same low-pass once per frame on the field grid.
    if (fxInertiaPre > 0.5) return texture(inertiaField, clamp(uv0, 0.0, 1.0)).rg;

    // Nine taps on a golden-angle spiral of radius 0.04 in aspect space; the centre counts twice.
    float invAspect = resolution.y / max(resolution.x, 1.0);
    vec2 sum = inertiaD(uv0) * 2.0;
    for (int k = 1; k <= 8; ++k) {
        float a = 2.39996 * float(k);
        float r = 0.04 * sqrt(float(k) / 8.0);
        sum += inertiaD(uv0 + vec2(cos(a) * r * invAspect, sin(a) * r));
    }
    return sum / 10.0;
}

// Capped at 0.02 uv, and faded out below 0.005 so a body at rest shows no micro-jitter.
vec2 fxInertiaShift(vec2 uv0)
{
    vec2 Dm = fxInertiaLowPass(uv0);
    float dl = length(Dm);
    if (dl > 0.02) Dm *= 0.02 / dl;
    return Dm * smoothstep(0.0015, 0.005, dl);
}
#endif

void main()
{
    vec2 uv0 = i_uv / maxUV;
    fxUV = i_uv;
    fxUV0 = i_uv;

#if FX_GENERIC_INERTIA
    // Sampling against the displacement shows the whole effect shifted along with the body.
    if (Inertia > 0.0) fxUV = i_uv - fxInertiaShift(uv0) * Inertia * maxUV;
#endif

    fxMainOrv();

#if FX_MAKE_3D
    // The 3D edge's highlights can outshine its coverage; the host must get valid premultiplied colour.
    if (Studio_3D > 0.001)
        fragColor = safePM(make3DPM(fragColor, uv0, Studio_3D * 0.9, Studio_3D * 0.6, Studio_3D * 0.7));
#endif

#if FX_MOTION_REVEAL
    // Only moving parts show the effect; still parts show the input. revealField spans the whole
    // allocated input texture, so it is read at i_uv, not uv0.
    if (Motion_Mode > 0.5 && Motion > 0.001) {
        float mv = smoothstep(0.02, 0.5, texture(revealField, i_uv).r);
        // Hosts hand over straight-alpha pictures too (colour above alpha at soft edges), so the
        // mix needs the last guard again.
        fragColor = safePM(mix(srcPM(uv0), fragColor, mix(1.0, mv, Motion)));
    }
#endif
}
