// Grading: the post volumes' saturation and vignette over the scene drawn into a texture.
in vec2 vUv;
uniform sampler2D uScene;
uniform float uVignette;
uniform float uSaturation;
out vec4 frag;
void main() {
    vec3 c = texture(uScene, vUv).rgb;
    float grey = dot(c, vec3(0.299, 0.587, 0.114));
    c = clamp(mix(vec3(grey), c, uSaturation), 0.0, 1.0);
    vec2 d = vUv - 0.5;
    c *= 1.0 - uVignette * smoothstep(0.2, 0.75, length(d) * 1.41421);
    frag = vec4(c, 1.0);
}
