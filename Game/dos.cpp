// The character display's grid, its file and the typing display's keyboard.
#include "dos.h"

#include "foundation/OSBasics.h"
#include "gameglobals.h"
#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "playtest.h"
#include "render/ZvCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

using Zivuvuri::InputEvent;

type_automaton* type_automaton::_singleton = nullptr;

type_automaton::type_automaton() { clear(); }

type_automaton::~type_automaton() {
    delete scene;
    if (_singleton == this) _singleton = nullptr;
}

void type_automaton::insert() {
    automaton::insert();
    // Inserted again (a script can): the display keeps the one scene it draws with.
    if (!scene) scene = new TypeScene(this, false);
    _singleton = this;
}

void type_automaton::BackOut() { Quit(); }

type_automaton* type_automaton::singleton() { return _singleton; }

unsigned char* type_automaton::cell(int x, int y) {
    if (x < 0 || x >= Columns || y < 0 || y >= Rows) return nullptr;
    return &cells[y][x];
}

const unsigned char* type_automaton::cell(int x, int y) const {
    return const_cast<type_automaton*>(this)->cell(x, y);
}

void type_automaton::set(int x, int y, unsigned char c, bool inverse) {
    if (unsigned char* target = cell(x, y))
        *target = inverse ? static_cast<unsigned char>(c | InverseBit) : c;
}

void type_automaton::set(int x, int y, const std::string& s, bool inverse) {
    // Columns are counted wide: a script's x near the int range must not wrap around.
    for (size_t i = 0; i < s.size(); ++i) {
        const long long column = static_cast<long long>(x) + static_cast<long long>(i);
        if (column >= Columns) break;
        if (column >= 0)
            set(static_cast<int>(column), y, static_cast<unsigned char>(s[i]), inverse);
    }
}

void type_automaton::set(int x, int y, const Zivuvuri::String& s, bool inverse) {
    set(x, y, s.contents, inverse);
}

void type_automaton::set_centered(int x, int y, int width, const std::string& s, bool blank,
                                  bool inverse) {
    if (width < 0) return;
    if (blank) {
        // Only the field's cells inside the grid, however wide the field is.
        const long long first = std::max(0LL, static_cast<long long>(x));
        const long long last =
            std::min(static_cast<long long>(Columns) - 1, static_cast<long long>(x) + width - 1);
        for (long long column = first; column <= last; ++column)
            set(static_cast<int>(column), y, Blank, inverse);
    }
    std::string text = s;
    if (text.size() > static_cast<size_t>(width)) {
        const bool closed = text.back() == ']';
        text.resize(static_cast<size_t>(width));
        if (closed && width >= 1) text.back() = ']';
    }
    // width >= length now, so the division rounds down as it should; the start lies between
    // x and x + width / 2, which may pass the int range only far right of the grid.
    const long long start =
        static_cast<long long>(x) + (width - static_cast<long long>(text.size())) / 2;
    if (start < Columns) set(static_cast<int>(start), y, text, inverse);
}

void type_automaton::set_centered(int x, int y, int width, const Zivuvuri::String& s, bool blank,
                                  bool inverse) {
    set_centered(x, y, width, s.contents, blank, inverse);
}

Zivuvuri::String type_automaton::get(int x, int y) const {
    const unsigned char* source = cell(x, y);
    if (!source || *source == 0) return Zivuvuri::String();
    return Zivuvuri::String(std::string(1, static_cast<char>(*source)));
}

void type_automaton::scroll() {
    std::memmove(cells[0], cells[1], sizeof cells - sizeof cells[0]);
    std::memset(cells[Rows - 1], Blank, sizeof cells[0]);
}

void type_automaton::rscroll() {
    std::memmove(cells[1], cells[0], sizeof cells - sizeof cells[0]);
    std::memset(cells[0], Blank, sizeof cells[0]);
}

void type_automaton::clear() { std::memset(cells, Blank, sizeof cells); }

void type_automaton::load_text(std::string path) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return;
    // Read aside first, so a read that fails part-way changes only the cells it delivered.
    unsigned char buffer[CellCount];
    const size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
    std::memcpy(cells, buffer, got);
}

void type_automaton::save_text(std::string path) {
    OSBasics::replaceFile(Zivuvuri::String(path), [this](FILE* file) {
        return std::fwrite(cells, 1, sizeof cells, file) == sizeof cells;
    });
}

freetype_automaton::freetype_automaton() {
    cor->getInput()->addEventListener(this, InputEvent::INPUT_EVENT_KEY_UP);
    cor->getInput()->addEventListener(this, InputEvent::INPUT_EVENT_KEY_DOWN);
}

freetype_automaton::~freetype_automaton() {
    if (cor && cor->getInput())
        cor->getInput()->removeAllHandlersForListener(static_cast<Zivuvuri::EventHandler*>(this));
}

void freetype_automaton::next(int dx, int dy) {
    // Wide arithmetic: a script can put the cursor anywhere in the int range.
    long long column = static_cast<long long>(x) + dx;
    long long row = static_cast<long long>(y) + dy;
    if (column >= Columns) {
        column = 0;
        ++row;
    } else if (column < 0) {
        column = Columns - 1;
        --row;
    }
    if (row > Rows - 1) row = 0;
    else if (row < 0) row = Rows - 1;
    x = static_cast<int>(column);
    y = static_cast<int>(row);
}

void freetype_automaton::handleEvent(Zivuvuri::Event* event) {
    using namespace Zivuvuri;
    if (done || event->getDispatcher() != cor->getInput()) return;
    // A script may dispatch an event of any class through the core's input.
    auto* input = dynamic_cast<InputEvent*>(event);
    if (!input) return;
    const KeyCode key = static_cast<KeyCode>(input->keyCode());
    const bool control = key == KEY_LCTRL || key == KEY_RCTRL;

    if (event->getEventCode() == InputEvent::INPUT_EVENT_KEY_UP) {
        if (!control) return;
        next(1, 0);
        (key == KEY_LCTRL ? lctrl : rctrl) = false;
        return;
    }
    if (event->getEventCode() != InputEvent::INPUT_EVENT_KEY_DOWN) return;

    if (control) {
        set(x, y, static_cast<unsigned char>(0), false);
        (key == KEY_LCTRL ? lctrl : rctrl) = true;
        return;
    }
    if (lctrl || rctrl) {
        if (key >= KEY_0 && key <= KEY_9) {
            if (unsigned char* target = cell(x, y))
                *target = static_cast<unsigned char>((*target * 10 + (key - KEY_0)) % 256);
        }
        return;
    }
    switch (key) {
    case KEY_F1: save_text("ascii.obj"); return;
    case KEY_F2: load_text("ascii.obj"); return;
    case KEY_F3: autoinv = !autoinv; return;
    case KEY_F4: cursor = !cursor; return;
    case KEY_LEFT:
    case KEY_BACKSPACE: next(-1, 0); return;
    case KEY_RIGHT: next(1, 0); return;
    case KEY_UP: next(0, -1); return;
    case KEY_DOWN: next(0, 1); return;
    case KEY_RETURN:
        next(0, 1);
        x = 0;
        return;
    case KEY_ESCAPE:
    case KEY_TAB: return;
    default: break;
    }
    // The lock, shift, control, Alt and system keys.
    if (key >= 300 && key <= 314) return;
    if (input->charCode == 0) return;
    set(x, y, static_cast<unsigned char>(input->charCode & 0xff), autoinv);
    next(1, 0);
}
