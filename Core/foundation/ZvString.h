// String: the text type of every engine interface, one UTF-8 byte string with wide-text
// conversion, number formatting, splitting, replacement and case mapping.
// A plain value: no base, no virtuals, `contents` its first and only member (scripts rely on
// the address of a String being the address of its byte string).
#pragma once

#include "foundation/ZvGlobals.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Zivuvuri {

// The only encoding code the engine knows; every other code gives null, 0 or no change.
enum { ENCODING_UTF8 = 0 };

class String {
public:
    std::string contents;

    static constexpr size_t npos = std::string::npos;

    String() = default;
    String(const char* text);           // null gives empty
    String(const char* text, size_t n); // exactly n bytes, NUL bytes included
    String(const std::string& text) : contents(text) {}
    String(const std::wstring& text); // converted by wstrToUtf8
    String(const wchar_t* text);      // NUL-terminated, null gives empty
    String(const String& other) = default;
    String(String&& other) = default;

    size_t size() const { return contents.size(); }
    size_t length() const { return contents.size(); }
    const char* c_str() const { return contents.c_str(); }
    const std::string& getSTLString() const { return contents; }

    // Encoding 0: the NUL-terminated bytes / their count / replace with NUL-terminated data.
    // The bytes are the string's own buffer: writing through them (up to the count) changes
    // the text in place, and any change of the String may move them.
    char* getDataWithEncoding(int encoding) const;
    size_t getDataSizeWithEncoding(int encoding) const;
    void setDataWithEncoding(char* data, int encoding);

    // Byte positions; a start past the end gives an empty result (substr) or npos (find),
    // never an exception.
    String substr(size_t pos, size_t n = npos) const;
    size_t find(const String& text, size_t pos = 0) const;
    size_t rfind(const String& text, size_t pos = npos) const;
    size_t find_last_of(const String& chars, size_t pos = npos) const;

    bool operator==(const String& other) const { return contents == other.contents; }
    bool operator!=(const String& other) const { return contents != other.contents; }
    bool operator<(const String& other) const { return contents < other.contents; }
    String operator=(const String& other);
    String operator+=(const String& other);
    String operator+(const char* text) const; // null counts as empty
    String operator+(const String& other) const { return String(contents + other.contents); }

    // printf "%.2f" and "%d" in the C numeric locale, whatever locale is set (scripts can set
    // one): stored documents always hold a decimal point.
    static String NumberToString(Number value);
    static String IntToString(int value);
    // strtod in the C numeric locale, whatever locale is set, so documents read back what
    // NumberToString wrote: the text's leading number, 0 when there is none (or for null).
    // `end`, when not null, receives the first byte not read (the text itself when none was).
    static Number StringToNumber(const char* text, const char** end = nullptr);

    // Byte-wise tolower/toupper in the "C" locale: only ASCII letters change.
    String toLowerCase() const;
    String toUpperCase() const;

    // Every byte of `delimiters` is a delimiter on its own; always at least one piece,
    // empty pieces kept.
    std::vector<String> split(const String& delimiters) const;
    // The longest text replace makes, in bytes: each replaced byte repeats the whole of
    // `with`, so two modest texts could otherwise ask for terabytes.
    static constexpr size_t MaxReplaceBytes = size_t(1) << 28;
    // Every byte of `what` is replaced by the whole of `with`; empty `what` changes nothing.
    // A result longer than MaxReplaceBytes is not made: the result is empty, after "String:
    // replacing would make <n> bytes, 268435456 at most\n".
    String replace(const String& what, const String& with) const;
};

// const char* + String; null counts as empty.
String operator+(const char* text, const String& s);

// Wide text here is one code point per wchar_t (32 bits on this platform).
// Code points above U+FFFF take four UTF-8 bytes; lone surrogate values three, unpaired.
void wstrToUtf8(std::string& out, const std::wstring& in);
// Invalid or unfinished sequences give U+FFFD, a new lead byte drops an unfinished sequence.
void utf8toWStr(std::wstring& out, const std::string& in);

} // namespace Zivuvuri
