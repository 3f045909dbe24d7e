// Depth only, from the sun: what casts a shadow, skinned like the scene.
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 13) in vec2 iShadowsJoints;
uniform mat4 uLightSpace;
void main() {
    vec4 p = Skin(iShadowsJoints.y) * vec4(aPos, 1.0);
    gl_Position = uLightSpace * mat4(iModel0, iModel1, iModel2, iModel3) * p;
}
