// A fragment shader with a mistake on its fifth line: a name nothing declares.
in vec2 vUv;
out vec4 frag;
void main() {
    frag = vec4(undeclaredColour, 1.0);
}
