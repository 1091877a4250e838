// Small helpers of the scene row tests: the casts by which a test sees a script's light
// userdata as each of its object's bases (to check that every base lies at the object's own
// address), and a shader whose bindings are plain ones, for materials of one pass.
// Header-only; needs zivuvuri_core.
#pragma once

#include "ZvEntity.h"
#include "ZvSceneEntity.h"
#include "ZvShader.h"

namespace zvtest {

// The object a script's light userdata holds, made as a T, seen as its base B.
template <typename B, typename T> B* asBase(void* p) { return static_cast<T*>(p); }

class PlainShader : public Zivuvuri::Shader {
public:
    PlainShader() : Shader(MODULE_SHADER) {}
    Zivuvuri::ShaderBinding* createBinding() override { return new Zivuvuri::ShaderBinding(this); }
};

} // namespace zvtest
