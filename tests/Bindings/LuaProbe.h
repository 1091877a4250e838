// Test-only classes with a member of every kind the binding runtime converts, so its rules are
// tested once on rows of their own ("Probe" library, ProbeRows.h) rather than on whichever
// engine rows happen to exist. Each member records what it received.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvString.h"

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>

namespace zvtest {

using Zivuvuri::Number;
using Zivuvuri::String;

// A value class: handed over as a copy, returned as a new copy.
struct ProbeValue {
    ProbeValue() = default;
    explicit ProbeValue(Number x) : x(x) {}
    Number x = 0;
};

enum ProbeKey { PROBE_KEY_NONE = 0, PROBE_KEY_F4 = 285 };

struct ProbeBase {
    virtual ~ProbeBase() { ++destroyed; }
    virtual String who() { return "base"; }
    static inline int destroyed = 0;
};

struct Probe : ProbeBase {
    Probe() = default;
    Probe(Number n, const String& s, bool b) : number(n), flag(b), text(s) {}
    ~Probe() override { ++probesDestroyed; }
    static inline int probesDestroyed = 0;

    String who() override { return "probe"; }

    // Data members: four by value, the others by address.
    Number number = 0;
    int integer = 0;
    bool flag = false;
    String text;
    ProbeValue value;
    unsigned int count = 0;

    // Arguments, by kind.
    void takeNumber(Number n) { number = n; }
    void takeFloat(float f) { number = f; }
    void takeNumberRef(const Number& n) { number = n; }
    void takeInteger(int i) { integer = i; }
    void takeUnsigned(unsigned int u) { count = u; }
    void takeBool(bool b) { flag = b; }
    void takeText(const String& s) { text = s; }
    void takeTextByValue(String s) { text = s; }
    void takePointer(void* p) { pointer = p; }
    void takeChars(const char* p) { text = p; }
    void takeValue(ProbeValue v) { value = v; }
    // Writes into its argument: the script's object must not see it.
    void takeValueRef(ProbeValue& v) {
        v.x = -1;
        value = v;
    }
    void takeKey(ProbeKey k) { integer = k; }
    void takeChar(char16_t c) { integer = c; }
    void takeSize(std::size_t n) { wide = static_cast<long long>(n); }
    void takeLong(long n) { wide = n; }
    void takeCellId(unsigned int id) { count = id; } // bound with a Cell tag
    // Three arguments whose later one may fail its check after earlier ones would make
    // temporaries (a String, a copy).
    void takeMixed(const String& s, ProbeValue v, Number n) {
        ++calls;
        text = s;
        value = v;
        number = n;
    }
    // Every optional kind: bound with defaults (1.5, 7, true, "dflt", nullptr).
    void options(Number n, int i, bool b, const String& s, void* p) {
        number = n;
        integer = i;
        flag = b;
        text = s;
        pointer = p;
    }
    // Overloads: the row binds the one-number form.
    void place(Number n) { number = n; }
    void place(Number n, Number m) { number = n + m; }

    // Results, by kind.
    Number giveNumber() { return number; }
    int giveInteger() { return integer; }
    unsigned int giveUnsigned() { return 0xFFFFFFFFu; }
    std::size_t giveNotFound() { return std::string::npos; }
    bool giveBool() { return flag; }
    String giveText() { return String("a\0b", 3); }
    const String& giveTextRef() { return text; }
    ProbeValue giveValue() { return value; }
    const ProbeValue& giveValueRef() { return value; }
    Probe* giveNull() { return nullptr; }
    Probe* giveSelf() { return this; }
    const char* giveChars() { return "chars"; }
    ProbeKey giveKey() { return PROBE_KEY_F4; }
    unsigned int giveTicks() { return 4000000000u; } // bound as a heap cell
    const String& giveName() { return text; }        // bound as a Lua string
    String giveCopy() { return text; }               // bound as a heap String

    // Engine code that fails as the machine or the library does: 0 runs out of memory, 1
    // throws another standard exception.
    void fail(int how) {
        if (how == 0) throw std::bad_alloc();
        throw std::length_error("a vector too long");
    }

    // Static members.
    static String IntToText(int i) { return String(std::to_string(i)); }
    static int* makeCell(int v) { return new int(v); }
    // Frees a cell or copy of a plain type that a row handed out (no engine row frees those).
    static void release(void* cell) { ::operator delete(cell); }

    void* pointer = nullptr;
    long long wide = 0;
    int calls = 0;
};

} // namespace zvtest
