// BinaryReader's runs of fields, which read through a buffer of their own in blocks, and the
// reason a loader leaves in it for its log line.
#include "foundation/ZvBinaryReader.h"

#include "foundation/OSBasics.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using Zivuvuri::BinaryReader;
using Zivuvuri::Number;

namespace {

// `count` floats, then `count` doubles, each i + 0.25 (exact in both widths), little-endian.
std::string fieldRuns(int floats, int doubles) {
    std::string out;
    // Writes the lowest byte first by shifting, so the result is little-endian on any host. 0.25f
    // has the bits 0x3E800000 and becomes the bytes 00 00 80 3E.
    auto put = [&out](uint64_t bits, int bytes) {
        for (int i = 0; i < bytes; i++) out += static_cast<char>((bits >> (8 * i)) & 0xff);
    };
    for (int i = 0; i < floats; i++) {
        float f = i + 0.25f;
        uint32_t bits;
        // Copying the bytes is the defined way to get at a float's bits; reading it through an
        // integer pointer is not.
        std::memcpy(&bits, &f, sizeof bits);
        put(bits, 4);
    }
    for (int i = 0; i < doubles; i++) {
        double d = i + 0.25;
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        put(bits, 8);
    }
    return out;
}

} // namespace

TEST(BinaryReader, FieldRunsReadWholeAcrossBlocksAndFailAtTheEnd) {
    // Failing rows ask for one field more than the file holds, so the shortage shows only at the
    // very end of a run.
    struct Row {
        const char* name;
        int floatsInFile, doublesInFile; // what the file holds
        int floatsAsked, doublesAsked;
        bool read;
    } rows[] = {
        {"one field", 1, 1, 1, 1, true},
        {"a run longer than a block", 70, 70, 70, 70, true},
        {"the file ends in the second block of floats", 40, 0, 41, 0, false},
        {"the file ends in the last double", 0, 33, 0, 34, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        zvtest::TempDir dir;
        dir.write("runs.bin", fieldRuns(r.floatsInFile, r.doublesInFile));
        OSFILE* file = OSBasics::open(dir.file("runs.bin").c_str(), "rb");
        ASSERT_NE(file, nullptr);
        BinaryReader in(file);
        // No field in the file is -1, so an entry the reader left unwritten would fail the
        // comparison below.
        std::vector<Number> floats(r.floatsAsked, -1), doubles(r.doublesAsked, -1);
        // Doubles follow the floats in the file, and && skips them once the floats have failed.
        bool ok = in.readF32s(floats.data(), r.floatsAsked) &&
                  in.readF64s(doubles.data(), r.doublesAsked);
        EXPECT_EQ(ok, r.read);
        if (ok) {
            for (int i = 0; i < r.floatsAsked; i++) EXPECT_EQ(floats[i], i + 0.25) << "float " << i;
            for (int i = 0; i < r.doublesAsked; i++)
                EXPECT_EQ(doubles[i], i + 0.25) << "double " << i;
            uint8_t past;
            EXPECT_FALSE(in.readU8(past)); // every byte was taken
        }
        OSBasics::close(file);
    }
}

TEST(BinaryReader, FailKeepsTheReasonForTheLoader) {
    zvtest::TempDir dir;
    dir.write("empty.bin", "");
    OSFILE* file = OSBasics::open(dir.file("empty.bin").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    BinaryReader in(file);
    // There is no reason until fail() sets one. That call returns false, so a loader can record
    // the reason and return in one statement.
    EXPECT_EQ(in.failure(), nullptr);
    EXPECT_TRUE(in.knowsLength());
    EXPECT_FALSE(in.fail("the file ends inside the header"));
    EXPECT_STREQ(in.failure(), "the file ends inside the header");
    OSBasics::close(file);
}
