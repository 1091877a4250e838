// The real game with its own content under Xvfb, driven by tools/x11drive (XTest keys and
// clicks) and read back by tools/x11shot (the root window as a PNG): the lobby drawn to the
// screen's height; the typing room, its grid compared pixel for pixel with the built glyph
// sheet as keys type, enter a code, scroll and save it; a key to the gallery, Escape back, a
// click on the garden's door, the garden through its dusk filter, F4 and the save file it
// leaves, then a second run that opens the saved level; a run heard through OpenAL Soft's wave
// backend, to the stage's 3D scene and the typing room, the doors' chimes and the blip of saving
// in its recording; and rooms of the test's own, the second loaded from the first one's
// onClose, which must still hear its keys. Runs at every screen size its group is given.
#include "Game/QuillmereRun.h"
#include "Support/FixtureFiles.h"
#include "Support/LogChecks.h"
#include "Support/PngSupport.h"
#include "Support/TestSupport.h"
#include "Support/WavSupport.h"

#include <gtest/gtest.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using zvtest::inOrder;
using zvtest::occurrences;

namespace {

using Clock = zvtest::QuillmereRun::Clock;
constexpr auto Patience = zvtest::QuillmereRun::Patience;

struct Rgb {
    int r, g, b;
};

// An 8-bit colour from its hexadecimal form, as the drawings write it.
Rgb hex(unsigned value) {
    return {int(value >> 16 & 0xff), int(value >> 8 & 0xff), int(value & 0xff)};
}

// What the garden's "dusk" filter makes of a colour (media/material/dusk.frag).
Rgb dusk(Rgb c) {
    auto channel = [](double v) { return int(std::lround(std::min(1.0, v) * 255)); };
    return {channel(c.r / 255.0 * 0.75), channel(c.g / 255.0 * 0.5),
            channel(c.b / 255.0 * 0.75 + 0.125)};
}

std::string show(Rgb c) {
    char b[16];
    std::snprintf(b, sizeof b, "#%02x%02x%02x", c.r, c.g, c.b);
    return b;
}

// The screen's size, as the game reads it.
std::pair<int, int> screenSize() {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return {0, 0};
    std::pair<int, int> size{DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    XCloseDisplay(d);
    return size;
}

// A screenshot of the root window.
class Shot {
public:
    bool take(const zvtest::TempDir& dir) {
        const std::string file = dir.file("shot.png");
        const std::string command = "'" ZV_X11SHOT "' '" + file + "'";
        if (std::system(command.c_str()) != 0) return false;
        png = zvtest::readPng(file);
        return png.ok && png.colorType == zvtest::PNG_RGBA && png.bitDepth == 8;
    }
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || unsigned(x) >= png.width || unsigned(y) >= png.height)
            return {-1, -1, -1};
        const uint8_t* p = &png.rows[(size_t(y) * png.width + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    zvtest::PngImage png;
};

bool near(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// A point of a 600-unit drawing and the colour expected there.
struct Spot {
    const char* what;
    double x, y; // drawing units
    Rgb colour;
};

// The typing room's character grid as the test expects it: 40 x 24 bytes (bit 7 inverse) and
// the cell the cursor bar sits under.
struct Grid {
    static constexpr int Columns = 40, Rows = 24;
    Grid() { std::memset(cells, ' ', sizeof cells); }
    void write(int x, int y, const std::string& s, bool inverse) {
        for (char c : s) cells[y][x++] = static_cast<unsigned char>(c | (inverse ? 0x80 : 0));
    }
    void scroll() {
        std::memmove(cells[0], cells[1], sizeof cells - Columns);
        std::memset(cells[Rows - 1], ' ', Columns);
    }
    void rscroll() {
        std::memmove(cells[1], cells[0], sizeof cells - Columns);
        std::memset(cells[0], ' ', Columns);
    }
    std::string bytes() const {
        return std::string(reinterpret_cast<const char*>(cells), sizeof cells);
    }

    unsigned char cells[Rows][Columns];
    int cursorX = 0, cursorY = 0;
};

// How the grid looks on a screen of this size: 7 x 8 pixel cells scaled by the largest whole
// factor that fits, centred; each cell the built sheet's glyph of its byte, blanks the black
// page, and a white bar over the bottom glyph row of the cursor's cell.
class GridLook {
public:
    GridLook(int width, int height)
        : f(std::min(width / 280, height / 192)),
          xo((width - 280 * f) / 2),
          yo((height - 192 * f) / 2),
          sheet(zvtest::readPng(ZV_GLYPH_SHEET)) {}

    bool ok() const { return f > 0 && sheet.ok && sheet.width == 128 && sheet.height == 128; }
    bool inside(int x, int y) const {
        return x >= xo && y >= yo && x < xo + 280 * f && y < yo + 192 * f;
    }
    // The top-left pixel of a cell.
    int left(int column) const { return xo + 7 * f * column; }
    int top(int row) const { return yo + 8 * f * row; }

    // The colour the grid gives to a screen pixel inside it.
    Rgb expected(const Grid& g, int x, int y) const {
        const int column = (x - xo) / (7 * f), row = (y - yo) / (8 * f);
        const int gx = (x - left(column)) / f, gy = (y - top(row)) / f;
        if (column == g.cursorX && row == g.cursorY && gy == 7) return {255, 255, 255};
        const unsigned char c = g.cells[row][column];
        if (c == ' ') return {0, 0, 0};
        const uint8_t* p =
            &sheet.rows[(size_t((c / 16) * 8 + gy) * sheet.width + (c % 16) * 8 + gx) * 4];
        return {p[0], p[1], p[2]};
    }
    // The grid's pixels of the shot that differ from the model, the first few described.
    std::string mismatches(const Shot& shot, const Grid& g) const {
        int count = 0;
        std::ostringstream first;
        for (int y = yo; y < yo + 192 * f; ++y)
            for (int x = xo; x < xo + 280 * f; ++x) {
                const Rgb got = shot.at(x, y), want = expected(g, x, y);
                if ((got.r != want.r || got.g != want.g || got.b != want.b) && ++count <= 5)
                    first << " (" << x << ", " << y << ") " << show(got) << " not " << show(want)
                          << ";";
            }
        return count ? std::to_string(count) + " pixels differ:" + first.str() : "";
    }

    const int f, xo, yo;

private:
    zvtest::PngImage sheet;
};

// The game run in a folder of its own, holding a copy of the built archives, and read back
// from the screen.
class Game : public zvtest::QuillmereRun {
public:
    explicit Game(const zvtest::TempDir& dir) : QuillmereRun(dir) {
        const std::string command = "mkdir -p '" + dir.file("run") +
                                    "' && cp -r '" ZV_INTERNAL_DIR "' '" +
                                    dir.file("run/Internal") + "'";
        copied_ = std::system(command.c_str()) == 0;
    }

    bool start(const std::vector<std::pair<std::string, std::string>>& environment = {}) {
        return copied_ && QuillmereRun::start(environment);
    }
    // Waits until a screenshot shows every spot; the last shot is kept in `shot`.
    ::testing::AssertionResult waitForPicture(const std::vector<Spot>& spots, double scale) {
        std::string missing;
        for (auto end = Clock::now() + Patience; Clock::now() < end;) {
            if (!shot.take(dir_)) return ::testing::AssertionFailure() << "x11shot failed";
            missing.clear();
            for (const Spot& s : spots) {
                const Rgb got = shot.at(int(s.x * scale), int(s.y * scale));
                if (!near(got, s.colour))
                    missing += std::string(" ") + s.what + " is " + show(got) + ", not " +
                               show(s.colour) + ";";
            }
            if (missing.empty()) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ::testing::AssertionFailure() << "the screen never showed it:" << missing;
    }
    // Waits until a screenshot shows the typing room's grid exactly as the model draws it.
    ::testing::AssertionResult waitForGrid(const GridLook& look, const Grid& grid) {
        std::string missing;
        for (auto end = Clock::now() + Patience; Clock::now() < end;) {
            if (!shot.take(dir_)) return ::testing::AssertionFailure() << "x11shot failed";
            missing = look.mismatches(shot, grid);
            if (missing.empty()) return ::testing::AssertionSuccess();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return ::testing::AssertionFailure() << "the grid never showed it: " << missing;
    }
    // Plays x11drive actions into the display; true when the tool succeeded.
    static bool drive(const std::string& actions) {
        return std::system(("'" ZV_X11DRIVE "' " + actions).c_str()) == 0;
    }

    Shot shot;

private:
    bool copied_ = false;
};

// The typing room from the lobby: the title, the cursor bar, typed letters, a code entered in
// decimal, scrolling both ways and the grid file F1 writes; the room is left open.
void typeInTheTypingRoom(Game& game, const GridLook& look, int height) {
    ASSERT_TRUE(Game::drive("key 3"));
    ASSERT_TRUE(game.waitForLog("terminal enter\n")) << game.log();
    // The title inverse and centred on a row of inverse blanks; the cursor on row 2.
    Grid grid;
    std::memset(grid.cells[0], ' ' | 0x80, Grid::Columns);
    grid.write(11, 0, "Quillmere terminal", true);
    grid.cursorY = 2;
    ASSERT_TRUE(game.waitForGrid(look, grid));
    // The help label sits in the bottom margin (the whole grid matched, so nothing is over it).
    int lit = 0;
    for (int y = look.yo + 192 * look.f; y < height; ++y)
        for (int x = 0; x < int(game.shot.png.width); ++x) lit += game.shot.at(x, y).r > 100;
    EXPECT_GT(lit, 100);

    // Typed letters land at the cursor, which moves on; shift is no character of its own.
    ASSERT_TRUE(Game::drive("down Shift_L key h up Shift_L key i"));
    grid.write(0, 2, "Hi", false);
    grid.cursorX = 2;
    ASSERT_TRUE(game.waitForGrid(look, grid));
    // Control held, 6 and 5: the code 65, then the cursor moves on as the key is released.
    ASSERT_TRUE(Game::drive("down Control_L key 6 key 5 up Control_L"));
    grid.write(2, 2, "A", false);
    grid.cursorX = 3;
    ASSERT_TRUE(game.waitForGrid(look, grid));

    // PageDown moves the rows up, the title off the top; the cursor stays in its cell.
    ASSERT_TRUE(Game::drive("key Page_Down"));
    grid.scroll();
    ASSERT_TRUE(game.waitForGrid(look, grid));
    // F1 writes the 960 cells, row after row.
    ASSERT_TRUE(Game::drive("key F1"));
    EXPECT_TRUE(game.waitForFile("ascii.obj", grid.bytes())) << game.log();
    // PageUp moves them down again, a blank row on top.
    ASSERT_TRUE(Game::drive("key Page_Up"));
    grid.rscroll();
    ASSERT_TRUE(game.waitForGrid(look, grid));
}

} // namespace

TEST(QuillmerePlay, TheLobbyItsDoorsTheTypingRoomTheGardenUnderDuskAndTheSavedLevel) {
    const auto [width, height] = screenSize();
    ASSERT_GT(height, 0);
    const double f = height / 600.0; // every room is drawn 600 units high
    const Rgb page = hex(0x203040);
    zvtest::TempDir dir;
    Game game(dir);
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.waitForLog("lobby enter\n")) << game.log() << game.output();

    // The lobby's shapes at their drawing points; the hidden square and the circle (an element
    // the rooms do not know) show the page colour, as does the corner past the sun.
    const std::vector<Spot> lobby = {
        {"the floor", 400, 540, hex(0x3a6b2e)},
        {"the wall (a fan)", 400, 400, hex(0xa05030)},
        {"the roof (a triangle)", 400, 270, hex(0x602020)},
        {"the gallery door (translated, then scaled)", 190, 410, hex(0xc08040)},
        {"the gallery door's right edge", 229, 345, hex(0xc08040)},
        {"left of the gallery door", 148, 410, page},
        {"the garden door (an arc)", 650, 400, hex(0x4090c0)},
        {"the sun (an arc)", 700, 100, hex(0xffd040)},
        {"the hidden square", 70, 180, page},
        {"the circle", 250, 150, page},
        {"a free corner", (width - 3) / f, 3 / f, page},
    };
    ASSERT_TRUE(game.waitForPicture(lobby, f));
    // The title label is drawn: its box holds pixels of neither the page colour nor black.
    int lit = 0;
    for (int y = int(30 * f); y < int(62 * f); ++y)
        for (int x = int(40 * f); x < int(300 * f); ++x) lit += game.shot.at(x, y).r > 200;
    EXPECT_GT(lit, 100);
    // The list's entries in order: the folder's onLoad, then the drawing's.
    EXPECT_EQ(game.log().rfind("lobby folder onLoad\nlobby enter\n", 0), 0u) << game.log();

    // 3 opens the typing room; Escape returns to the lobby, and the grid is no longer drawn:
    // where the typed letters and the cursor bar were, no pixel is white.
    const GridLook look(width, height);
    ASSERT_TRUE(look.ok());
    typeInTheTypingRoom(game, look, height);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Game::drive("key Escape"));
    ASSERT_TRUE(game.waitForLog("lobby enter\n", 2)) << game.log();
    EXPECT_TRUE(inOrder(
        game.log(), {"lobby leave\n", "terminal enter\n", "terminal leave\n", "lobby enter\n"}));
    ASSERT_TRUE(game.waitForPicture(lobby, f));
    int white = 0;
    for (int y = look.top(2); y < look.top(3); ++y)
        for (int x = look.left(0); x < look.left(4); ++x) {
            const Rgb c = game.shot.at(x, y);
            white += c.r == 255 && c.g == 255 && c.b == 255;
        }
    EXPECT_EQ(white, 0);

    // 1 opens the gallery.
    ASSERT_TRUE(Game::drive("key 1"));
    ASSERT_TRUE(game.waitForLog("gallery enter\n")) << game.log();
    EXPECT_TRUE(inOrder(game.log(), {"lobby enter\n", "lobby leave\n", "gallery enter\n"}))
        << game.log();
    ASSERT_TRUE(game.waitForPicture({{"the first picture", 170, 280, hex(0x305070)},
                                     {"the gallery's page", 40, 450, hex(0x402030)}},
                                    f));
    // Escape returns to the lobby; a click on the round door opens the garden.
    ASSERT_TRUE(Game::drive("key Escape"));
    ASSERT_TRUE(game.waitForLog("lobby enter\n", 3)) << game.log();
    ASSERT_TRUE(game.waitForPicture(lobby, f));
    ASSERT_TRUE(
        Game::drive("click " + std::to_string(int(650 * f)) + "," + std::to_string(int(400 * f))));
    ASSERT_TRUE(game.waitForLog("garden enter\n")) << game.log();
    EXPECT_TRUE(inOrder(game.log(),
                        {"gallery leave\n", "lobby enter\n", "lobby leave\n", "garden enter\n"}));
    ASSERT_TRUE(game.waitForPicture({{"the lawn", 60, 560, dusk(hex(0x40a040))},
                                     {"the pond", 560, 500, dusk(hex(0x2060c0))},
                                     {"the garden's sky", 500, 200, dusk(hex(0x60a0e0))}},
                                    f));

    EXPECT_EQ(occurrences(game.log(), "LUA ERROR"), 0u) << game.log();

    // F4 ends the game; the save file holds the highest level reached, the garden.
    ASSERT_TRUE(Game::drive("key F4"));
    ASSERT_EQ(game.waitForExit(), 0) << game.output();
    EXPECT_EQ(dir.read("run/save.xml"),
              "<?xml version=\"1.0\" ?>\n"
              "<brackwen_save priority=\"2\">\n"
              "    <file>media/rooms/garden,media/rooms/garden.svg</file>\n"
              "</brackwen_save>\n");

    // A second run: C in the lobby opens the saved level.
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.waitForLog("lobby enter\n")) << game.log() << game.output();
    ASSERT_TRUE(game.waitForPicture(lobby, f));
    ASSERT_TRUE(Game::drive("key c"));
    ASSERT_TRUE(game.waitForLog("garden enter\n")) << game.log();
    ASSERT_TRUE(Game::drive("key F4"));
    EXPECT_EQ(game.waitForExit(), 0) << game.output();
    EXPECT_EQ(occurrences(game.log(), "LUA ERROR"), 0u) << game.log();
}

namespace {

// Where a world point of the stage's scene lands on a screen of this size: the camera as
// stage.lua places it (at (0, 12, 38), pitched 13 degrees down, a vertical field of view of
// 45 degrees), the projection as the renderer's.
struct StageView {
    int width, height;
    std::pair<int, int> pixel(double x, double y, double z) const {
        const double pitch = 13 * M_PI / 180, tanHalf = std::tan(22.5 * M_PI / 180);
        const double dx = x, dy = y - 12, dz = z - 38;
        const double depth = -dy * std::sin(pitch) - dz * std::cos(pitch);
        const double up = dy * std::cos(pitch) - dz * std::sin(pitch);
        const double aspect = double(width) / height;
        return {int((dx / (depth * tanHalf * aspect) + 1) / 2 * width),
                int((1 - up / (depth * tanHalf)) / 2 * height)};
    }
};

int brightness(Rgb c) { return c.r + c.g + c.b; }

// The strength of one frequency in samples [from, to) (Goertzel), as a fraction of full scale.
double toneLevel(const std::vector<double>& s, size_t from, size_t to, double hz, double rate) {
    const double k = 2 * std::cos(2 * M_PI * hz / rate);
    double a = 0, b = 0;
    for (size_t i = from; i < to; ++i) {
        const double c = s[i] + k * a - b;
        b = a;
        a = c;
    }
    return 2 * std::sqrt(std::max(0.0, a * a + b * b - k * a * b)) / double(to - from);
}

// The runs of sound in a recording, [first, last) frames, split at silences of at least a
// tenth of a second.
std::vector<std::pair<size_t, size_t>> bursts(const std::vector<double>& s, double rate) {
    std::vector<std::pair<size_t, size_t>> out;
    const size_t gap = size_t(rate / 10);
    size_t quiet = gap;
    for (size_t i = 0; i < s.size(); ++i) {
        if (std::fabs(s[i]) > 0.01) {
            if (quiet >= gap) out.push_back({i, i + 1});
            out.back().second = i + 1;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return out;
}

} // namespace

// The stage from the lobby, through OpenAL Soft's wave backend: key 4 chimes as the door
// opens; the stage's scene shows under its screen, the block's face the spot light falls on
// brighter than the face it does not, the block's shadow darker than the lit floor beside it,
// sparks over the fountain and the reed moving from one screenshot to a later one; back in
// the lobby, key 3 chimes again, and in the typing room F1 saves with its blip. The recording
// holds the two chimes at the door's tones (the WAVE file) and the blip at its own (the Ogg
// file), in that order, and is whole once the game has ended (its device closed).
TEST(QuillmerePlay, TheStageUnderItsSpotLightAndTheSoundsOfTheDoorsAndOfSaving) {
    const auto [width, height] = screenSize();
    ASSERT_GT(height, 0);
    zvtest::TempDir dir;
    dir.write("alsoft.ini",
              zvtest::waveBackendConfig(dir.file("heard.wav"), true, "channels = mono\n"));
    Game game(dir);
    ASSERT_TRUE(game.start({{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", dir.file("alsoft.ini")}}));
    ASSERT_TRUE(game.waitForLog("lobby enter\n")) << game.log() << game.output();
    ASSERT_TRUE(Game::drive("key 4"));
    ASSERT_TRUE(game.waitForLog("stage enter\n")) << game.log();

    const StageView view{width, height};
    const double f = height / 600.0;
    // The block (6 wide at (-6, 3, 0), turned 30 degrees) shows its face towards the light on
    // the left and the face towards the camera on the right, in shade.
    const auto litFace = view.pixel(-8.6, 3, 1.5), shadedFace = view.pixel(-4.5, 3, 2.6);
    const auto shadow = view.pixel(0.5, 0, -2), litFloor = view.pixel(0.5, 0, 6);
    ASSERT_TRUE(
        game.waitForPicture({{"the stage's page", (width - 3) / f, 3 / f, hex(0x101820)}}, f));
    const Shot first = game.shot;
    auto at = [&](const Shot& shot, std::pair<int, int> p) { return shot.at(p.first, p.second); };
    EXPECT_GT(brightness(at(first, litFace)), brightness(at(first, shadedFace)) + 150)
        << show(at(first, litFace)) << " " << show(at(first, shadedFace));
    EXPECT_GT(brightness(at(first, litFloor)), brightness(at(first, shadow)) + 150)
        << show(at(first, litFloor)) << " " << show(at(first, shadow));
    // Sparks are orange to white, nothing else in the scene is near them.
    const auto sparksLeft = view.pixel(10, 9, 2), sparksRight = view.pixel(18, 0, 2);
    int sparks = 0;
    for (int y = sparksLeft.second; y < sparksRight.second; ++y)
        for (int x = sparksLeft.first; x < sparksRight.first; ++x) {
            const Rgb c = first.at(x, y);
            sparks += c.r > 200 && c.r - c.b > 60;
        }
    EXPECT_GT(sparks, 50);
    // The reed sways across a line at 10 units up: a later screenshot shows it elsewhere.
    const auto reedLeft = view.pixel(5, 10, -4), reedRight = view.pixel(10, 10, -4);
    auto reedLine = [&](const Shot& shot) {
        std::string line;
        for (int x = reedLeft.first; x < reedRight.first; ++x)
            line += show(shot.at(x, reedLeft.second));
        return line;
    };
    bool moved = false;
    for (auto end = Clock::now() + Patience; !moved && Clock::now() < end;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_TRUE(game.shot.take(dir));
        moved = reedLine(game.shot) != reedLine(first);
    }
    EXPECT_TRUE(moved);

    // The recording grows as the game plays: waits until it holds `count` sounds, the last
    // one ended, so the next is heard apart from it.
    auto waitForSounds = [&](size_t count) {
        for (auto end = Clock::now() + Patience; Clock::now() < end;) {
            const zvtest::RecordedWav heard = zvtest::readRecordedWav(dir.file("heard.wav"));
            if (heard.ok && heard.channels == 1) {
                const auto runs = bursts(heard.channel[0], heard.rate);
                if (runs.size() >= count && heard.frames() > runs.back().second + heard.rate / 5)
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_TRUE(waitForSounds(1)) << "the chime of the stage's door";
    ASSERT_TRUE(Game::drive("key Escape"));
    ASSERT_TRUE(game.waitForLog("lobby enter\n", 2)) << game.log();
    ASSERT_TRUE(Game::drive("key 3"));
    ASSERT_TRUE(game.waitForLog("terminal enter\n")) << game.log();
    ASSERT_TRUE(waitForSounds(2)) << "the chime of the typing room's door";
    ASSERT_TRUE(Game::drive("key F1"));
    ASSERT_TRUE(waitForSounds(3)) << "the blip of F1";
    // The room plays the blip as the key goes down; the display saves its grid as the key's
    // event reaches it, which on a busy machine may be frames later.
    std::string saved;
    for (auto end = Clock::now() + Patience; Clock::now() < end;) {
        saved = dir.read("run/ascii.obj");
        if (saved.size() == 960) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(saved.size(), 960u);
    ASSERT_TRUE(Game::drive("key F4"));
    ASSERT_EQ(game.waitForExit(), 0) << game.output();
    EXPECT_EQ(occurrences(game.log(), "LUA ERROR"), 0u) << game.log();

    // Closed as the game ended, the recording is whole.
    const zvtest::RecordedWav heard = zvtest::readRecordedWav(dir.file("heard.wav"));
    ASSERT_TRUE(heard.ok);
    EXPECT_EQ(heard.dataSize, heard.frames() * 2);
    const std::vector<double>& s = heard.channel[0];
    const double rate = heard.rate;
    const auto runs = bursts(s, rate);
    ASSERT_EQ(runs.size(), 3u) << "the two chimes and the blip";
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i < 2 ? "a chime" : "the blip");
        const auto [from, to] = runs[i];
        const double door = toneLevel(s, from, to, 659, rate) + toneLevel(s, from, to, 523, rate);
        const double blip = toneLevel(s, from, to, 880, rate) + toneLevel(s, from, to, 1320, rate);
        if (i < 2) EXPECT_GT(door, 4 * blip) << door << " " << blip;
        else EXPECT_GT(blip, 4 * door) << door << " " << blip;
    }
}

// The game's own start-up with rooms of the test's: "hall" dies at its third tick (reborn
// without loading), and its onClose loads "porch", whose onLoad listens to the keys. The dying
// hall removes the input's listeners after that chunk: porch's must survive it.
TEST(QuillmerePlay, ARoomLoadedFromAClosingRoomHearsItsKeysAndF4Quits) {
    zvtest::TempDir dir;
    Game game(dir);
    const std::string media = dir.file("media");
    zvtest::writeFile(media + "/media/project_classes.txt", "\n");
    zvtest::writeFile(media + "/media/init.txt", "media/rooms/hall");
    zvtest::writeFile(media + "/media/rooms/hall/onUpdate.lua",
                      "if ticks == 3 then Project.project_bridge_fake(bridge) end");
    zvtest::writeFile(
        media + "/media/rooms/hall/onClose.lua",
        "debugPrint('hall close') Project.project_bridge_load_room(bridge, 'media/rooms/porch')");
    zvtest::writeFile(media + "/media/rooms/porch/onLoad.lua", R"(
        porch = Zivuvuri.handler(function(event)
            debugPrint("porch heard " .. Zivuvuri.keyCode(event))
        end)
        Zivuvuri.listen(porch, Zivuvuri.KEY_DOWN)
        debugPrint("porch enter")
    )");
    ASSERT_TRUE(zvtest::makeZip(media, dir.file("run/Internal/media.pak")));

    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.waitForLog("porch enter\n")) << game.log() << game.output();
    EXPECT_TRUE(inOrder(game.log(), {"hall close\n", "porch enter\n"})) << game.log();
    ASSERT_TRUE(Game::drive("key x"));
    EXPECT_TRUE(game.waitForLog("porch heard 120\n")) << game.log();
    ASSERT_TRUE(Game::drive("key F4"));
    EXPECT_EQ(game.waitForExit(), 0) << game.output();
    EXPECT_EQ(occurrences(game.log(), "LUA ERROR"), 0u) << game.log();
}
