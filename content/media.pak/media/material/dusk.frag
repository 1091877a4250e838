// Dusk: red and green fall, blue dims less and every colour takes a little blue.
#version 120
uniform sampler2D screenColorBuffer;
void main() {
    vec4 c = texture2D(screenColorBuffer, gl_TexCoord[0].st);
    gl_FragColor = vec4(c.r * 0.75, c.g * 0.5, c.b * 0.75 + 0.125, 1.0);
}
