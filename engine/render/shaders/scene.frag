in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightPos;
flat in vec4 vEmission;
flat in float vReceiveShadows;
uniform sampler2D uTex;
uniform int uAlphaTex;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform sampler2D uShadow;
uniform int uHasShadow;
uniform float uShadowStrength;
uniform int uPointCount;
uniform vec4 uPointPos[8];
uniform vec3 uPointColor[8];
out vec4 frag;
float Shadow(vec3 n) {
    if (uHasShadow == 0 || vReceiveShadows < 0.5) return 1.0;
    vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
    if (p.z > 1.0 || p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0) return 1.0;
    float bias = max(0.0025 * (1.0 - dot(n, -uSunDir)), 0.0008);
    vec2 texel = 1.0 / vec2(textureSize(uShadow, 0));
    float s = 0.0;
    for (int x = -1; x <= 1; ++x)
        for (int y = -1; y <= 1; ++y)
            s += (p.z - bias > texture(uShadow, p.xy + vec2(x, y) * texel).r) ? 1.0 : 0.0;
    return 1.0 - s / 9.0 * uShadowStrength;
}
void main() {
    vec4 t = texture(uTex, vUv);
    if (uAlphaTex == 1) t = vec4(1.0, 1.0, 1.0, t.r);
    vec4 base = vColor * t;
    if (base.a < 0.004) discard;
    if (vEmission.a < 0.5) { frag = vec4(base.rgb + vEmission.rgb, base.a); return; }
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDir), 0.0) * Shadow(n);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPos[i].xyz - vWorld;
        float dist = length(d);
        float att = clamp(1.0 - dist / max(uPointPos[i].w, 0.001), 0.0, 1.0);
        light += uPointColor[i] * max(dot(n, d / max(dist, 1e-4)), 0.0) * att * att;
    }
    frag = vec4(base.rgb * light + vEmission.rgb, base.a);
}
