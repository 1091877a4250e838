// glyphsheet <table.txt> <sheet.png>: writes the character display's glyph sheet from its
// glyph table. A fault in the table is printed as "<table>:<line>: <what>" and ends the run
// with status 1, so the build stops there.
#include "descriptiontext.h"
#include "glyphtable.h"
#include "render/ZvImage.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: glyphsheet <table.txt> <sheet.png>\n");
        return 2;
    }
    std::string text;
    if (!descriptiontext::readDescription(argv[1], &text)) return 1;

    glyphtable::Table table;
    std::string error;
    if (!glyphtable::parse(text, argv[1], &table, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!glyphtable::sheet(table)->savePNG(argv[2])) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
