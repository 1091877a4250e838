// The entity's colour times the ambient colour plus the spot light's: brighter where the
// surface faces the light, fading out at the cone's edge, none in the shadow.
#version 120
uniform sampler2D shadowMap0;
varying vec3 normal;
varying vec3 eye;
varying vec4 shadowCoord;
void main() {
    vec3 toLight = gl_LightSource[0].position.xyz - eye;
    vec3 l = normalize(toLight);
    vec3 n = normalize(cross(dFdx(eye), dFdy(eye)));
    float facing = max(dot(n, l), 0.0);
    float inCone = dot(-l, normalize(gl_LightSource[0].spotDirection));
    float cone = smoothstep(gl_LightSource[0].spotCosCutoff, gl_LightSource[0].spotCosCutoff + 0.05, inCone);
    // Points outside the map are lit; a small bias keeps a lit surface from shadowing itself.
    vec3 s = shadowCoord.xyz / shadowCoord.w;
    float lit = 1.0;
    if (s.x > 0.0 && s.x < 1.0 && s.y > 0.0 && s.y < 1.0 && s.z < 1.0)
        lit = s.z - 0.00002 > texture2D(shadowMap0, s.xy).r ? 0.0 : 1.0;
    vec3 light = gl_LightSource[0].ambient.rgb + gl_LightSource[0].diffuse.rgb * facing * cone * lit;
    gl_FragColor = vec4(gl_Color.rgb * light, gl_Color.a);
}
