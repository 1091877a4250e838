// The application over the null platform backend: the start-up in its order (archives and
// resource folders, save file, terminal, the seven globals, the first room from
// "media/init.txt"), then the message loop: a frame per turn, one message per frame, and Quit
// taking effect in the frame whose poll takes the close request, which still ticks.
#include "ZivuvuriTemplateApp.h"

#include "ZvNullBackend.h"
#include "ZvWinMessages.h"
#include "ZvWinWindows.h"
#include "render/ZivuvuriView.h"
#include "render/ZvCore.h"

#include "Game/GameSupport.h"
#include "Support/FontSupport.h"
#include "Support/LogChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The start-up room's script folder and what the start-up mounts, as plain folders named like
// the archives (a folder serves as an archive).
void writeContent(const zvtest::TempDir& dir, const std::string& onUpdate) {
    using zvtest::writeFile;
    const std::string in = dir.path() + "/Internal/";
    writeFile(in + "default.pak/default/mono.ttf", zvtest::fileBytes(zvtest::MonoPath));
    writeFile(in + "api.pak/API/class.lua", "");
    writeFile(in + "api.pak/API/Zivuvuri.lua", "");
    writeFile(in + "project.pak/defaults.lua", "");
    writeFile(in + "project.pak/project_util.lua", "bridge = Project.project_bridge()");
    writeFile(in + "media.pak/media/init.txt", "media/rooms/start\n");
    writeFile(in + "media.pak/media/rooms/start/onLoad.lua",
              "for _, g in ipairs({'surface_width', 'surface_height', 'scale', 'line_height', "
              "'max_width', "
              "'max_height', '_WINDOWS'}) do debugPrint(g .. ' ' .. _G[g]) end");
    writeFile(in + "media.pak/media/rooms/start/onUpdate.lua", onUpdate);
}

int postTwo(lua_State*) {
    zvwin::PostMessageW(appView->hwnd, zvwin::WM_USER, 1, 0);
    zvwin::PostMessageW(appView->hwnd, zvwin::WM_USER, 2, 0);
    return 0;
}

} // namespace

TEST(Application, StartsUpInOrderAndQuitEndsTheLoopAfterTheQueuedMessages) {
    zvwin::UseNullBackend();
    zvwin::null::SetDisplayMode(1366, 768, 60);
    zvtest::TempDir dir;
    writeContent(dir,
                 "debugPrint('tick ' .. ticks) "
                 "if ticks == 3 then postTwo() Project.project_bridge_Quit(bridge) end");
    zvtest::WorkingFolder folder(dir);

    auto* view = new Zivuvuri::ZivuvuriView(zvwin::GetModuleHandleW(nullptr), zvwin::SW_SHOWNORMAL,
                                            L"Quillmere");
    std::string startup;
    ZivuvuriTemplateApp* app;
    {
        zvtest::CapturedFd out(1), err(2);
        app = new ZivuvuriTemplateApp(view);
        startup = err.text();
    }
    lua_register(terminal_auto::singleton()->lua(), "postTwo", postTwo);
    EXPECT_EQ(appView, view);
    EXPECT_EQ(surface_width, 1366);
    EXPECT_EQ(surface_height, 768);
    EXPECT_EQ(cor->getXRes(), 1366);
    EXPECT_TRUE(cor->isFullscreen());
    EXPECT_EQ(ticks, 0);

    int result;
    {
        zvtest::CapturedFd out(1), err(2);
        result = message_loop(*app);
    }
    EXPECT_EQ(result, 0); // the close request's wParam
    // Frames 4 and 5 take the two messages queued before the close request, frame 6 takes it
    // and still ticks.
    EXPECT_EQ(dir.read("debug_log.txt"),
              "surface_width 1366\nsurface_height 768\nscale 0.96\nline_height 28\nmax_width 95\n"
              "max_height 25\n_WINDOWS 1\n"
              "tick 1\ntick 2\ntick 3\ntick 4\ntick 5\ntick 6\n");
    EXPECT_EQ(ticks, 6);

    EXPECT_TRUE(zvtest::inOrder(
        startup, {"Added archive: Internal/default.pak\n", "Registering font: mono\n",
                  "Added archive: Internal/api.pak\n", "Added archive: Internal/project.pak\n",
                  "Added archive: Internal/media.pak\n", "Error loading xml file:",
                  "Overriding core instance...\n", "Loading custom class: class.lua\n",
                  "Loading custom class: project_util.lua\n"}));

    // Nothing is torn down by the game; the test does it.
    lua_State* L = terminal_auto::singleton()->lua();
    ASSERT_TRUE(terminal_auto::singleton()->execute("Project.delete_project_bridge(bridge)"));
    for (auto it = automata.rbegin(); it != automata.rend(); ++it) {
        if (!*it) continue;
        for (Zivuvuri::EventDispatcher* d : (*it)->owned) delete d;
        (*it)->owned.clear();
        delete *it;
    }
    automata.clear();
    dying_auto.clear();
    lua_close(L);
    Zivuvuri::setListenerErrorReporter(nullptr);
    {
        zvtest::CapturedFd out(1), err(2);
        delete cor;
    }
    cor = nullptr;
    if (zvwin::IsWindow(view->hwnd)) zvwin::DestroyWindow(view->hwnd);
    delete view;
    delete app;
    appView = nullptr;
    ticks = 0;
    surface_width = surface_height = 0;
}
