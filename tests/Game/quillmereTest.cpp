// The real program under Xvfb (1280 by 1024, the SDL backend, OpenAL Soft's null backend) in
// a folder of four zipped archives: the start-up in order on the program's output, the
// seven globals, a room's onUpdate quitting at its third tick, a timer's Lua listener raising
// once, and a clean exit after the frame that takes the close request.
#include "Game/QuillmereRun.h"
#include "Support/ArchiveSupport.h"
#include "Support/FontSupport.h"
#include "Support/LogChecks.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zvtest::inOrder;
using zvtest::occurrences;

namespace {

// One archive from a few files.
void archive(const zvtest::TempDir& dir, const std::string& name,
             const std::vector<std::pair<std::string, std::string>>& files) {
    // The files are laid out under src/<name> and zipped from there, so with name "media" the pair
    // "media/init.txt" is written to src/media/media/init.txt and packed into
    // run/Internal/media.pak.
    const std::string source = dir.file("src/" + name);
    for (const auto& f : files) zvtest::writeFile(source + "/" + f.first, f.second);
    zvtest::writeFile(dir.file("run/Internal/.keep"), ""); // the folders on the way
    // A fatal assertion leaves only this helper: if zipping fails the test is marked failed but
    // still goes on to start the program.
    ASSERT_TRUE(zvtest::makeZip(source, dir.file("run/Internal/" + name + ".pak")));
}

} // namespace

TEST(Quillmere, StartsRunsAFewFramesAndQuits) {
    zvtest::TempDir dir;
    archive(dir, "default", {{"default/mono.ttf", zvtest::fileBytes(zvtest::MonoPath)}});
    archive(dir, "api",
            {{"API/class.lua", "function class() return {} end"},
             {"API/Zivuvuri.lua", "Zivuvuri = {}"}});
    // The listener sets its flag before it raises, since nothing after error() would run; later
    // timer events therefore pass quietly and the counts of one below can hold. The global bridge
    // made in project_util.lua is what the room's onUpdate later quits through.
    archive(dir, "project",
            {{"timers.lua", R"(
                                 raised = false
                                 listener = {__handleEvent = function(self, event)
                                     if not raised then raised = true error("listener raised") end
                                 end}
                             )"},
             {"defaults.lua", "font = 'mono'"},
             {"project_util.lua", "bridge = Project.project_bridge()"}});
    // init.txt names the room's folder. In onLoad, ipairs stops at the first nil, so one unset
    // global would cut the printed list short and fail the check of all seven values.
    archive(dir, "media",
            {{"media/project_classes.txt", "timers\n"},
             {"media/init.txt", "media/rooms/start"},
             {"media/rooms/start/onLoad.lua", R"(
                               for _, g in ipairs({surface_width, surface_height, scale, line_height,
                                                   max_width, max_height, _WINDOWS}) do debugPrint(g) end
                               timer = Vuzaruve.Timer(true, 0)
                               Vuzaruve.EventDispatcher_addEventListener(timer, Vuzaruve.EventHandler(listener), 0)
                           )"},
             {"media/rooms/start/onUpdate.lua", R"(
                               debugPrint("tick " .. ticks)
                               if ticks == 3 then Project.project_bridge_Quit(bridge) end
                           )"}});

    zvtest::QuillmereRun run(dir);
    ASSERT_TRUE(run.start());
    const int status = run.waitForExit();
    const std::string err = run.output();
    const std::string log = run.log();
    EXPECT_EQ(status, 0) << err;

    // The seven values form one string and must be adjacent. Quit is called in tick 3, yet tick 4
    // is expected too: the request does not cut off the update that follows.
    EXPECT_TRUE(inOrder(log, {"1280\n1024\n1.28\n28\n89\n34\n1\n", "tick 1\n", "tick 2\n",
                              "tick 3\n", "tick 4\n"}));
    EXPECT_EQ(occurrences(log, "LUA ERROR in event listener: "), 1u) << log;
    EXPECT_NE(log.find("listener raised"), std::string::npos) << log;

    // The font must be registered before the second archive is added. An XML loading error belongs
    // to this start-up, as none of the four archives holds an XML file.
    EXPECT_TRUE(inOrder(
        err, {"Added archive: Internal/default.pak\n", "Registering font: mono\n",
              "Added archive: Internal/api.pak\n", "Added archive: Internal/project.pak\n",
              "Added archive: Internal/media.pak\n",
              "Error loading xml file:", "Overriding core instance...\n",
              "Loading custom class: class.lua\n", "Loading custom class: Zivuvuri.lua\n",
              "Loading custom class: timers.lua\n", "Loading custom class: defaults.lua\n",
              "Loading custom class: project_util.lua\n", "LUA ERROR in event listener: "}));
    // Five is class.lua and Zivuvuri.lua from api, then timers.lua, defaults.lua and
    // project_util.lua from project; project_classes.txt lists only the first of those three.
    EXPECT_EQ(occurrences(err, "Loading custom class:"), 5u) << err;
    EXPECT_EQ(occurrences(err, "LUA ERROR in event listener: "), 1u) << err;
}
