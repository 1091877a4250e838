// The join rule over GLSL sources (headless): what it accepts however it is spelt, and a
// table of sources that use the position or a changed matrix behind comments, the
// preprocessor, copies, functions, swizzles and products taken in another order.
#include "render/ZvGLSLJoinRule.h"

#include <gtest/gtest.h>

#include <string>

using namespace Zivuvuri;

namespace {

// Runs joinsUnchanged over shader sources held as plain text, so no GL context is created and
// nothing is compiled or drawn. Each row pairs a label with a source, and a whole table shares one
// stage and one expected answer, which expectAll checks row by row. The accepting tables catch a
// rule grown too strict; the refusing tables catch one that would let joined draws come out
// different. Rows share no state, so their order is free.
struct Case {
    // Streamed into the failure message. All rows fail at the same line of the loop, so this text
    // is what tells them apart.
    const char* what;
    // Adjacent literals are glued with nothing between them, so spaces and \n must be written out:
    // a line comment or a directive runs on to the next \n.
    const char* source;
};

// The first flag is the stage handed to the rule, the second the answer expected of every row.
// Swapping them still compiles, and goes unnoticed where both are equal.
void expectAll(bool vertexStage, bool joins, std::initializer_list<Case> cases) {
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    for (const Case& c : cases) EXPECT_EQ(joinsUnchanged(vertexStage, c.source), joins) << c.what;
}

// In these rows the position is read through the whole product or ftransform alone, and what is
// done to the result afterwards is free.
TEST(GLSLJoinRule, TheProductAndWhatIsTheSameJoinedAreAccepted) {
    // Operators decide several rows: M * v * 0.5 groups as (M * v) * 0.5, and in vec4(1.0) - M * v
    // the product is formed before the subtraction. The minus in 1e-3 belongs to the number, while
    // the one before the matrix negates the product.
    expectAll(
        true, true,
        {{"ftransform with the colour and the first coordinates",
          "#version 120\nvoid main() {\n  gl_TexCoord[0] = gl_MultiTexCoord0;\n"
          "  gl_FrontColor = gl_Color;\n  gl_Position = ftransform();\n}\n"},
         {"the product by name",
          "void main() { gl_Position = gl_ModelViewProjectionMatrix * "
          "gl_Vertex; }"},
         {"the product split by comments and lines, and comments naming the position",
          "#version 120 // gl_Vertex.xy\n/* gl_FrontColor = gl_Vertex; */\nvoid main() {\n"
          "  gl_Position = gl_ModelViewProjectionMatrix /* . */\n  *gl_Vertex; // .x\n}"},
         {"the product's value used for more than the position",
          "varying vec4 p;\nvoid main() { p = gl_ModelViewProjectionMatrix * gl_Vertex * 0.5;\n"
          "  gl_FrontColor = vec4(1.0) - gl_ModelViewProjectionMatrix * gl_Vertex;\n"
          "  gl_Position = 2.0 * (gl_ModelViewProjectionMatrix * gl_Vertex); }"},
         {"a negated product, after a number with an exponent",
          "void main() { gl_Position = vec4(1e-3) + -gl_ModelViewProjectionMatrix * gl_Vertex; }"},
         {"the outputs and constants",
          "void main() { gl_Position = ftransform(); gl_ClipVertex = gl_Position; "
          "gl_PointSize = float(gl_MaxLights); gl_BackColor = gl_Color; }"},
         {"line breaks of another system",
          "#version 120\r\nvoid main() {\r\n"
          "  gl_Position = ftransform();\r\n}\r\n"}});
    // False selects the fragment stage. gl_FragCoord is a place in the window, found after the
    // vertices are transformed, so it may be read freely, unlike gl_Vertex.
    expectAll(false, true,
              {{"the window position and the varyings",
                "#version 120\nuniform sampler2D t;\nvoid main() {\n"
                "  gl_FragColor = texture2D(t, gl_TexCoord[0].st) * gl_Color + "
                "vec4(gl_FragCoord.xy / 64.0, 0.0, 0.0);\n}\n"},
               {"the stage's sparks",
                "#version 120\nvoid main() {\n"
                "    float r = length(gl_TexCoord[0].st - vec2(0.5)) * 2.0;\n"
                "    if (r > 0.5) discard;\n"
                "    gl_FragColor = vec4(mix(vec3(1.0, 0.95, 0.75), vec3(1.0, 0.45, 0.1), r * "
                "2.0), 1.0);\n}\n"}});
}

// Joined draws hand the program positions already moved. For a body at x = 24, a corner at x = 8
// gives gl_Vertex.x / 8.0 = 1 drawn alone but (24 + 8) / 8.0 = 4 joined. Refusal is the cautious
// answer: harmless forms such as a bracketed gl_Vertex or a plain local copy are refused too,
// which costs only the joining.
TEST(GLSLJoinRule, ThePositionUsedOtherwiseAndTheChangedMatricesAreRefused) {
    const std::string body = "void main() { gl_Position = ftransform(); ";
    // Multiplication and division group from the left, so a * M * v is (a * M) * v and the product
    // M * v is never formed. In the splice row, backslash and newline vanish, the star meets the
    // slash and the comment closes, leaving the gl_FrontColor assignment as live code. The
    // gl_Future row keeps unknown built-in names on the refusing side.
    expectAll(
        true, false,
        {{"the colour from the position",
          "void main() { gl_FrontColor = vec4(gl_Vertex.xy / 8.0, 0.0, 1.0); "
          "gl_Position = ftransform(); }"},
         {"a displacement in object space",
          "void main() { gl_Position = gl_ModelViewProjectionMatrix * (gl_Vertex + "
          "vec4(gl_Vertex.y, 0.0, 0.0, 0.0)); }"},
         {"texture coordinates from the position",
          "void main() { gl_TexCoord[0] = gl_Vertex; gl_Position = ftransform(); }"},
         {"a local copy",
          "void main() { vec4 v = gl_Vertex; gl_Position = gl_ModelViewProjectionMatrix * v; }"},
         {"a function given it",
          "vec4 f(vec4 p) { return p; }\nvoid main() { gl_Position = "
          "gl_ModelViewProjectionMatrix * f(gl_Vertex); }"},
         {"a swizzle in the product",
          "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex.wzyx; }"},
         {"an index in the product",
          "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex[0] * "
          "vec4(1.0); }"},
         {"the product in brackets",
          "void main() { gl_Position = gl_ModelViewProjectionMatrix * "
          "(gl_Vertex); }"},
         {"the other order",
          "void main() { gl_Position = gl_Vertex * "
          "gl_ModelViewProjectionMatrix; }"},
         {"a vector times the matrix first",
          "void main() { gl_Position = vec4(1.0, 2.0, 3.0, 4.0) * gl_ModelViewProjectionMatrix "
          "* gl_Vertex; }"},
         {"a vector times the negated matrix first",
          "void main() { vec4 a = gl_Color; gl_Position = a * -gl_ModelViewProjectionMatrix * "
          "gl_Vertex; }"},
         {"a number over the matrix first",
          "void main() { gl_Position = 1.0 / gl_ModelViewProjectionMatrix * gl_Vertex; }"},
         {"the matrix alone",
          "void main() { gl_Position = ftransform() + gl_ModelViewProjectionMatrix[3]; }"},
         {"a macro naming the position",
          "#define V gl_Vertex\nvoid main() { gl_FrontColor = V; gl_Position = ftransform(); }"},
         {"a macro taking it",
          "#define SAME(x) x\nvoid main() { gl_Position = "
          "gl_ModelViewProjectionMatrix * SAME(gl_Vertex); }"},
         {"a directive after code", "void main() { gl_Position = ftransform(); } #version 120"},
         {"an extension",
          "#version 120\n#extension GL_EXT_gpu_shader4 : enable\n"
          "void main() { gl_Position = ftransform() + float(gl_VertexID); }"},
         {"a block comment a line splice ends early",
          "void main() { gl_Position = ftransform(); /* *\\\n/ gl_FrontColor = gl_Vertex; /* */ }"},
         {"a block comment that never ends", "void main() { gl_Position = ftransform(); /*"},
         {"a character GLSL has no use for", "void main() { gl_Position = ftransform(); @ }"},
         {"the model-view matrix",
          "void main() { gl_Position = gl_ProjectionMatrix * "
          "gl_ModelViewMatrix * gl_Vertex; }"},
         {"an eye-space clip vertex",
          "void main() { gl_Position = ftransform(); gl_ClipVertex = "
          "gl_ModelViewMatrix * gl_Vertex; }"},
         {"the normal matrix",
          "void main() { gl_Position = ftransform() + "
          "vec4(gl_NormalMatrix * gl_Normal, 0.0); }"},
         {"the model-view inverse",
          "void main() { gl_Position = ftransform() + "
          "gl_ModelViewMatrixInverse[3]; }"},
         {"the vertex's index",
          "void main() { gl_Position = ftransform() + "
          "vec4(float(gl_VertexID)); }"},
         {"the second coordinates",
          "void main() { gl_Position = ftransform(); gl_TexCoord[0] = "
          "gl_MultiTexCoord1; }"},
         {"a light",
          "void main() { gl_Position = ftransform(); gl_FrontColor = "
          "gl_LightSource[0].diffuse; }"},
         {"the texture matrix",
          "void main() { gl_Position = ftransform(); gl_TexCoord[0] = "
          "gl_TextureMatrix[0] * gl_MultiTexCoord0; }"},
         {"a name no list has", "void main() { gl_Position = ftransform() + gl_Future; }"}});
    // Both flags are false: fragment stage, refusal expected. The matrix that is fine in a vertex
    // product is refused here, where one of its columns is read directly.
    expectAll(false, false,
              {{"the matrix", "void main() { gl_FragColor = gl_ModelViewProjectionMatrix[0]; }"},
               {"the model-view matrix", "void main() { gl_FragColor = gl_ModelViewMatrix[0]; }"},
               {"fog", "void main() { gl_FragColor = gl_Fog.color; }"}});
}

} // namespace
