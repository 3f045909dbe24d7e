// Skinning, compiled in front of the scene's and the shadow's vertex bodies: a mesh drawn with
// a joint base (the second value of instanced attribute 13) below 0 is drawn as it is; a
// model's vertex is moved by the weighted palette entries of its four joints, read from the
// palette texture (three texels, the top three rows of a matrix, per entry).
layout(location = 14) in vec4 aJoints;
layout(location = 15) in vec4 aWeights;
uniform highp sampler2D uPalette;
mat4 PaletteEntry(int entry) {
    int t = entry * 3;
    int w = textureSize(uPalette, 0).x;
    ivec2 at = ivec2(t % w, t / w);
    vec4 r0 = texelFetch(uPalette, at, 0);
    vec4 r1 = texelFetch(uPalette, at + ivec2(1, 0), 0);
    vec4 r2 = texelFetch(uPalette, at + ivec2(2, 0), 0);
    return transpose(mat4(r0, r1, r2, vec4(0.0, 0.0, 0.0, 1.0)));
}
mat4 Skin(float jointBase) {
    if (jointBase < 0.0) return mat4(1.0);
    int b = int(jointBase + 0.5);
    return aWeights.x * PaletteEntry(b + int(aJoints.x + 0.5)) + aWeights.y * PaletteEntry(b + int(aJoints.y + 0.5))
         + aWeights.z * PaletteEntry(b + int(aJoints.z + 0.5)) + aWeights.w * PaletteEntry(b + int(aJoints.w + 0.5));
}
