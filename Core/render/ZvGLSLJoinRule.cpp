// The join rule over one shader stage's source: comments dropped, the text cut into tokens,
// and every built-in name and every use of the position checked.
#include "render/ZvGLSLJoinRule.h"

#include <cctype>
#include <cstring>
#include <vector>

namespace Zivuvuri {

// What joined draws change, and so what the rule must keep a program from reading. A batch
// gives every vertex already moved by its draw's model-view matrix M and draws them under the
// identity: gl_Vertex is M v, and every built-in matrix made from the model-view matrix
// (gl_ModelViewMatrix and its inverse and transposed forms, gl_NormalMatrix,
// gl_ModelViewProjectionMatrix itself, P where it was P M) is another. A vertex's index counts
// in the batch (gl_VertexID). The rest a joinable program may read is the same both ways: the
// colour and first texture coordinates the batch carries for each vertex, and the material's
// uniforms and textures, which the module joins only while they are equal.
//
// The one value made of the changed inputs that is the same both ways is the clip position,
// (P M) v = P (M v), up to the rounding every batched draw shares. So a stage joins when its
// source, cut into tokens, shows that:
//   1. no directive but #version and no backslash is in it: the preprocessor could otherwise
//      rename (#define V gl_Vertex), hide (#if) or splice what the steps below read;
//   2. every built-in name (gl_...) is one of its stage's list below: the inputs that are
//      the same both ways (gl_Color, gl_MultiTexCoord0; in the fragment stage the varyings,
//      gl_FragCoord, since window positions are the same, gl_FrontFacing, gl_PointCoord),
//      the outputs (gl_Position, gl_ClipVertex, gl_FrontColor, ...: what is written there is
//      made only of what this rule lets the stage read) and the gl_Max constants. Anything
//      else, known or not, is refused: the model-view matrices, gl_Normal, the other texture
//      coordinates, gl_VertexID, GL's lights, fog and texture matrices;
//   3. gl_Vertex and gl_ModelViewProjectionMatrix come only as the product
//      `gl_ModelViewProjectionMatrix * gl_Vertex`, taken whole: the token before the matrix
//      neither multiplies nor divides it first (`a * M * p` is `(a * M) * p`, which for a
//      vector a is not a * (M * p)), and nothing after gl_Vertex picks from it first (`.xy`,
//      `[0]`, `++`). A copy of gl_Vertex, a swizzle, a function given it, a displacement or a
//      texture coordinate made of it all name gl_Vertex somewhere else, and are refused;
//      ftransform() gives the product and names neither (and a shader's own ftransform is
//      held to the rule like the rest of its text).
// The rule bounds every occurrence of a changed input wherever it stands, so a program of
// several shaders is held to it by holding each of them (a function defined in one and
// called from another included). Other names a program may read (its own attributes,
// "modelMatrix") the driver's list of what the linked program reads refuses (GLSLShader).
namespace {

const char* const vertexNames[] = {
    "gl_Color",     "gl_MultiTexCoord0",      "gl_Position",
    "gl_PointSize", "gl_ClipVertex",          "gl_FrontColor",
    "gl_BackColor", "gl_FrontSecondaryColor", "gl_BackSecondaryColor",
    "gl_TexCoord",  "gl_FogFragCoord"};
const char* const fragmentNames[] = {
    "gl_FragCoord", "gl_FrontFacing", "gl_PointCoord",     "gl_FragColor", "gl_FragData",
    "gl_FragDepth", "gl_Color",       "gl_SecondaryColor", "gl_TexCoord",  "gl_FogFragCoord"};

const char Product[] = "gl_ModelViewProjectionMatrix";
const char Position[] = "gl_Vertex";

template <size_t N> bool among(const std::string& name, const char* const (&names)[N]) {
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

bool listed(bool vertexStage, const std::string& name) {
    if (name.compare(0, 6, "gl_Max") == 0) return true;
    return vertexStage ? among(name, vertexNames) : among(name, fragmentNames);
}

bool identifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool identifierPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source with each comment made one space; a block comment keeps its line breaks, so
// every directive stays on its line. False for a block comment that never ends.
bool withoutComments(const std::string& in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        if (in.compare(i, 2, "//") == 0) {
            // Ended at either line break: where the compiler ends it later, it reads less.
            i = in.find_first_of("\r\n", i);
            if (i == std::string::npos) i = in.size();
            out += ' ';
        } else if (in.compare(i, 2, "/*") == 0) {
            const size_t end = in.find("*/", i + 2);
            if (end == std::string::npos) return false;
            for (size_t j = i; j < end; j++)
                if (in[j] == '\n') out += '\n';
            out += ' ';
            i = end + 2;
        } else {
            out += in[i++];
        }
    }
    return true;
}

// Whether the line from `at` (its '#', the line's first character but blanks) to its end is
// "#version" with a number and at most one word (a profile).
bool versionLine(const std::string& text, size_t at, size_t end) {
    std::vector<std::string> words;
    size_t i = at + 1;
    while (i < end) {
        if (std::isspace(static_cast<unsigned char>(text[i]))) {
            i++;
            continue;
        }
        size_t j = i;
        while (j < end && std::isalnum(static_cast<unsigned char>(text[j]))) j++;
        if (j == i) return false;
        words.push_back(text.substr(i, j - i));
        i = j;
    }
    if (words.size() < 2 || words.size() > 3 || words[0] != "version") return false;
    for (char c : words[1])
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return words.size() == 2 || std::isalpha(static_cast<unsigned char>(words[2][0]));
}

// The tokens of the text: names, numbers and operators (the longest that fits). False for a
// directive other than #version, a backslash, or a character GLSL has no use for.
bool tokens(const std::string& text, std::vector<std::string>& out) {
    static const char* const operators[] = {
        "<<=", ">>=", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&",
        "||",  "^^",  "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^="};
    bool lineStart = true;
    for (size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\n' || c == '\r') lineStart = true;
        if (std::isspace(static_cast<unsigned char>(c))) {
            i++;
            continue;
        }
        if (c == '#') {
            size_t end = text.find_first_of("\r\n", i);
            if (end == std::string::npos) end = text.size();
            if (!lineStart || !versionLine(text, i, end)) return false;
            i = end;
            continue;
        }
        lineStart = false;
        size_t j = i + 1;
        if (identifierStart(c)) {
            while (j < text.size() && identifierPart(text[j])) j++;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < text.size() &&
                    std::isdigit(static_cast<unsigned char>(text[i + 1])))) {
            // A number's letters and dots, and the sign of a decimal exponent.
            const bool hex = c == '0' && j < text.size() && (text[j] == 'x' || text[j] == 'X');
            while (j < text.size() && (identifierPart(text[j]) || text[j] == '.' ||
                                       (!hex && (text[j] == '+' || text[j] == '-') &&
                                        (text[j - 1] == 'e' || text[j - 1] == 'E'))))
                j++;
        } else if (c != '\0' && std::strchr("+-*/%=<>!&|^~?:;,.()[]{}", c)) {
            for (const char* op : operators) {
                const size_t length = std::strlen(op);
                if (text.compare(i, length, op) == 0) {
                    j = i + length;
                    break;
                }
            }
        } else {
            return false; // no GLSL character at all
        }
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return true;
}

// A name, a number, or a closing bracket.
bool isOperandEnd(const std::string& token) {
    return identifierPart(token[0]) || (token[0] == '.' && token.size() > 1) || token == ")" ||
           token == "]";
}

// Whether the product starting at token k stands whole on its left: past any unary + and -
// (which give -(M p) for (-M) p), the token before it starts an expression or is a binary
// + or -, both of which take the product whole.
bool productWholeOnTheLeft(const std::vector<std::string>& t, size_t k) {
    size_t j = k;
    while (j > 0 && (t[j - 1] == "+" || t[j - 1] == "-") && !(j > 1 && isOperandEnd(t[j - 2]))) j--;
    if (j == 0) return true;
    const std::string& before = t[j - 1];
    if (before == "+" || before == "-") return true; // binary: an operand ends before it
    static const char* const starts[] = {"=", "+=", "-=", "*=", "/=", "(",  ",",     "?",
                                         ":", "{",  "}",  ";",  "==", "!=", "return"};
    return among(before, starts);
}

} // namespace

bool joinsUnchanged(bool vertexStage, const std::string& source) {
    // A backslash splices lines before comments are taken out: a comment's end could move, and
    // what it hid from this rule would reach the compiler.
    if (source.find('\\') != std::string::npos) return false;
    std::string text;
    std::vector<std::string> t;
    if (!withoutComments(source, text) || !tokens(text, t)) return false;
    for (size_t k = 0; k < t.size(); k++) {
        if (t[k].compare(0, 3, "gl_") != 0) continue;
        if (t[k] == Product) {
            if (!vertexStage || k + 2 >= t.size() || t[k + 1] != "*" || t[k + 2] != Position ||
                !productWholeOnTheLeft(t, k))
                return false;
            if (k + 3 < t.size()) {
                const std::string& after = t[k + 3];
                if (after == "." || after == "[" || after == "(" || after == "++" || after == "--")
                    return false;
            }
            k += 2;
            continue;
        }
        // gl_Vertex is on neither list: anywhere but in the product it is refused.
        if (!listed(vertexStage, t[k])) return false;
    }
    return true;
}

} // namespace Zivuvuri
