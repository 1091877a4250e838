// A round spark: white-hot in the middle, orange at its rim, nothing outside the circle.
#version 120
void main() {
    float r = length(gl_TexCoord[0].st - vec2(0.5)) * 2.0;
    if (r > 0.5) discard;
    gl_FragColor = vec4(mix(vec3(1.0, 0.95, 0.75), vec3(1.0, 0.45, 0.1), r * 2.0), 1.0);
}
