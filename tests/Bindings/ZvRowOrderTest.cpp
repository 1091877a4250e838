// The registration table against the committed list of every row name: each class of the
// entity, screen and text rows, the renderer, the material, shader and mesh rows, the scene,
// camera, scene manager, light, mesh, primitive, label and line rows and the audio rows holds
// all of its rows, in the list's order
// (the table's order as a whole is tested with the runtime's rows), but for the rows named
// below whose members come with classes still being built.
#include "ZivuvuriLUA.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;  // (class, Lua name)

Rows listedRows() {
    std::ifstream in(std::string(std::getenv("ZV_TEST_DATA")) + "/vuzaruve_rows.txt");
    Rows rows;
    std::string cls, name;
    while (in >> cls >> name) rows.emplace_back(cls, name);
    return rows;
}

std::vector<std::string> registeredNames() {
    std::vector<std::string> names;
    for (const luaL_Reg* row = Zivuvuri::vuzaruveRegistrationTable(); row->name; ++row)
        names.push_back(row->name);
    return names;
}

} // namespace

TEST(VuzaruveRowOrder, EveryRowOfTheseClassesIsRegisteredInTheListsOrder) {
    const char* classes[] = {
        "Entity", "Font", "FontManager", "Label", "Screen", "ScreenCurve", "ScreenEntity",
        "ScreenEvent", "ScreenImage", "ScreenLabel", "ScreenLine", "ScreenManager", "ScreenMesh",
        "ScreenShape", "ScreenSprite", "Renderer", "FixedShader", "FixedShaderBinding", "Material",
        "MaterialManager", "VertexBuffer", "Mesh", "Polygon", "LocalShaderParam", "Shader",
        "ShaderBinding", "Vertex",
        "Camera", "Scene", "SceneEntity", "SceneLabel", "SceneLight", "SceneLine", "SceneManager",
        "SceneMesh", "ScenePrimitive", "SceneRenderTexture",
        "SceneSound", "SceneSoundListener", "ScreenSoundListener", "ScreenSound", "Sound", "SoundManager",
    };
    // The scene file's members come with that file.
    const std::set<std::string> later = {
        "Scene_readString", "Scene_loadScene", "Scene_writeEntityMatrix", "Scene_writeString",
        "Scene_saveScene",
    };
    const Rows listed = listedRows();
    ASSERT_EQ(listed.size(), 1219u);
    std::map<std::string, std::string> byName;
    for (const auto& [cls, name] : listed) byName[name] = cls;

    // Each class's rows, as registered, against the list's rows of that class.
    std::map<std::string, std::vector<std::string>> registered, expected;
    for (const std::string& name : registeredNames()) {
        auto it = byName.find(name);
        ASSERT_NE(it, byName.end()) << name << " is not a row of the library";
        registered[it->second].push_back(name);
    }
    for (const auto& [cls, name] : listed)
        if (!later.count(name)) expected[cls].push_back(name);
    size_t checked = 0;
    for (const char* cls : classes) {
        EXPECT_EQ(registered[cls], expected[cls]) << cls;
        checked += expected[cls].size();
    }
    EXPECT_EQ(checked + later.size(), 251u + 97u + 150u + 87u + 61u + 42u);
}
