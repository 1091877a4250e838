// zvtest::HubRowFixture<R>: a GoogleTest fixture for rows that run over the services hub: a
// renderer of type R that the hub hands out (declared first, so it outlives the hub, which
// the core deletes), a test core, and an interpreter with "Vuzaruve" open as the global V,
// the hub as hub, the renderer as r and a null light userdata as null (as in RowFixture).
// Header-only; needs zivuvuri_bindings.
//
//   class MyRows : public zvtest::HubRowFixture<zvtest::DrawRecorder> {};
//   TEST_F(MyRows, X) { ASSERT_EQ(run("e = V.Entity()"), ""); Entity* e = held<Entity>("e"); }
#pragma once

#include "render/ZvCoreServices.h"
#include "render/ZvRenderer.h"

#include "Support/LuaSupport.h"
#include "Support/TestCore.h"

#include <gtest/gtest.h>

#include <string>

namespace zvtest {

template <typename R> class HubRowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Zivuvuri::CoreServices::getInstance()->setRenderer(&renderer);
        lua.setPointer("r", static_cast<Zivuvuri::Renderer*>(&renderer));
        lua.setPointer("hub", Zivuvuri::CoreServices::getInstance());
        lua.setPointer("null", nullptr);
        ASSERT_EQ(lua.run("V = Vuzaruve"), "");
    }
    void TearDown() override { Zivuvuri::CoreServices::getInstance()->setRenderer(nullptr); }

    std::string run(const std::string& code) { return lua.run(code); }
    std::string eval(const std::string& expression) { return lua.eval(expression); }
    // The light userdata the global `name` holds, as a T.
    template <typename T> T* held(const std::string& name) {
        return static_cast<T*>(lua.pointer(name));
    }

    R renderer;
    TestCore core;
    LuaState lua;
};

} // namespace zvtest
