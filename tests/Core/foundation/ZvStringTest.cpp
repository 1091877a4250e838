/*
 * Pins down the byte-level behaviour of the string class: building, splitting, replacing, number
 * conversion, UTF-8 to wide text and back, searching and comparing. Most tests call one operation
 * on a short literal and compare the raw `contents`, so stray zero bytes and wrong lengths show
 * up. Helpers turn results into standard strings for those comparisons. The number test depends on
 * order: it records reference readings first, then runs the same checks before and after switching
 * the locale.
 */
#include "foundation/ZvString.h"

#include "Support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using Zivuvuri::String;

namespace {

std::vector<std::string> pieces(const std::vector<String>& v) {
    std::vector<std::string> out;
    for (const String& s : v) out.push_back(s.contents);
    return out;
}

// Goes through the wide constructor, so each expectation on `bytes` tests the encoding done there.
std::string bytes(const std::wstring& w) {
    String s(w);
    return s.contents;
}

std::wstring decode(const std::string& b) {
    std::wstring out;
    Zivuvuri::utf8toWStr(out, b);
    return out;
}

} // namespace

TEST(String, ConstructionKeepsExactBytes) {
    EXPECT_EQ(String().size(), 0u);
    EXPECT_EQ(String(static_cast<const char*>(nullptr)).size(), 0u);
    // A null pointer wins over the stated length: no four bytes are read.
    EXPECT_EQ(String(static_cast<const char*>(nullptr), 4).size(), 0u);
    EXPECT_EQ(String(static_cast<const wchar_t*>(nullptr)).size(), 0u);
    const char raw[] = {'a', 'b', '\0', 'c', 'd'};
    // The length is taken literally, so the zero byte counts and the last two array elements stay
    // out.
    String s(raw, 3);
    EXPECT_EQ(s.size(), 3u);
    EXPECT_EQ(s.contents, std::string("ab\0", 3));
}

TEST(String, SplitTakesEachByteAsADelimiter) {
    struct Case {
        const char* text;
        const char* delims;
        std::vector<std::string> want;
    };
    // Each delimiter byte ends a piece, so n delimiters give n + 1 pieces: "a,,b" has two commas
    // and three pieces, the middle one empty. Empty text still gives one empty piece, and an empty
    // delimiter set returns the text whole.
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}}, {"a,", ",", {"a", ""}},           {"", ",", {""}},
        {"a b", "", {"a b"}},          {"x=1;y", "=;", {"x", "1", "y"}}, {",", ",", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieces(String(c.text).split(c.delims)), c.want) << c.text << " / " << c.delims;
}

TEST(String, ReplaceSubstitutesEveryDelimiterByte) {
    // The first argument is a set of bytes, not a substring: "-_" never occurs in the text, yet
    // both bytes are replaced.
    EXPECT_EQ(String("a-b_c").replace("-_", "+").contents, "a+b+c");
    EXPECT_EQ(String("a-b_c").replace("-_", "").contents, "abc");
    EXPECT_EQ(String("a-b_c").replace("", "+").contents, "a-b_c");
    EXPECT_EQ(String("--").replace("-", "ab").contents, "abab");
}

// Numbers to text and back in the C locale, and the same under a comma-decimal locale (when
// one is installed): stored documents always hold a decimal point, and text is read as strtod
// reads it in the C locale.
TEST(String, NumbersAndTextIgnoreTheLocale) {
    const char* const texts[] = {"0.5", "  -2.25e1x", "+3",    "1,5",    ".5", "0x1p3", "1e",
                                 "inf", "nan",        "1e999", "1e-400", "",   "abc"};
    struct Reading {
        double value;
        long read; // bytes taken
    };
    // Filled before the locale changes, because strtod follows the current locale and would later
    // stop at the point in "0.5".
    std::vector<Reading> inC;
    for (const char* t : texts) {
        char* end = nullptr;
        const double v = std::strtod(t, &end);
        inC.push_back({v, end - t});
    }
    auto check = [&] {
        struct Case {
            double v;
            const char* want;
        };
        // 0.125 is exact in binary, so it is a true tie and rounds to the even digit, 0.12. A
        // negative value that rounds to zero keeps its sign.
        const Case cases[] = {
            {2, "2.00"}, {3.14159, "3.14"}, {-0.004, "-0.00"}, {-1.5, "-1.50"}, {0.125, "0.12"}};
        for (const Case& c : cases) EXPECT_EQ(String::NumberToString(c.v).contents, c.want) << c.v;
        // 309 digits before the point, the point itself and two decimals make 312 bytes.
        EXPECT_EQ(String::NumberToString(1e308).size(), 312u);
        EXPECT_EQ(String::IntToString(-7).contents, "-7");
        EXPECT_EQ(String::IntToString(2147483647).contents, "2147483647");
        for (size_t i = 0; i < inC.size(); i++) {
            const char* end = nullptr;
            const double v = String::StringToNumber(texts[i], &end);
            EXPECT_EQ(end - texts[i], inC[i].read) << texts[i];
            // NaN compares unequal even to itself, so it needs its own branch; infinities from
            // "inf" and "1e999" pass the plain comparison.
            EXPECT_TRUE(v == inC[i].value || (std::isnan(v) && std::isnan(inC[i].value)))
                << texts[i] << ": " << v;
        }
        // Starts non-null so that the null found below proves the call wrote to it.
        const char* end = "unchanged";
        EXPECT_EQ(String::StringToNumber(nullptr, &end), 0);
        EXPECT_EQ(end, nullptr);
    };
    check();
    zvtest::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no comma-decimal locale is installed";
    // With a decimal comma strtod stops at the point and returns 0. Without this fatal check, the
    // second run could merely repeat the first.
    ASSERT_EQ(std::strtod("0.5", nullptr), 0) << comma.name(); // the locale is in force
    check();
}

TEST(String, WideToUtf8ByCodePoint) {
    EXPECT_EQ(bytes(L"A"), "A");
    // 0xE9 needs two bytes: its top bits, 3, go into 0xC3 and its low six, 0x29, into 0xA9.
    EXPECT_EQ(bytes(std::wstring(1, 0xE9)), "\xC3\xA9");
    EXPECT_EQ(bytes(std::wstring(1, 0x20AC)), "\xE2\x82\xAC");
    EXPECT_EQ(bytes(std::wstring(1, 0xD83D)), "\xED\xA0\xBD"); // a lone surrogate stays unpaired
    // Needs a wchar_t wider than 16 bits, as the whole code point sits in one element.
    EXPECT_EQ(bytes(std::wstring(1, 0x1F600)), "\xF0\x9F\x98\x80");
    // One past the last Unicode code point, so the replacement character U+FFFD is written
    // instead.
    EXPECT_EQ(bytes(std::wstring(1, 0x110000)), "\xEF\xBF\xBD");
    EXPECT_EQ(String(L"h\u00e9").contents, "h\xC3\xA9");
}

TEST(String, Utf8ToWideReplacesBrokenSequences) {
    struct Case {
        std::string in;
        std::wstring want;
    };
    // A sequence cut short by the end or by an ASCII byte gives 0xFFFD, and that ASCII byte is
    // kept. In C3 C3 A9 the second lead byte starts afresh and the first leaves no mark. The
    // literal "\xFF" "a" is split because the hex escape would otherwise take in the letter.
    const Case cases[] = {
        {"\x41\xC3", {L'A', 0xFFFD}},
        {"\xC3\x41", {0xFFFD, L'A'}},
        {"\xC3\xC3\xA9", {0xE9}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\x80", {0xFFFD}},
        {"\xFF"
         "a",
         {0xFFFD, L'a'}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.in), c.want);
}

TEST(String, CaseMappingTouchesOnlyAsciiLetters) {
    EXPECT_EQ(String("a\xC3\xA9z").toUpperCase().contents, "A\xC3\xA9Z");
    EXPECT_EQ(String("AbC\xC3\x89").toLowerCase().contents, "abc\xC3\x89");
    // Case mapping returns a new string; a caller that drops the result changes nothing.
    String s("keep");
    s.toUpperCase();
    EXPECT_EQ(s.contents, "keep");
}

TEST(String, SearchAndCutNeverThrow) {
    String s("abcabc");
    EXPECT_EQ(s.find("c"), 2u);
    EXPECT_EQ(s.find("c", 3), 5u);
    // An empty needle matches at the very end, position 6, but not beyond it.
    EXPECT_EQ(s.find("", 6), 6u);
    EXPECT_EQ(s.find("", 7), String::npos);
    EXPECT_EQ(s.rfind("ab"), 3u);
    // The second argument is the last position where a match may start, so the "ab" at 3 is out of
    // reach.
    EXPECT_EQ(s.rfind("ab", 2), 0u);
    EXPECT_EQ(s.find_last_of("ba"), 4u);
    EXPECT_EQ(s.find("z"), String::npos);
    EXPECT_EQ(s.substr(4).contents, "bc");
    EXPECT_EQ(s.substr(1, 2).contents, "bc");
    EXPECT_EQ(s.substr(6).contents, "");
    // A start past the end gives an empty string, where std::string::substr would throw.
    EXPECT_EQ(s.substr(99).contents, "");
}

TEST(String, EncodingCodesOtherThanUtf8DoNothing) {
    String s("abc");
    EXPECT_STREQ(s.getDataWithEncoding(0), "abc");
    EXPECT_EQ(s.getDataWithEncoding(1), nullptr);
    EXPECT_EQ(s.getDataSizeWithEncoding(0), 3u);
    EXPECT_EQ(s.getDataSizeWithEncoding(2), 0u);
    char data[] = "xyz";
    s.setDataWithEncoding(data, 1);
    EXPECT_EQ(s.contents, "abc");
    s.setDataWithEncoding(data, 0);
    EXPECT_EQ(s.contents, "xyz");
    // With code 0 a null pointer clears the text; with another code the call above left it
    // untouched.
    s.setDataWithEncoding(nullptr, 0);
    EXPECT_EQ(s.contents, "");
}

TEST(String, OperatorsJoinAndCompareBytes) {
    String a("ab");
    EXPECT_EQ((a + "cd").contents, "abcd");
    EXPECT_EQ((a + static_cast<const char*>(nullptr)).contents, "ab");
    EXPECT_EQ(("x" + a).contents, "xab");
    EXPECT_EQ((static_cast<const char*>(nullptr) + a).contents, "ab");
    String b;
    EXPECT_EQ((b += a).contents, "ab");
    EXPECT_EQ((b = String("q")).contents, "q");
    EXPECT_TRUE(String("a\0b", 3) == String("a\0b", 3));
    EXPECT_FALSE(String("a\0b", 3) == String("a\0c", 3));
    // Lengths count too: as C strings these two would be equal.
    EXPECT_FALSE(String("a") == String("a\0", 2));
}
