// The character display: type_automaton, a 40 x 24 grid of one-byte cells (bit 7 marks an
// inverse character) that scripts write, centre, read, scroll, clear, save and load, drawn by
// a TypeScene of its own while it is the current display (the one inserted last); and
// freetype_automaton, a display the player types into from the core's keyboard. Every cell
// access checks the grid's bounds: scripts pass any coordinates.
#pragma once

#include "automaton.h"
#include "foundation/ZvString.h"

#include <string>

class TypeScene;

class type_automaton : public automaton {
public:
    static constexpr int Columns = 40;
    static constexpr int Rows = 24;
    static constexpr int CellCount = Columns * Rows;
    static constexpr unsigned char Blank = 32;
    static constexpr unsigned char InverseBit = 128;

    // No scene yet; every cell blank.
    type_automaton();
    // Deletes the scene; stops being the current display when it is.
    ~type_automaton() override;

    // automaton::insert, then the drawing scene (registered with the scene manager, so it is
    // drawn every frame; made once, however often the display is inserted), then this
    // display becomes the current one.
    void insert() override;
    // Quits the game.
    virtual void BackOut();

    // The current display, or null.
    static type_automaton* singleton();
    TypeScene* displayScene() const { return scene; }

    // The cell at column x of row y becomes c, with bit 7 added when inverse (a c of 128 or
    // more stays inverse either way). Outside the grid: nothing.
    void set(int x, int y, unsigned char c, bool inverse);
    // The bytes of s from column x of row y to the right, each as above, up to the end of s
    // or column 39; nothing wraps, and columns below 0 are skipped.
    void set(int x, int y, const std::string& s, bool inverse);
    void set(int x, int y, const Zivuvuri::String& s, bool inverse);
    // s centred in the field of `width` cells from column x of row y: with blank, the field's
    // cells become blanks first (inverse ones when inverse); a text longer than the field is
    // cut to it, keeping a closing "]" when it had one; then s is written from
    // x + (width - length) / 2. A negative width writes nothing.
    void set_centered(int x, int y, int width, const std::string& s, bool blank, bool inverse);
    void set_centered(int x, int y, int width, const Zivuvuri::String& s, bool blank, bool inverse);
    // The cell's byte as a one-character string, inverse bit included; "" for a 0 byte and
    // outside the grid.
    Zivuvuri::String get(int x, int y) const;

    // Rows 1 to 23 move up one; row 23 becomes blanks.
    void scroll();
    // Rows 0 to 22 move down one; row 0 becomes blanks.
    void rscroll();
    // Every cell blank.
    void clear();

    // Up to 960 bytes of the disk file into the cells, from the first on; a file that does
    // not open or read changes nothing, a shorter one only the cells it holds. No message.
    void load_text(std::string path);
    // The 960 cells, row 0 first, as the disk file's whole content. The old file is replaced
    // only once every byte is written; on failure it stays as it was and "Error saving file
    // <path>: <reason>" is logged.
    void save_text(std::string path);
    // Does nothing.
    void dump() {}

    unsigned char cells[Rows][Columns];

protected:
    // Bounds-checked access to one cell; null outside the grid.
    unsigned char* cell(int x, int y);
    const unsigned char* cell(int x, int y) const;

private:
    TypeScene* scene = nullptr; // owned

    static type_automaton* _singleton;
};

class freetype_automaton : public type_automaton {
public:
    // Starts listening to the core's input for key up, then key down.
    freetype_automaton();
    // Stops listening to the core's input.
    ~freetype_automaton() override;

    // The keyboard, from the core's input only and unless done. Key down: a control key
    // zeroes the cell under the cursor and starts decimal entry; while a control key is held
    // the digits 0 to 9 make the cell (cell * 10 + digit) mod 256 and other keys do nothing;
    // otherwise F1 saves and F2 loads "ascii.obj", F3 toggles autoinv, F4 cursor, the arrows
    // and backspace move the cursor, return goes to the start of the next row, the lock,
    // shift, control, Alt and system keys, escape and tab do nothing, and any other key that
    // typed a character stores its low byte under the cursor (inverse with autoinv) and moves
    // on. Key up of a control key: the cursor moves on and that key's entry ends.
    void handleEvent(Zivuvuri::Event* event) override;

    // Moves the cursor by (dx, dy), running on like text across the grid: past column 39 to
    // column 0 of the next row, before column 0 to column 39 of the row above, below row 23 to
    // row 0 and above row 0 to row 23. A cursor a script put outside the grid comes back in
    // the same way.
    void next(int dx, int dy);

    int x = 0; // cursor column
    int y = 0; // cursor row
    bool autoinv = false;
    bool cursor = true; // toggled by F4; scripts draw the cursor, the display does not
    bool lctrl = false; // left control held: decimal entry
    bool rctrl = false; // right control held: decimal entry
};
