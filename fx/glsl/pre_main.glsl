// ---------------------------------------------------------------- OrvFX pre main
// The pre pass stores the effect's fxPre at the picture's uv. Its target holds 16-bit floats, so
// values are kept within their range; a NaN would spread through every later read, so it stores 0.
void main()
{
    vec4 c = fxPre(i_uv / maxUV);
    c = mix(c, vec4(0.0), isnan(c));
    fragColor = clamp(c, -65000.0, 65000.0);
}
