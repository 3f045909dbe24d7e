// The scene's program: meshes, models, outlines, sprites, lines, particles, text and the UI.
// Meshes take their placement and material values from per-instance attributes (locations 4
// to 13); vertices drawn without instance data read the generic values the unlit draws set.
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec3 iNormal0;
layout(location = 9) in vec3 iNormal1;
layout(location = 10) in vec3 iNormal2;
layout(location = 11) in vec4 iColor;
layout(location = 12) in vec4 iEmission;
layout(location = 13) in vec2 iShadowsJoints;
uniform mat4 uViewProj;
uniform mat4 uLightSpace;
uniform float uOutline;
uniform vec2 uViewport;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vLightPos;
flat out vec4 vEmission;
flat out float vReceiveShadows;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    mat4 skin = Skin(iShadowsJoints.y);
    vec3 pos = (skin * vec4(aPos, 1.0)).xyz;
    vec4 w = model * vec4(pos, 1.0);
    vWorld = w.xyz;
    vNormal = normalize(mat3(iNormal0, iNormal1, iNormal2) * (mat3(skin) * aNormal));
    vUv = aUv;
    vColor = iColor * aColor;
    vEmission = iEmission;
    vReceiveShadows = iShadowsJoints.x;
    vLightPos = uLightSpace * w;
    vec4 c = uViewProj * w;
    if (uOutline > 0.0) {
        // Pushed along the direction from the mesh's origin rather than the face normal: the
        // split normals of a hard edge would tear the shell apart and leave a gap between the
        // mesh and its outline.
        vec3 outward = mat3(model) * pos;
        vec3 push = dot(outward, outward) > 1e-8 ? outward : vNormal;
        vec4 cn = uViewProj * vec4(push, 0.0);
        vec2 d = cn.xy;
        if (dot(d, d) > 1e-12) d = normalize(d);
        c.xy += d * uOutline * 2.0 / uViewport * c.w;
    }
    gl_Position = c;
}
