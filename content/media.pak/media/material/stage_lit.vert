// The stage's lit surfaces: the normal and the point in camera space, where the light is
// given, and the point in the spot light's shadow map.
#version 120
uniform mat4 modelMatrix;    // the drawn entity's place in the world
uniform mat4 shadowMatrix0;  // the world into the shadow map
varying vec3 normal;
varying vec3 eye;
varying vec4 shadowCoord;
void main() {
    normal = gl_NormalMatrix * gl_Normal;
    eye = vec3(gl_ModelViewMatrix * gl_Vertex);
    shadowCoord = shadowMatrix0 * (modelMatrix * gl_Vertex);
    gl_FrontColor = gl_Color;
    gl_Position = ftransform();
}
