// The character display: writing, centring, reading and scrolling the grid (inside and outside
// its bounds), the typing display's keys through the core's input, the grid file on disk, the
// current display, and the rows of "Project" that reach them from scripts.
#include "dos.h"

#include "input/ZvCoreInput.h"
#include "input/ZvKeyCodes.h"
#include "playtest.h"

#include "Game/GameSupport.h"
#include "Support/DrawRecorder.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace Zivuvuri;
using zvtest::GameWorld;

namespace {

// Cells that differ from a grid filled with `fill`: "x,y=byte" each, in grid order.
std::vector<std::string> changes(const type_automaton& d, unsigned char fill) {
    std::vector<std::string> out;
    // Cells are reported row by row from the left, so expected lists must name them in that order.
    // A write that puts the fill byte back leaves no trace here, which is why the fill has to
    // differ from what a test writes.
    for (int y = 0; y < type_automaton::Rows; ++y)
        for (int x = 0; x < type_automaton::Columns; ++x)
            if (d.cells[y][x] != fill)
                out.push_back(std::to_string(x) + "," + std::to_string(y) + "=" +
                              std::to_string(d.cells[y][x]));
    return out;
}

// Writes the cells directly instead of through set, so the starting grid does not depend on the
// code under test.
void fill(type_automaton& d, unsigned char c) {
    for (auto& row : d.cells)
        for (unsigned char& cell : row) cell = c;
}

// A display's world: the game's globals over a test core, a drawing recorder as the renderer
// (displays that are inserted load the sheet and draw through it), the working folder.
class Display : public ::testing::Test {
protected:
    // haveLoaded is static and would carry over from one test to the next; it is cleared before
    // and after each test so that none starts with another's value.
    void SetUp() override {
        CoreServices::getInstance()->setRenderer(&renderer);
        TypeScene::haveLoaded = false;
    }
    void TearDown() override { TypeScene::haveLoaded = false; }

    // Goes through the core's input, the same route the typing display listens on, so a test never
    // calls the display's handler itself. Pass 0 as the character for a key that gives none.
    void key(KeyCode code, char16_t ch, bool down) {
        cor->getInput()->setKeyState(code, ch, down, 0);
    }

    zvtest::DrawRecorder renderer; // outlives the hub, which the world's core deletes
    // Must stay declared after the renderer: members are destroyed last to first, so the world and
    // its core go while the recorder still exists.
    GameWorld world;
};

using Grid = Display;

TEST_F(Grid, WritesAndCentringStayInsideTheGrid) {
    // The numbers follow from two rules. Inverse adds 128 to a byte below 128, so 'A' (65) becomes
    // 193 and a blank (32) becomes 160. Centred text starts at x + (width - length) / 2, rounded
    // down: "abc" in 10 starts at column 3, "ab" in 7 at column 2. Text longer than the width is
    // cut, and if it ended in ']' that bracket replaces the last kept letter.
    struct Case {
        const char* name;
        std::function<void(type_automaton&)> act;
        std::vector<std::string> changed; // against a grid of 'x' (120)
    } cases[] = {
        {"ABC inverse",
         [](auto& d) { d.set(0, 0, std::string("ABC"), true); },
         {"0,0=193", "1,0=194", "2,0=195"}},
        {"an inverse byte written plainly stays inverse",
         [](auto& d) { d.set(4, 4, (unsigned char)200, false); },
         {"4,4=200"}},
        {"five letters at column 38 stop at 39",
         [](auto& d) { d.set(38, 5, std::string("hello"), false); },
         {"38,5=104", "39,5=101"}},
        {"the engine's String form",
         [](auto& d) { d.set(1, 1, String("hi"), false); },
         {"1,1=104", "2,1=105"}},
        {"columns left of the grid are skipped",
         [](auto& d) { d.set(-2, 3, std::string("abcde"), false); },
         {"0,3=99", "1,3=100", "2,3=101"}},
        {"single cells outside the grid",
         [](auto& d) {
             // Column 40 and row 24 are the first ones past the grid, -1 the last before it; the
             // INT_MAX and INT_MIN pairs check positions at the limits of int.
             for (auto [x, y] :
                  {std::pair{40, 0}, {-1, 0}, {0, 24}, {0, -1}, {INT_MAX, INT_MAX}, {INT_MIN, 0}})
                 d.set(x, y, (unsigned char)'z', true);
         },
         {}},
        {"texts outside the grid",
         [](auto& d) {
             // For a start at INT_MAX, column plus letter index no longer fits an int, so clipping
             // has to be settled without forming that sum.
             d.set(0, 24, std::string("abc"), false);
             d.set(0, -1, std::string("abc"), false);
             d.set(40, 0, std::string("abc"), false);
             d.set(INT_MAX, 0, std::string("abc"), false);
             d.set(INT_MIN, 0, std::string("abc"), false);
         },
         {}},
        {"centred in 10 with blanks",
         [](auto& d) { d.set_centered(0, 0, 10, std::string("abc"), true, false); },
         {"0,0=32", "1,0=32", "2,0=32", "3,0=97", "4,0=98", "5,0=99", "6,0=32", "7,0=32", "8,0=32",
          "9,0=32"}},
        {"centred inverse: the field's blanks too",
         [](auto& d) { d.set_centered(0, 1, 4, std::string("ab"), true, true); },
         {"0,1=160", "1,1=225", "2,1=226", "3,1=160"}},
        {"centred without blanks",
         [](auto& d) { d.set_centered(0, 1, 7, std::string("ab"), false, false); },
         {"2,1=97", "3,1=98"}},
        {"a longer text keeps its closing bracket",
         [](auto& d) { d.set_centered(0, 2, 5, String("[abcdefghi]"), false, false); },
         {"0,2=91", "1,2=97", "2,2=98", "3,2=99", "4,2=93"}},
        {"a longer text without one is only cut",
         [](auto& d) { d.set_centered(0, 2, 3, std::string("abcdef"), false, false); },
         {"0,2=97", "1,2=98", "2,2=99"}},
        {"a text exactly as wide starts at x",
         [](auto& d) { d.set_centered(36, 3, 4, std::string("abcd"), true, false); },
         {"36,3=97", "37,3=98", "38,3=99", "39,3=100"}},
        {"width 1 keeps only the bracket",
         [](auto& d) { d.set_centered(0, 4, 1, std::string("ab]"), true, false); },
         {"0,4=93"}},
        {"width 0 writes nothing",
         [](auto& d) { d.set_centered(0, 4, 0, std::string("ab]"), true, false); },
         {}},
        {"a negative width writes nothing",
         [](auto& d) { d.set_centered(5, 4, -3, std::string("abc"), true, true); },
         {}},
        {"a field reaching past both edges",
         [](auto& d) {
             // (2000 - 3) / 2 is 998, and -1000 + 998 is -2: 'a' and 'b' fall on columns -2 and
             // -1, 'c' on column 0.
             d.set_centered(-1000, 6, 2000, std::string("abc"), false,
                            false); // from column -2: only "c"
             // x + width would overflow here. The blanks must stop at column 39, while the text's
             // start, about half of INT_MAX further on, writes nothing.
             d.set_centered(30, 7, INT_MAX, std::string("a"), true,
                            false); // blanks 30 to 39, the text far right
         },
         {"0,6=99", "30,7=32", "31,7=32", "32,7=32", "33,7=32", "34,7=32", "35,7=32", "36,7=32",
          "37,7=32", "38,7=32", "39,7=32"}},
        {"centred on a row outside the grid",
         [](auto& d) { d.set_centered(0, 24, 40, std::string("abc"), true, true); },
         {}},
    };
    // A new display per case keeps the cases independent. The fill is 'x' and not a blank so that
    // blanks written by set_centered show up as changes.
    for (const Case& c : cases) {
        type_automaton d;
        fill(d, 'x');
        c.act(d);
        EXPECT_EQ(changes(d, 'x'), c.changed) << c.name;
    }
}

TEST_F(Grid, ReadsGiveTheCellsByteOrNothing) {
    type_automaton d;
    EXPECT_EQ(d.get(0, 0).contents, " "); // a new grid is blank
    // Inverse 'A' is 65 + 128 = 193, the byte C1 in hexadecimal expected below.
    d.set(3, 2, (unsigned char)'A', true);
    d.set(4, 2, (unsigned char)0, false);
    EXPECT_EQ(d.get(3, 2).contents, "\xC1");
    // A zero byte reads as an empty text, the same answer as a position outside the grid, so a
    // caller cannot tell the two apart by the contents.
    EXPECT_EQ(d.get(4, 2).contents, "");
    for (auto [x, y] : {std::pair{40, 0}, {-1, 0}, {0, 24}, {0, -1}, {INT_MIN, INT_MAX}})
        EXPECT_EQ(d.get(x, y).contents, "") << x << "," << y;
}

TEST_F(Grid, ScrollingMovesWholeRowsAndBlanksTheOneLeftBehind) {
    type_automaton d;
    // Row y is filled with the letter 'A' + y, from 'A' to 'X', so a row's content tells which row
    // it came from.
    for (int y = 0; y < type_automaton::Rows; ++y)
        d.set(0, y, std::string(40, char('A' + y)), false);
    d.scroll();
    // Row 0 now holds 'B' and row 22 holds 'X'; the 'A' row is lost. Looking at column 39 shows
    // that the move covers the full width.
    for (int y = 0; y < 23; ++y) EXPECT_EQ(d.cells[y][39], 'A' + y + 1) << y;
    // The cells carry no terminating zero, so the length of 40 has to be given.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.cells[23]), 40), std::string(40, ' '));
    d.rscroll();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.cells[0]), 40), std::string(40, ' '));
    // rscroll undoes the move for the rows that survived: 'B' is back on row 1 and 'X' on row 23,
    // while the blank row from the bottom dropped out. Only row 0 differs from the start, since
    // its 'A' was already gone.
    for (int y = 1; y < 24; ++y)
        EXPECT_EQ(std::string(reinterpret_cast<char*>(d.cells[y]), 40),
                  std::string(40, char('A' + y)))
            << y;
    d.clear();
    EXPECT_EQ(changes(d, ' '), std::vector<std::string>{});
}

using Typing = Display;

// One key press or release for the tables below, replayed in order through the fixture's key().
struct Key {
    KeyCode code;
    char16_t ch;
    bool down;
};
Key down(KeyCode k, char16_t ch = 0) { return {k, ch, true}; }
Key up(KeyCode k) { return {k, 0, false}; }
// Uses the character's own value as the key code, so typed('a') is the same press as KEY_a with
// 'a'.
Key typed(char16_t ch) { return {KeyCode(ch), ch, true}; }

// While control is held, a number is built in the cell itself: the press sets the cell to 0, each
// digit makes it cell * 10 + digit in one byte, and the release moves the cursor on. So 6, 5 gives
// 65, and 2, 5, 6 gives 256, which is 0. When the other control key's release moves on early, the
// next cell has not been zeroed: its blank 32 and the digit 4 give 324, less 256 is 68.
TEST_F(Typing, KeysWriteMoveAndEnterBytes) {
    struct Case {
        const char* name;
        int x, y;
        std::vector<Key> keys;
        // Where the cursor must stand once the whole key list has been played.
        int endX, endY;
        std::vector<std::string> changed; // against a blank grid
    } cases[] = {
        {"a letter at the last cell wraps to the first",
         39,
         23,
         {typed('a'), up(KEY_a)},
         0,
         0,
         {"39,23=97"}},
        {"two letters", 5, 2, {typed('H'), typed('i')}, 7, 2, {"5,2=72", "6,2=105"}},
        {"left at the first cell goes to the last", 0, 0, {down(KEY_LEFT)}, 39, 23, {}},
        {"backspace moves back and erases nothing", 6, 2, {down(KEY_BACKSPACE, 8)}, 5, 2, {}},
        {"right past the row's end", 39, 3, {down(KEY_RIGHT)}, 0, 4, {}},
        {"up on row 0 goes to row 23", 5, 0, {down(KEY_UP)}, 5, 23, {}},
        {"down on row 23 goes to row 0", 5, 23, {down(KEY_DOWN)}, 5, 0, {}},
        {"return: the next row's first column", 7, 3, {down(KEY_RETURN, 13)}, 0, 4, {}},
        {"return on the last row", 7, 23, {down(KEY_RETURN, 13)}, 0, 0, {}},
        {"left control, 6, 5",
         3,
         1,
         {down(KEY_LCTRL), down(KEY_6, '6'), down(KEY_5, '5'), up(KEY_LCTRL)},
         4,
         1,
         {"3,1=65"}},
        {"right control, 2, 5, 6 wraps to 0",
         3,
         1,
         {down(KEY_RCTRL), down(KEY_2, '2'), down(KEY_5, '5'), down(KEY_6, '6'), up(KEY_RCTRL)},
         4,
         1,
         {"3,1=0"}},
        {"keypad digits and letters are not taken while control is held",
         3,
         1,
         {down(KEY_LCTRL), down(KEY_KP6, '6'), down(KEY_KP5, '5'), typed('a'), down(KEY_RIGHT),
          up(KEY_LCTRL)},
         4,
         1,
         {"3,1=0"}},
        {"two entries in a row",
         3,
         1,
         {down(KEY_LCTRL), down(KEY_1, '1'), up(KEY_LCTRL), down(KEY_RCTRL), down(KEY_7, '7'),
          up(KEY_RCTRL)},
         5,
         1,
         {"3,1=1", "4,1=7"}},
        {"either control key's release moves on; the other's entry goes on in the next cell",
         3,
         1,
         {down(KEY_LCTRL), up(KEY_RCTRL), down(KEY_4, '4'), up(KEY_LCTRL)},
         5,
         1,
         {"3,1=0", "4,1=68"}},
        {"F3 makes typed letters inverse", 0, 0, {down(KEY_F3), typed('a')}, 1, 0, {"0,0=225"}},
        {"F3 again turns it off", 0, 0, {down(KEY_F3), down(KEY_F3), typed('a')}, 1, 0, {"0,0=97"}},
        {"keys that do nothing",
         2,
         2,
         {down(KEY_LSHIFT), down(KEY_ESCAPE, 27), down(KEY_TAB, 9), down(KEY_LALT, 'x'),
          down(KEY_NUMLOCK, 'x'), down(KEY_COMPOSE, 'x'), down(KEY_HOME), down(KEY_KP5), up(KEY_a),
          up(KEY_RETURN)},
         2,
         2,
         {}},
        {"a character's low byte: e acute and a smiley",
         0,
         0,
         {down(KEY_UNKNOWN, u'\u00e9'), down(KEY_UNKNOWN, u'\u263a')},
         2,
         0,
         {"0,0=233", "1,0=58"}},
        {"a keypad digit without control types", 0, 0, {down(KEY_KP5, '5')}, 1, 0, {"0,0=53"}},
    };
    for (const Case& c : cases) {
        // The display is made but not inserted: it hears the core's input from construction on.
        // Deleting it at the end of the case keeps the next case's keys from reaching two
        // displays.
        auto* d = new freetype_automaton();
        d->x = c.x;
        d->y = c.y;
        for (const Key& k : c.keys) key(k.code, k.ch, k.down);
        EXPECT_EQ(changes(*d, ' '), c.changed) << c.name;
        EXPECT_EQ(d->x, c.endX) << c.name;
        EXPECT_EQ(d->y, c.endY) << c.name;
        // A control flag left set would turn later digits into number entry, so every list that
        // presses control also releases it.
        EXPECT_FALSE(d->lctrl || d->rctrl) << c.name;
        delete d;
    }
}

TEST_F(Typing, FlagsStartAndToggleAsTheKeysSay) {
    freetype_automaton d;
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_FALSE(d.autoinv);
    EXPECT_TRUE(d.cursor);
    // F4 toggles on the press alone; two presses without a release between them still switch the
    // cursor off and on.
    key(KEY_F4, 0, true);
    EXPECT_FALSE(d.cursor);
    key(KEY_F4, 0, true);
    EXPECT_TRUE(d.cursor);
    key(KEY_LCTRL, 0, true);
    EXPECT_TRUE(d.lctrl);
    EXPECT_FALSE(d.rctrl);
    // The two control flags are kept separately, so pressing the right key while the left is still
    // down sets its own flag.
    key(KEY_RCTRL, 0, true);
    EXPECT_TRUE(d.rctrl);
}

TEST_F(Typing, ACursorPutOutsideTheGridWritesNothingAndComesBack) {
    // Past the right edge the cursor goes to column 0 of the next row, past the left edge to
    // column 39 of the row above. From (100, 5) that is (0, 6); from (-7, 5) a step right is still
    // left of the grid, hence (39, 4). A row below the grid becomes 0 and one above it 23. At
    // INT_MAX and INT_MIN the result must come without overflowing.
    struct Case {
        int x, y;
        int endX, endY; // after one typed letter
    } cases[] = {
        {100, 5, 0, 6},   {-7, 5, 39, 4},           {3, 100, 4, 0},
        {3, -100, 4, 23}, {INT_MAX, INT_MAX, 0, 0}, {INT_MIN, INT_MIN, 39, 23},
    };
    for (const Case& c : cases) {
        freetype_automaton d;
        // Both actions must end in the same place, since releasing control advances the cursor
        // just as a letter does. The position is set again each time because the action before has
        // moved it.
        for (auto action : {0, 1}) { // a control press, then a typed letter
            d.x = c.x;
            d.y = c.y;
            if (action == 0) {
                key(KEY_LCTRL, 0, true);
                key(KEY_9, '9', true);
                key(KEY_LCTRL, 0, false);
            } else {
                key(KEY_a, 'a', true);
            }
            EXPECT_EQ(changes(d, ' '), std::vector<std::string>{}) << c.x << "," << c.y;
            EXPECT_EQ(d.x, c.endX) << c.x << "," << c.y;
            EXPECT_EQ(d.y, c.endY) << c.x << "," << c.y;
        }
    }
}

TEST_F(Typing, OnlyTheCoresInputIsHeardAndNotOnceDoneOrDeleted) {
    auto* d = new freetype_automaton();
    EventDispatcher other;
    // Registers the display with a second dispatcher as well, so the event does reach it and it
    // has to tell by the source that the key is not the core's.
    other.addEventListener(d, InputEvent::INPUT_EVENT_KEY_DOWN);
    other.dispatchEvent(new InputEvent(KEY_a, 'a', 0), InputEvent::INPUT_EVENT_KEY_DOWN);
    EXPECT_EQ(changes(*d, ' '), std::vector<std::string>{});
    // Drops the display from this dispatcher before it is deleted further down, so no handler for
    // it is left behind.
    other.removeAllHandlers();

    // Inserting puts the display on the list that reap_automata works through, which is what
    // deletes it later; there is no delete in this test for that reason.
    d->insert();
    // A plain event of a key's code through the core's input (a script may dispatch one):
    // nothing of a key is read from it.
    cor->getInput()->dispatchEvent(new Event(), InputEvent::INPUT_EVENT_KEY_DOWN);
    EXPECT_EQ(changes(*d, ' '), std::vector<std::string>{});
    EXPECT_EQ(d->x, 0);

    d->die(); // done, still listed and listening until reaped
    key(KEY_a, 'a', true);
    EXPECT_EQ(changes(*d, ' '), std::vector<std::string>{});
    EXPECT_EQ(d->x, 0);
    // Deletes the display, so d must not be read after this line.
    reap_automata();
    key(KEY_a, 'a', true); // would reach a deleted listener
    EXPECT_EQ(type_automaton::singleton(), nullptr);
}

using GridFile = Display;

TEST_F(GridFile, F1WritesTheGridAndF2RestoresIt) {
    freetype_automaton d;
    // 7 shares no factor with 256, so the first 256 cells hold every byte value once: cell 37, for
    // example, gets 259 - 256 = 3. Zeros and line ends among them show that the grid is stored as
    // raw bytes.
    for (int i = 0; i < type_automaton::CellCount; ++i)
        d.cells[i / 40][i % 40] = static_cast<unsigned char>(i * 7);
    // Cell 0 holds a zero, so the text has to be built with its length; otherwise it would end at
    // once.
    const std::string grid(reinterpret_cast<const char*>(d.cells), type_automaton::CellCount);
    // An existing, shorter file makes the save replace something rather than just create it.
    world.folder.dir().write("ascii.obj", "an older grid");
    key(KEY_F1, 0, true);
    EXPECT_EQ(world.folder.dir().read("ascii.obj"), grid);

    // The grid is altered before F2, so that the comparison below can hold only if the cells
    // really came back from the file.
    d.clear();
    d.set(0, 0, std::string("changed"), true);
    key(KEY_F2, 0, true);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.cells), type_automaton::CellCount), grid);
}

TEST_F(GridFile, LoadingTakesWhatTheFileHoldsUpToTheGrid) {
    // 964 bytes against the 40 x 24 = 960 cells: the four letters of "tail" are what must be left
    // out.
    const std::string longer = std::string(960, 'L') + "tail";
    struct Case {
        const char* name;
        std::function<void(const zvtest::TempDir&)> make;
        // With a file shorter than the grid, the cells past its end are expected to remain blank.
        std::vector<std::string> changed; // against a blank grid
    } cases[] = {
        {"no file", [](const zvtest::TempDir&) {}, {}},
        {"ten bytes",
         [](const zvtest::TempDir& dir) { dir.write("ascii.obj", "0123456789"); },
         {"0,0=48", "1,0=49", "2,0=50", "3,0=51", "4,0=52", "5,0=53", "6,0=54", "7,0=55", "8,0=56",
          "9,0=57"}},
        {"an empty file", [](const zvtest::TempDir& dir) { dir.write("ascii.obj", ""); }, {}},
        {"a folder of that name",
         [](const zvtest::TempDir& dir) { mkdir(dir.file("ascii.obj").c_str(), 0700); },
         {}},
    };
    for (const Case& c : cases) {
        // A new folder per case, so that no file made for an earlier case is found by a later one.
        zvtest::TempDir dir;
        c.make(dir);
        type_automaton d;
        zvtest::LogCapture log;
        d.load_text(dir.file("ascii.obj"));
        EXPECT_EQ(changes(d, ' '), c.changed) << c.name;
        // Loading stays silent even when there is nothing to read, unlike saving, which reports
        // its failure.
        EXPECT_EQ(log.take(), "") << c.name;
    }
    zvtest::TempDir dir;
    dir.write("ascii.obj", longer);
    type_automaton d;
    d.load_text(dir.file("ascii.obj"));
    // Compared against 'L' instead of a blank: no differences means that the file filled the grid
    // to its last cell and that nothing of "tail" got in.
    EXPECT_EQ(changes(d, 'L'), std::vector<std::string>{});
}

TEST_F(GridFile, AFailedSaveKeepsTheOldFileAndSaysSo) {
    type_automaton d;
    const std::string old(960, 'o');
    world.folder.dir().write("ascii.obj", old);
    zvtest::LogCapture log;
    {
        // 100 bytes is less than the 960 of a grid, so the write cannot complete. The limit object
        // lives just for this block and is gone before the file is read back.
        zvtest::FileSizeLimit limit(100);
        ASSERT_TRUE(limit.ok());
        d.save_text("ascii.obj");
    }
    EXPECT_EQ(world.folder.dir().read("ascii.obj"), old);
    // rfind with position 0 is a test for a beginning: the message must start with this text, and
    // whatever reason follows is left open.
    EXPECT_EQ(log.take().rfind("Error saving file ascii.obj: ", 0), 0u);
    // A folder that does not exist: nothing written, the same report.
    d.save_text("missing/ascii.obj");
    EXPECT_EQ(log.take().rfind("Error saving file missing/ascii.obj: ", 0), 0u);
}

using CurrentDisplay = Display;

TEST_F(CurrentDisplay, TheLastInsertedIsCurrentUntilItIsDeleted) {
    auto* first = new type_automaton();
    auto* second = new freetype_automaton();
    // Construction alone does not make a display current; insert does.
    EXPECT_EQ(type_automaton::singleton(), nullptr); // made, not inserted
    first->insert();
    EXPECT_EQ(type_automaton::singleton(), first);
    ASSERT_NE(first->displayScene(), nullptr);
    // The link runs both ways: the display gives its scene, and the scene points back to the
    // display it draws.
    EXPECT_EQ(first->displayScene()->automaton, first);
    second->insert();
    EXPECT_EQ(type_automaton::singleton(), second);
    TypeScene* scene = second->displayScene();

    second->die(); // dying alone changes nothing: the scene is not owned, the display is current
    EXPECT_EQ(type_automaton::singleton(), second);
    EXPECT_EQ(second->displayScene(), scene);
    reap_automata();
    // There is no falling back to the display inserted earlier: first is still there, yet the
    // current one becomes null.
    EXPECT_EQ(type_automaton::singleton(), nullptr);

    auto* third = new type_automaton();
    third->insert();
    // Deleting a display must clear the current one only if it is that display itself; otherwise
    // third would be lost here.
    delete first; // not current: the current one stays
    EXPECT_EQ(type_automaton::singleton(), third);
}

// The rows scripts use to run a typing display, through the real interpreter.
TEST_F(CurrentDisplay, ScriptsMakeInsertWriteScrollAndKillADisplay) {
    terminal_auto* terminal = world.terminal();
    // d is assigned without local, so it stays a global that the later execute calls in this test
    // can use. The row 2.5 arrives as 2 because the fraction is cut off.
    ASSERT_TRUE(terminal->execute(R"(
        d = Project.freetype_automaton()
        assert(Project.type_automaton_singleton() == nil)
        Project.type_automaton_insert(d)
        assert(Project.type_automaton_singleton() == d)
        assert(Project.freetype_automaton_get_x(d) == 0 and Project.freetype_automaton_get_y(d) == 0)
        assert(Project.freetype_automaton_get_cursor(d) == true)
        Project.freetype_automaton_set_y(d, 2.5)
        assert(Project.freetype_automaton_get_y(d) == 2)
    )")) << world.debugLog();
    // Fetches the script's display on the C++ side; the cast gives null if the current display is
    // not a typing one.
    auto* d = dynamic_cast<freetype_automaton*>(type_automaton::singleton());
    ASSERT_NE(d, nullptr);

    // set_centered: five arguments blank the field without inverse, a nil blank means
    // true, and given values are taken in order (blank, then inverse).
    struct Case {
        const char* call;
        std::vector<std::string> changed; // against a row of 'x'
    } cases[] = {
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab')",
         {"0,0=32", "1,0=97", "2,0=98", "3,0=32"}},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab', nil)",
         {"0,0=32", "1,0=97", "2,0=98", "3,0=32"}},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab', false, true)",
         {"1,0=225", "2,0=226"}},
        {"Project.type_automaton_set_centered(d, 0, 0, 4, 'ab', 1, true)",
         {"0,0=160", "1,0=225", "2,0=226", "3,0=160"}},
    };
    for (const Case& c : cases) {
        // The same display serves all the calls, so it is filled again before each one. 'ab'
        // centred in 4 starts at column (4 - 2) / 2 = 1, with one blank on either side; the number
        // 1 given for blank counts as true.
        fill(*d, 'x');
        EXPECT_TRUE(terminal->execute(c.call)) << c.call << world.debugLog();
        EXPECT_EQ(changes(*d, 'x'), c.changed) << c.call;
    }

    d->clear();
    d->set(0, 1, std::string("row one"), false);
    ASSERT_TRUE(terminal->execute("Project.type_automaton_scroll(d)"));
    // The text moves from row 1 to row 0, and the two rscroll calls then take it to row 2, leaving
    // a blank row 1 behind it.
    EXPECT_EQ(d->get(0, 0).contents, "r");
    ASSERT_TRUE(
        terminal->execute("Project.type_automaton_rscroll(d) Project.type_automaton_rscroll(d)"));
    EXPECT_EQ(d->get(0, 2).contents, "r");
    EXPECT_EQ(d->get(0, 1).contents, " ");

    ASSERT_TRUE(terminal->execute("Project.automaton_die(d)"));
    // Dying only marks the display as done; it can still be read here and is deleted by the
    // reaping that follows.
    EXPECT_TRUE(d->done);
    reap_automata();
    EXPECT_EQ(type_automaton::singleton(), nullptr);
}

} // namespace
