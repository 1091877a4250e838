// The glyph table reader and the sheet it makes.
#include "glyphtable.h"

#include "render/ZvImage.h"

#include <sstream>
#include <vector>

namespace glyphtable {

namespace {

// The code of a header line "code <n> ...", -1 for a header without a whole number, and -2
// for a line that is not a header at all.
long headerCode(const std::string& line) {
    // A line shorter than the prefix compares unequal and gives -2 too, so "code" alone is not
    // taken for a header.
    if (line.compare(0, 5, "code ") != 0) return -2;
    size_t i = 5;
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    long code = 0;
    // At most six digits are taken, which keeps the sum far inside a long. A seventh digit is left
    // over and fails the test below, so "code 1234567" gives -1.
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && i - start < 6)
        code = code * 10 + (line[i++] - '0');
    // The number has to end at a space or the line's end: "code 65 A" gives 65, "code 65A" gives
    // -1.
    if (i == start || (i < line.size() && line[i] != ' ')) return -1;
    return code;
}

} // namespace

bool parse(const std::string& text, const std::string& name, Table* table, std::string* error) {
    std::vector<int> headerLine(CodeCount, 0); // 0: not seen yet
    int current = -1;                          // the code whose rows are being read
    int rows = 0;                              // rows read for it
    int lineNumber = 0;

    auto fail = [&](int line, const std::string& what) {
        *error = name + ":" + std::to_string(line) + ": " + what;
        return false;
    };
    // Called when the next header comes and again after the last line, since nothing else marks
    // the end of a glyph. The fault is placed at the glyph's own header.
    auto finishGlyph = [&]() {
        if (current < 0 || rows == GlyphHeight) return true;
        return fail(headerLine[current], "code " + std::to_string(current) + " has " +
                                             std::to_string(rows) + " rows, not 8");
    };

    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;

        long code = headerCode(line);
        if (code != -2) {
            if (!finishGlyph()) return false;
            // Also catches the -1 of a header without a number, and has to come before `code` is
            // used as an index.
            if (code < 0 || code >= CodeCount)
                return fail(lineNumber, "a header needs a code from 0 to 127: \"" + line + "\"");
            if (headerLine[code])
                return fail(lineNumber, "code " + std::to_string(code) + " again (first at line " +
                                            std::to_string(headerLine[code]) + ")");
            headerLine[code] = lineNumber;
            current = static_cast<int>(code);
            rows = 0;
            continue;
        }

        if (line.find_first_not_of("#.") != std::string::npos)
            return fail(lineNumber,
                        "neither a header nor a row of \"#\" and \".\": \"" + line + "\"");
        if (current < 0) return fail(lineNumber, "a row before the first header");
        if (line.size() != GlyphWidth)
            return fail(lineNumber, "row is " + std::to_string(line.size()) + " wide, not 7");
        // Checked before the row is stored, so `rows` stays a valid index into the glyph.
        if (rows == GlyphHeight)
            return fail(lineNumber, "code " + std::to_string(current) + " has more than 8 rows");
        for (int x = 0; x < GlyphWidth; ++x) table->ink[current][rows][x] = line[x] == '#';
        ++rows;
    }
    if (!finishGlyph()) return false;
    // A missing code has no line of its own, so the last line read is named.
    for (int code = 0; code < CodeCount; ++code)
        if (!headerLine[code]) return fail(lineNumber, "no glyph for code " + std::to_string(code));
    return true;
}

std::unique_ptr<Zivuvuri::Image> sheet(const Table& table) {
    auto image =
        std::make_unique<Zivuvuri::Image>(SheetSize, SheetSize, Zivuvuri::Image::IMAGE_RGBA);
    const Zivuvuri::Color white(1.0, 1.0, 1.0, 1.0), black(0.0, 0.0, 0.0, 1.0);
    // Code 193, for example, is code 65 inverted in column 1 and row 12, so its cell starts at
    // left 8, top 96, and its top row goes to image row 31.
    for (int code = 0; code < 2 * CodeCount; ++code) {
        const bool inverse = code >= CodeCount;
        const auto& glyph = table.ink[code % CodeCount];
        const int left = (code % 16) * CellSize;
        const int top = (code / 16) * CellSize;
        for (int y = 0; y < CellSize; ++y) {
            for (int x = 0; x < CellSize; ++x) {
                // The width test comes first because the cell's eighth column is not in the table.
                // It counts as no ink: black in a plain cell, white in an inverted one.
                const bool ink = x < GlyphWidth && glyph[y][x];
                // Images keep the bottom row first.
                image->setPixel(left + x, SheetSize - 1 - (top + y),
                                ink != inverse ? white : black);
            }
        }
    }
    return image;
}

} // namespace glyphtable
