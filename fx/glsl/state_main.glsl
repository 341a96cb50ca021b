// ---------------------------------------------------------------- OrvFX state main
// The state pass stores the effect's fxState at the picture's uv and feeds it back next frame, so a
// bad value would live on: NaN stores 0, and the rest stays within 16-bit float range, never negative.
void main()
{
    vec4 c = fxState(i_uv / maxUV);
    c = mix(c, vec4(0.0), isnan(c));
    fragColor = clamp(c, 0.0, 65000.0);
}
