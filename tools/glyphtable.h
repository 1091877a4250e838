// The glyph table of the character display: codes 0 to 127 as text, each a header line
// "code <n>" and 8 rows of 7 "#" (ink) or "." characters, and the 128 x 128 glyph sheet made
// from it. Lines starting with ";" and blank lines are ignored. No file access here.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace Zivuvuri {
class Image;
}

namespace glyphtable {

constexpr int GlyphWidth = 7;
constexpr int GlyphHeight = 8;
constexpr int CodeCount = 128;
// Cells of the sheet are 8 pixels square, 16 to a row; the glyph fills the left 7 columns.
constexpr int CellSize = 8;
constexpr int SheetSize = 16 * CellSize;

// Ink flags by code, row (top first) and column.
struct Table {
    std::array<std::array<std::array<bool, GlyphWidth>, GlyphHeight>, CodeCount> ink{};
};

// Reads the text into `table`. On the first fault (a missing or repeated code, a code outside
// 0 to 127, a row not 7 wide or holding other characters, a glyph without exactly 8 rows, a
// line that is neither a header nor a row) false, and `error` holds "<name>:<line>: <what>".
bool parse(const std::string& text, const std::string& name, Table* table, std::string* error);

// The sheet: RGBA, opaque; code c in column c mod 16 and row c div 16 from the top. Codes 0
// to 127 white ink on black; codes 128 to 255 the glyph of c - 128 with the whole cell
// inverted, black ink on white.
std::unique_ptr<Zivuvuri::Image> sheet(const Table& table);

} // namespace glyphtable
