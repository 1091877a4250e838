// The save file "save.xml": the exact bytes written, the round trip of file lists holding
// separators and characters XML escapes, partial and broken files, and a failed write that
// keeps the old file.
#include "savefile.h"

#include "Game/GameSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using zvtest::CapturedFd;

TEST(SaveFile, WritesTheRecordAsItsXmlDocumentAndReadsItBack) {
    zvtest::GameWorld world;
    save.priority = 3;
    save.file = "a.svg\nb.svg\r\nc&d<e>.svg";
    save.save();
    EXPECT_EQ(world.folder.dir().read("save.xml"),
              "<?xml version=\"1.0\" ?>\n"
              "<brackwen_save priority=\"3\">\n"
              "    <file>a.svg&#x0A;b.svg&#x0D;&#x0A;c&amp;d&lt;e&gt;.svg</file>\n"
              "</brackwen_save>\n");
    save = save_file();
    CapturedFd out(1);
    save.load();
    EXPECT_EQ(save.priority, 3);
    EXPECT_EQ(save.file, "a.svg\nb.svg\r\nc&d<e>.svg");
}

TEST(SaveFile, MissingEntriesAndBrokenFilesLeaveTheRecordAsItWas) {
    zvtest::GameWorld world;
    struct Case {
        const char* document;
        int priority;
        const char* file;
        bool logged;
    } cases[] = {
        {"<brackwen_save><file>x.svg</file></brackwen_save>", 5, "x.svg", false}, // no priority
        {"<brackwen_save priority=\"2\"/>", 2, "old", false},                     // no file
        {"<brackwen_save priority=\"2\"><file>x", 5, "old", true},                // cut short
        {"", 5, "old", true},                                                     // empty
    };
    for (const auto& c : cases) {
        world.folder.dir().write("save.xml", c.document);
        save.priority = 5;
        save.file = "old";
        CapturedFd out(1), err(2);
        save.load();
        EXPECT_EQ(save.priority, c.priority) << c.document;
        EXPECT_EQ(save.file, c.file) << c.document;
        EXPECT_EQ(err.text().find("Error loading xml file:") != std::string::npos, c.logged)
            << c.document;
    }
    // No file at all: the same line, nothing changed.
    std::remove("save.xml");
    CapturedFd out(1), err(2);
    save.load();
    EXPECT_EQ(save.priority, 5);
    EXPECT_NE(err.text().find("Error loading xml file:"), std::string::npos);
}

TEST(SaveFile, AWriteThatFailsLogsAndKeepsTheOldFile) {
    zvtest::GameWorld world;
    save.priority = 1;
    save.file = "first.svg";
    save.save();
    const std::string before = world.folder.dir().read("save.xml");
    save.priority = 2;
    save.file = std::string(4096, 'x');
    std::string log;
    {
        zvtest::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.ok());
        CapturedFd err(2);
        save.save();
        log = err.text();
    }
    EXPECT_EQ(log.rfind("Error saving file save.xml: ", 0), 0u) << log;
    EXPECT_EQ(world.folder.dir().read("save.xml"), before);
}

// A record survives its own file whatever bytes its file list holds. Bytes that are not UTF-8
// (a Latin-1 name) once took the markup after them when read back: the end tag after a name
// ending in one, and so the whole record, or the reference of a separator. Blanks were
// trimmed and condensed, and a mark U+FEFF beginning the list was skipped as white space.
TEST(SaveFile, HostileFileListsSurviveTheirOwnFile) {
    zvtest::GameWorld world;
    struct Case {
        const char* name;
        std::string document; // the file the record is first read from; none: saved as set
        std::string file;     // the record's file list
    } cases[] = {
        {"a name ending in a Latin-1 byte", "", "caf\xe9"},
        {"a Latin-1 byte before a separator", "", "caf\xe9\ngarden.svg"},
        {"lead bytes before escaped characters", "", "\xf0<\xc3&\xe2\"x"},
        {"the file fuzzing found",
         "<?xml version=\"1.0\" ?>\n<brackwen_save priority=\"4\">\n"
         "    <file>a.svg&#x0A;b.svg\xda\x16\x16\x16\xd2x0$;&#x0A;c</file>\n</brackwen_save>\n",
         "a.svg\nb.svg\xda\x16\x16\x16\xd2x0$;\nc"},
        {"blanks around and between names", "", "  a.svg,  b.svg \t\n c.svg  "},
        {"a name beginning with U+FFFE", "", "\xef\xbf\xbe.svg"},
        {"a list that is only a byte-order mark (found by fuzzing)",
         "<?xml version=\"1.0\" ?>\n<brackwen_save "
         "priority=\"4\"><file>\xef\xbb\xbf</file><!--\xff--></brackwen_save>",
         "\xef\xbb\xbf"},
    };
    for (const Case& c : cases) {
        CapturedFd out(1);
        save = save_file();
        if (c.document.empty()) {
            save.priority = 4;
            save.file = c.file;
        } else {
            world.folder.dir().write("save.xml", c.document);
            save.load();
            EXPECT_EQ(save.file, c.file) << c.name;
        }
        save.save();
        save = save_file();
        save.load();
        EXPECT_EQ(save.priority, 4) << c.name;
        EXPECT_EQ(save.file, c.file) << c.name;
    }
}
