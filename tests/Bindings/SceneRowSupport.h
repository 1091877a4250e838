// Small helpers of the scene row tests: the casts by which a test sees a script's light
// userdata as each of its object's bases (to check that every base lies at the object's own
// address), a shader whose bindings are plain ones, for materials of one pass, a Lua
// checker of tables of cases, Lua helpers for matrices and Lua listeners that note the event
// codes they hear.
// Header-only; needs zivuvuri_bindings.
#pragma once

#include "render/ZvShader.h"
#include "scenes/ZvSceneEntity.h"
#include "screens/ZvEntity.h"

#include "Support/LuaSupport.h"

#include <string>

namespace zvtest {

// The object a script's light userdata holds, made as a T, seen as its base B.
template <typename B, typename T> B* asBase(void* p) { return static_cast<T*>(p); }

class PlainShader : public Zivuvuri::Shader {
public:
    PlainShader() : Shader(MODULE_SHADER) {}
    Zivuvuri::ShaderBinding* createBinding() override { return new Zivuvuri::ShaderBinding(this); }
};

// A Lua function failing(cases): each case is {label, function, expected}; the result lists,
// by label, every case whose function raised or returned something else (numbers within 1e-9,
// anything else by ==); "" when all hold.
inline const char* caseChecker = R"(
    function failing(cases)
        local out = {}
        for _, c in ipairs(cases) do
            local ok, got = pcall(c[2])
            local want = c[3]
            local good = ok and (got == want or (type(got) == 'number' and type(want) == 'number'
                                                 and math.abs(got - want) <= 1e-9))
            if not good then out[#out + 1] = c[1] .. ': got ' .. tostring(got) .. ', want ' .. tostring(want) end
        end
        return table.concat(out, '; ')
    end
)";

// Lua: listener(name, fails), a new handler that notes "<name>:<event code>" in `heard` and
// then raises "<name> fails" when `fails` is set.
inline const char* codeListeners = R"(
        heard = {}
        function listener(name, fails)
            return V.EventHandler({__handleEvent = function(self, e)
                heard[#heard + 1] = name .. ':' .. V.Event_getEventCode(e)
                if fails then error(name .. ' fails') end
            end})
        end
)";

// The labels of the failing cases of the Lua table `cases` (caseChecker run in `lua` first).
inline std::string failingCases(LuaState& lua, const std::string& cases) {
    const std::string error = lua.run("cases = " + cases);
    if (!error.empty()) return "cases: " + error;
    return lua.eval("failing(cases)");
}

// Lua helpers: at(m), the translation of a matrix as "x,y,z"; taken(m), the same of a copy a
// row handed out, which it then frees; moveTo(x, y, z), a new translation; named(s).
inline const char* matrixHelpers = R"(
    function at(m)
        local p = V.Matrix4_getPosition(m)
        local text = V.Vector3_get_x(p) .. ',' .. V.Vector3_get_y(p) .. ',' .. V.Vector3_get_z(p)
        V.delete_Vector3(p)
        return text
    end
    function taken(m) local text = at(m); V.delete_Matrix4(m); return text end
    function moveTo(x, y, z) local m = V.Matrix4(); V.Matrix4_setPosition(m, x, y, z); return m end
    -- The text of a String copy a row handed out (the names here are lower case), freeing it.
    function named(s) local text = V.String_toLowerCase(s); V.delete_String(s); return text end
)";

} // namespace zvtest
