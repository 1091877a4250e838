// The glyph sheet: the PNG the build wrote from content/glyphs/english.txt, read with the
// tests' own PNG reader and compared with the table's text pixel by pixel (inverse cells
// included), and the faults in a table that stop the build, each naming its line.
#include "glyphtable.h"

#include "Support/PngSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The 8 rows under each "code <n>" header of the table, read as plainly as possible.
std::vector<std::vector<std::string>> glyphRows(const std::string& text) {
    // The outer index is the code itself, so the table's codes must lie from 0 to 127; a code
    // without a header keeps an empty list.
    std::vector<std::vector<std::string>> rows(128);
    std::istringstream in(text);
    std::string line;
    int code = -1;
    while (std::getline(in, line)) {
        // std::stoi stops at the first character that is no digit, so a note after the number does
        // no harm. Rows are taken only once a header has set `code`, and an empty line matches
        // neither mark, since its line[0] is the terminating null.
        if (line.rfind("code ", 0) == 0) code = std::stoi(line.substr(5));
        else if (code >= 0 && (line[0] == '#' || line[0] == '.')) rows[code].push_back(line);
    }
    return rows;
}

// The sheet is a grid of 16 by 16 cells, each 8 pixels square: codes 0 to 127 fill the upper half
// as drawn, and codes 128 to 255 repeat them inverted below.
TEST(GlyphSheet, TheBuiltSheetHoldsEveryGlyphOfTheTableAndItsInverse) {
    const auto glyphs = glyphRows(zvtest::fileBytes(ZV_GLYPH_TABLE));
    zvtest::PngImage png = zvtest::readPng(ZV_GLYPH_SHEET);
    // These checks end the test on a mismatch, because `pixel` indexes the rows with a fixed width
    // of 128 and 4 bytes a pixel.
    ASSERT_TRUE(png.ok);
    ASSERT_EQ(png.width, 128u);
    ASSERT_EQ(png.height, 128u);
    ASSERT_EQ(png.colorType, zvtest::PNG_RGBA);
    ASSERT_EQ(png.bitDepth, 8);

    auto pixel = [&](int x, int y) { // "white", "black" or the bytes
        // Pixel (3, 20) starts at byte (20 * 128 + 3) * 4 = 10252.
        const std::uint8_t* p = &png.rows[(static_cast<size_t>(y) * 128 + x) * 4];
        if (p[0] == 255 && p[1] == 255 && p[2] == 255 && p[3] == 255) return std::string("white");
        if (p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 255) return std::string("black");
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) +
               " " + std::to_string(p[3]);
    };
    for (int code = 0; code < 256; ++code) {
        // Code 193, for example, uses the rows of 65 inverted, and its cell starts at left = 1 * 8
        // = 8 and top = 12 * 8 = 96.
        const auto& rows = glyphs[code % 128];
        ASSERT_EQ(rows.size(), 8u) << "code " << code % 128 << " in the table";
        const bool inverse = code >= 128;
        const int left = (code % 16) * 8, top = (code / 16) * 8; // rows from the image's top
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // A table row is 7 wide and a cell 8, so column 7 is a gap that never holds ink:
                // black in a plain cell, white in an inverse one.
                const bool ink = x < 7 && rows[y][x] == '#';
                EXPECT_EQ(pixel(left + x, top + y), ink != inverse ? "white" : "black")
                    << "code " << code << " at " << x << "," << y;
            }
        }
    }
    // A few cells as the display uses them: a blank, an inverse blank and "A".
    EXPECT_EQ(pixel(0 * 8 + 3, 2 * 8 + 4), "black");  // 32
    // 160 is 10 * 16 + 0, so its cell is in row 10, column 0, and it shows the rows of 32
    // inverted.
    EXPECT_EQ(pixel(0 * 8 + 3, 10 * 8 + 4), "white"); // 160
}

// A valid table of 128 blank glyphs: code k's header on line 9k + 1, its rows after it.
std::vector<std::string> blankTable() {
    std::vector<std::string> lines;
    for (int code = 0; code < 128; ++code) {
        lines.push_back("code " + std::to_string(code));
        for (int r = 0; r < 8; ++r) lines.push_back(".......");
    }
    return lines;
}

// The last line gets `end` too, so the text closes with a line end.
std::string joined(const std::vector<std::string>& lines, const char* end = "\n") {
    std::string out;
    for (const std::string& l : lines) out += l + end;
    return out;
}

TEST(GlyphSheet, FaultsInTheTableNameTheirLine) {
    struct Row {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        const char* error; // empty: the table is read
    } rows[] = {
        {"the table as it is", [](auto&) {}, ""},
        {"comments, blank lines and a note after the code",
         [](auto& l) {
             l.insert(l.begin(), {"; a comment", ""});
             // The two inserted lines have moved code 0's header from index 0 to 2.
             l[2] = "code 0 NUL";
         },
         ""},
        {"a missing code", [](auto& l) { l.erase(l.begin() + 9 * 37, l.begin() + 9 * 38); },
         "t.txt:1143: no glyph for code 37"},
        {"a code twice", [](auto& l) { l[9 * 6] = "code 5"; },
         "t.txt:55: code 5 again (first at line 46)"},
        {"a row 6 wide", [](auto& l) { l[9 * 3 + 4] = "......"; },
         "t.txt:32: row is 6 wide, not 7"},
        {"a row 8 wide", [](auto& l) { l[9 * 3 + 4] = "##......"; },
         "t.txt:32: row is 8 wide, not 7"},
        {"a row of other characters", [](auto& l) { l[9 * 3 + 4] = "..x...."; },
         "t.txt:32: neither a header nor a row of \"#\" and \".\": \"..x....\""},
        {"seven rows", [](auto& l) { l.erase(l.begin() + 9 * 3 + 1); },
         "t.txt:28: code 3 has 7 rows, not 8"},
        {"nine rows", [](auto& l) { l.insert(l.begin() + 9 * 3 + 1, "......."); },
         "t.txt:37: code 3 has more than 8 rows"},
        {"a code past 127", [](auto& l) { l[9 * 127] = "code 128"; },
         "t.txt:1144: a header needs a code from 0 to 127: \"code 128\""},
        {"a header without a number", [](auto& l) { l[9 * 2] = "code two"; },
         "t.txt:19: a header needs a code from 0 to 127: \"code two\""},
        {"a row before any header", [](auto& l) { l.insert(l.begin(), "......."); },
         "t.txt:1: a row before the first header"},
    };
    for (const Row& r : rows) {
        // Each case edits a fresh table, so faults do not add up.
        std::vector<std::string> lines = blankTable();
        r.edit(lines);
        glyphtable::Table table;
        std::string error;
        const bool ok = glyphtable::parse(joined(lines), "t.txt", &table, &error);
        EXPECT_EQ(ok, std::string(r.error).empty()) << r.name;
        EXPECT_EQ(ok ? "" : error, r.error) << r.name;
    }

    // Line ends written as CR LF read the same.
    glyphtable::Table table;
    std::string error;
    std::vector<std::string> lines = blankTable();
    // This is the first row of code 65, with ink at both ends. A CR counted as part of it would
    // make it 8 wide, which the parser rejects.
    lines[9 * 65 + 1] = "#.....#";
    ASSERT_TRUE(glyphtable::parse(joined(lines, "\r\n"), "t.txt", &table, &error)) << error;
    // The indexes of `ink` are code, row and column.
    EXPECT_TRUE(table.ink[65][0][0]);
    EXPECT_TRUE(table.ink[65][0][6]);
    EXPECT_FALSE(table.ink[65][0][1]);
    EXPECT_FALSE(table.ink[65][1][0]);
}

TEST(GlyphSheet, TheToolStopsOnABadTableAndWritesNothing) {
    zvtest::TempDir dir;
    std::vector<std::string> lines = blankTable();
    lines[9 * 3 + 4] = "......";
    dir.write("bad.txt", joined(lines));
    // The quotes keep paths with spaces whole.
    const std::string command = std::string("'") + ZV_GLYPH_TOOL + "' '" + dir.file("bad.txt") +
                                "' '" + dir.file("out.png") + "' 2> '" + dir.file("err.txt") +
                                "' > /dev/null";
    // std::system returns a wait status, which holds an exit code only if WIFEXITED is true.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(dir.read("err.txt"), dir.file("bad.txt") + ":32: row is 6 wide, not 7\n");
    EXPECT_FALSE(std::ifstream(dir.file("out.png")).good());
}

} // namespace
