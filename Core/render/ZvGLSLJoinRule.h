// The rule by which the source of one GLSL shader stage says that the stage computes the same
// when the renderer joins a program's draws as when it draws them one by one (vertices moved
// here, identity model-view matrix). Plain text work: no GL call, nothing kept.
#pragma once

#include <string>

namespace Zivuvuri {

// True only when the source (one shader object's, as compiled) is shown to read nothing that
// joined draws change and to use the position only as the model-view-projection product (the
// rule and its reasons are in the source file). Anything it cannot show is false: a directive
// other than #version, a line splice, a built-in name it does not list, gl_Vertex used in any
// other way. `vertexStage` picks the vertex shader's built-in names, else the fragment shader's.
bool joinsUnchanged(bool vertexStage, const std::string& source);

} // namespace Zivuvuri
