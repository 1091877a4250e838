// Configuration: namespaced entries created on demand, saved under "DuviRezevo" and read
// back as text (numbers with a decimal point whatever the locale), with the log lines of a
// failed load.
#include "foundation/ZvConfig.h"

#include "Support/CommaLocale.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Zivuvuri;

namespace {

// Reading or looking up an entry is enough to create it. The pair of namespace and key identifies
// it, so the same pair gives the same pointer back, while "volume" in "game" and in "other" are
// two entries.
TEST(Config, EntriesAreCreatedOnDemandPerNamespace) {
    Config c;
    EXPECT_EQ(c.getNumericValue("game", "volume"), 0);
    ConfigEntry* e = c.getEntry("game", "volume");
    EXPECT_EQ(e, c.getEntry("game", "volume"));
    EXPECT_NE(e, c.getEntry("other", "volume"));
    EXPECT_FALSE(e->isString);
    EXPECT_EQ(e->key, "volume");
    EXPECT_EQ(e->configNamespace, "game");

    // Text and number live side by side in one entry. The last setter decides isString, but
    // setting the number 2 does not touch "Quillmere".
    c.setStringValue("game", "name", "Quillmere");
    c.setNumericValue("game", "name", 2); // keeps the text, now a number entry
    EXPECT_EQ(c.getStringValue("game", "name"), "Quillmere");
    EXPECT_EQ(c.getNumericValue("game", "name"), 2);
    EXPECT_FALSE(c.getEntry("game", "name")->isString);
    EXPECT_EQ(c.getStringValue("game", "never set"), "");
}

TEST(Config, SavesOneNamespaceAndReadsItBackAsText) {
    zvtest::TempDir tmp;
    Config c;
    // Numbers are written with two decimals, so precision is lost on the way: 0.755 becomes 0.76,
    // and 0.76 is what the load below gives back.
    c.setNumericValue("game", "volume", 0.755);
    // The namespace is not written into the file, so this entry must be left out of it, and the
    // loader has to name the namespace again.
    c.setStringValue("other", "skip", "me");
    c.setStringValue("game", "title", "a & b");
    // Nothing sets "zero". The read alone creates it with the value 0, which is why the file holds
    // a 0.00 line for it.
    c.getNumericValue("game", "zero");
    c.saveConfig("game", tmp.file("cfg.xml"));
    EXPECT_EQ(tmp.read("cfg.xml"),
              "<?xml version=\"1.0\" ?>\n"
              "<DuviRezevo>\n"
              "    <volume>0.76</volume>\n"
              "    <title>a &amp; b</title>\n"
              "    <zero>0.00</zero>\n"
              "</DuviRezevo>\n");

    Config back;
    // A load merges into what is there: a key missing from the file keeps its value and its kind.
    back.setNumericValue("game", "untouched", 5);
    zvtest::CapturedFd out(1);
    zvtest::CapturedFd err(2);
    back.loadConfig("game", tmp.file("cfg.xml"));
    EXPECT_EQ(err.text(), "Loading config: " + tmp.file("cfg.xml") + "\n");
    ConfigEntry* v = back.getEntry("game", "volume");
    // A loaded entry counts as text even when it looks like a number. The number is parsed
    // alongside, so both "0.76" and 0.76 can be read; text without a leading number, such as "a &
    // b", gives 0.
    EXPECT_TRUE(v->isString);
    EXPECT_EQ(v->stringVal, "0.76");
    EXPECT_DOUBLE_EQ(v->numVal, 0.76);
    EXPECT_EQ(back.getStringValue("game", "title"), "a & b");
    EXPECT_EQ(back.getNumericValue("game", "title"), 0);
    EXPECT_EQ(back.getNumericValue("game", "untouched"), 5);
    EXPECT_FALSE(back.getEntry("game", "untouched")->isString);
}

// A program embedding the engine may set a comma-decimal locale: the file's "0.5" is still 0.5.
TEST(Config, NumbersAreReadWithADecimalPointUnderAnyLocale) {
    zvtest::TempDir tmp;
    tmp.write("cfg.xml",
              "<c><half>0.5</half><big>1.25e3</big><neg> -2.75</neg><comma>1,5</comma></c>");
    zvtest::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no comma-decimal locale is installed";
    ASSERT_EQ(std::strtod("0.5", nullptr), 0) << comma.name(); // the locale is in force
    Config c;
    zvtest::CapturedFd err(2);
    c.loadConfig("game", tmp.file("cfg.xml"));
    EXPECT_EQ(c.getNumericValue("game", "half"), 0.5);
    EXPECT_EQ(c.getNumericValue("game", "big"), 1250);
    EXPECT_EQ(c.getNumericValue("game", "neg"), -2.75);
    // Parsing stops at the comma and yields 1, although the locale in force would take "1,5" as
    // one and a half.
    EXPECT_EQ(c.getNumericValue("game", "comma"), 1);
    // Writing must ignore the locale too, or the file would hold "0,25" and read back as 0.
    c.setNumericValue("game", "half", 0.25);
    c.saveConfig("game", tmp.file("out.xml"));
    EXPECT_NE(tmp.read("out.xml").find("<half>0.25</half>"), std::string::npos);
}

TEST(Config, BadFilesLogTwoLinesAndChangeNothing) {
    zvtest::TempDir tmp;
    tmp.write("decl.xml", "<?xml version=\"1.0\" ?>");
    tmp.write("broken.xml", "<DuviRezevo><a>1</DuviRezevo>");
    tmp.write("notext.xml", "<DuviRezevo><a/><b><c>1</c></b><d>4.5</d></DuviRezevo>");
    struct Case {
        const char* file;
        const char* error; // null: loads
    } cases[] = {
        {"missing.xml", "Failed to open file"},
        {"decl.xml", "Document holds no element."},
        {"broken.xml", "Error reading end tag."},
        {"notext.xml", nullptr},
    };
    for (const Case& c : cases) {
        Config cfg;
        // Set beforehand so that a partly applied load would show: broken.xml holds a readable
        // start of element a before its end tag fails, yet "kept" must survive.
        cfg.setStringValue("game", "a", "kept");
        zvtest::CapturedFd out(1);
        zvtest::CapturedFd err(2);
        cfg.loadConfig("game", tmp.file(c.file));
        std::string log = err.text();
        std::string first = "Loading config: " + tmp.file(c.file) + "\n";
        if (c.error) {
            EXPECT_EQ(log, first + "Error loading config file...\nError: " + c.error + "\n");
            EXPECT_EQ(cfg.getStringValue("game", "a"), "kept");
        } else {
            EXPECT_EQ(log, first);
            // Elements without text read as empty text.
            EXPECT_EQ(cfg.getStringValue("game", "a"), "");
            EXPECT_TRUE(cfg.getEntry("game", "a")->isString);
            EXPECT_EQ(cfg.getStringValue("game", "b"), "");
            EXPECT_EQ(cfg.getNumericValue("game", "d"), 4.5);
        }
    }
}

// Saving does not create folders. The failure shows up as a message on stderr, and the call
// returns normally.
TEST(Config, SavingIntoAMissingFolderIsReported) {
    zvtest::TempDir tmp;
    Config c;
    c.setStringValue("game", "k", "v");
    zvtest::CapturedFd err(2);
    c.saveConfig("game", tmp.file("missing/folder/cfg.xml"));
    EXPECT_NE(err.text().find("Error saving file"), std::string::npos);
}

} // namespace
