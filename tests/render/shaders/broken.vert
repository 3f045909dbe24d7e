// A vertex shader, compiled after skin.glsl, whose fourth line gives a vec3 to a vec4.
layout(location = 0) in vec3 aPos;
void main() {
    gl_Position = Skin(-1.0)[0].xyz + aPos;
}
