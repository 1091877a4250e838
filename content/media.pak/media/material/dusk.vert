// The filter's screen quad comes in clip-space corners: passed on as they are.
#version 120
void main() {
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = gl_Vertex;
}
