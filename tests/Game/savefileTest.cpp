// The save file "save.xml": the exact bytes written, the round trip of file lists holding
// separators and characters XML escapes, partial and broken files, and a failed write that
// keeps the old file.
#include "savefile.h"

#include "Support/TestSupport.h"
#include "Game/GameSupport.h"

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
    struct Case { const char* document; int priority; const char* file; bool logged; } cases[] = {
        {"<brackwen_save><file>x.svg</file></brackwen_save>", 5, "x.svg", false}, // no priority
        {"<brackwen_save priority=\"2\"/>", 2, "old", false},                       // no file
        {"<brackwen_save priority=\"2\"><file>x", 5, "old", true},                  // cut short
        {"", 5, "old", true},                                                      // empty
    };
    for (const auto& c : cases) {
        world.folder.dir().write("save.xml", c.document);
        save.priority = 5;
        save.file = "old";
        CapturedFd out(1), err(2);
        save.load();
        EXPECT_EQ(save.priority, c.priority) << c.document;
        EXPECT_EQ(save.file, c.file) << c.document;
        EXPECT_EQ(err.text().find("Error loading xml file:") != std::string::npos, c.logged) << c.document;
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
