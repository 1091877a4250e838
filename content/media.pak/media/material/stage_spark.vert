// The sparks: the quad's corners and their texture coordinates, which the fragment program
// turns into a round spot.
#version 120
void main() {
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
