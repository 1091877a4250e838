// String operations and the UTF-8 / wide conversions.
#include "foundation/ZvString.h"

#include "ZvUtf8.h"
#include "foundation/ZvLogger.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <locale.h> // newlocale, strtod_l

namespace Zivuvuri {

String::String(const char* text) {
    if (text) contents = text;
}

String::String(const char* text, size_t n) {
    if (text) contents.assign(text, n);
}

String::String(const std::wstring& text) { wstrToUtf8(contents, text); }

String::String(const wchar_t* text) {
    if (text) wstrToUtf8(contents, std::wstring(text));
}

char* String::getDataWithEncoding(int encoding) const {
    return encoding == ENCODING_UTF8 ? const_cast<char*>(contents.c_str()) : nullptr;
}

size_t String::getDataSizeWithEncoding(int encoding) const {
    return encoding == ENCODING_UTF8 ? contents.size() : 0;
}

void String::setDataWithEncoding(char* data, int encoding) {
    if (encoding != ENCODING_UTF8) return;
    contents = data ? data : "";
}

String String::substr(size_t pos, size_t n) const {
    // std::string throws past the end; the engine throws nothing, so that is an empty piece.
    if (pos > contents.size()) return String();
    return String(contents.substr(pos, n));
}

size_t String::find(const String& text, size_t pos) const {
    return contents.find(text.contents, pos);
}

size_t String::rfind(const String& text, size_t pos) const {
    return contents.rfind(text.contents, pos);
}

size_t String::find_last_of(const String& chars, size_t pos) const {
    return contents.find_last_of(chars.contents, pos);
}

String String::operator=(const String& other) {
    contents = other.contents;
    return *this;
}

String String::operator+=(const String& other) {
    contents += other.contents;
    return *this;
}

String String::operator+(const char* text) const {
    return String(text ? contents + text : contents);
}

String operator+(const char* text, const String& s) {
    return String(text ? std::string(text) + s.contents : s.contents);
}

namespace {

// printf into a String sized by the first call's answer: "%.2f" of 1e308 needs 312 bytes.
template <typename T> String formatted(const char* format, T value) {
    char small[64];
    int n = std::snprintf(small, sizeof small, format, value);
    if (n < 0) return String();
    if (static_cast<size_t>(n) < sizeof small) return String(small, static_cast<size_t>(n));
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), format, value);
    big.resize(static_cast<size_t>(n));
    return String(big);
}

} // namespace

// printf's "%.2f" follows the numeric locale, and scripts can set one (os.setlocale):
// std::to_chars writes the same digits and never reads the locale.
String String::NumberToString(Number value) {
    char text[320]; // "%.2f" of the largest double takes 312 bytes
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return String();
    return String(text, static_cast<size_t>(r.ptr - text));
}

Number String::StringToNumber(const char* text, const char** end) {
    if (end) *end = text;
    if (!text) return 0;
    // Made once for the whole run. A program, or a script through os.setlocale, may set a
    // locale whose decimal mark is a comma, and plain strtod would then read "0.5" as 0.
    static const locale_t numericC = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    char* stop = nullptr;
    const double value = numericC ? strtod_l(text, &stop, numericC) : std::strtod(text, &stop);
    if (end) *end = stop;
    return value;
}

String String::IntToString(int value) { return formatted("%d", value); }

String String::toLowerCase() const {
    std::string out = contents;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return String(out);
}

String String::toUpperCase() const {
    std::string out = contents;
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return String(out);
}

std::vector<String> String::split(const String& delimiters) const {
    std::vector<String> pieces;
    size_t offset = 0;
    for (;;) {
        size_t at = delimiters.contents.empty()
                        ? std::string::npos
                        : contents.find_first_of(delimiters.contents, offset);
        if (at == std::string::npos) {
            pieces.push_back(String(contents.substr(offset)));
            return pieces;
        }
        pieces.push_back(String(contents.substr(offset, at - offset)));
        offset = at + 1;
    }
}

String String::replace(const String& what, const String& with) const {
    if (what.contents.empty()) return *this;
    // The result's length is known before anything is built: every replaced byte becomes
    // `with`. Counted in 128 bits, as the product may pass any size_t.
    size_t replaced = 0;
    for (size_t at = contents.find_first_of(what.contents); at != std::string::npos;
         at = contents.find_first_of(what.contents, at + 1))
        replaced++;
    const unsigned __int128 length = static_cast<unsigned __int128>(contents.size() - replaced) +
                                     static_cast<unsigned __int128>(replaced) * with.size();
    if (length > MaxReplaceBytes) {
        Logger::log("String: replacing would make %llu bytes, %zu at most\n",
                    static_cast<unsigned long long>(length), MaxReplaceBytes);
        return String();
    }
    std::vector<String> pieces = split(what);
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i) out += with.contents;
        out += pieces[i].contents;
    }
    return String(out);
}

void wstrToUtf8(std::string& out, const std::wstring& in) {
    out.clear();
    // Surrogate values arrive alone here (one code point per unit) and stay unpaired: each is
    // written as a sequence of its own.
    for (wchar_t w : in)
        zvwin::appendUtf8(out, static_cast<std::uint32_t>(static_cast<unsigned int>(w)));
}

void utf8toWStr(std::wstring& out, const std::string& in) {
    const wchar_t replacement = 0xFFFD;
    out.clear();
    unsigned long accumulator = 0;
    int pending = 0;
    for (char ch : in) {
        unsigned char b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            if (pending) out += replacement;
            out += static_cast<wchar_t>(b);
            pending = 0;
        } else if (b < 0xC0) {
            if (!pending) {
                out += replacement;
                continue;
            }
            accumulator = (accumulator << 6) | (b & 0x3F);
            if (--pending == 0) out += static_cast<wchar_t>(accumulator);
        } else if (b < 0xE0) {
            accumulator = b & 0x1F;
            pending = 1;
        } else if (b < 0xF0) {
            accumulator = b & 0x0F;
            pending = 2;
        } else if (b < 0xF8) {
            accumulator = b & 0x07;
            pending = 3;
        } else {
            out += replacement;
            pending = 0;
        }
    }
    if (pending) out += replacement;
}

} // namespace Zivuvuri
