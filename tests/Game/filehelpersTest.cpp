// The file and text helpers: whole files of the virtual file system in blocks, white space,
// base names, suffixes, folders as object trees, and the rooms' map hashes.
#include "filehelpers.h"

#include "Game/GameSupport.h"

#include <gtest/gtest.h>

#include <string>

TEST(FileDump, ReadsWholeFilesBlockByBlock) {
    std::string zeroInFirst(1500, 'b');
    zeroInFirst.replace(0, 10, "0123456789");
    zeroInFirst[10] = '\0';
    zvtest::GameWorld world({{"exact.txt", std::string(1024, 'a')},
                             {"zero.txt", zeroInFirst},
                             {"short.txt", "hello"},
                             {"empty.txt", ""},
                             {"folder/inside.txt", "x"}});
    EXPECT_EQ(filedump("exact.txt"), std::string(1024, 'a')); // then an empty block
    // A zero byte ends what its block gives; the next block counts again.
    EXPECT_EQ(filedump("zero.txt"), "0123456789" + std::string(1500 - 1024, 'b'));
    EXPECT_EQ(filedump("short.txt"), "hello");
    EXPECT_EQ(filedump("empty.txt"), "");
    EXPECT_EQ(filedump("missing.txt"), "");
    EXPECT_EQ(filedump("folder"), "");
}

TEST(FileDump, MakesNoFileSystemCallBeforeItStarts) {
    EXPECT_EQ(filedump("anything.txt"), "");
    Zivuvuri::Object object;
    loadFromTree(object, "anything");
    EXPECT_EQ(object.root.type, Zivuvuri::ObjectEntry::STRING_ENTRY);
    EXPECT_EQ(object.root.stringVal.contents, "");
}

TEST(TextHelpers, WhiteSpaceBaseNamesAndSuffixes) {
    for (char c : {' ', '\t', '\n', '\r'}) EXPECT_TRUE(is_whitespace(c)) << int(c);
    for (char c : {'\v', '\f', 'a', '\0'}) EXPECT_FALSE(is_whitespace(c)) << int(c);

    struct Case {
        const char* in;
        const char* out;
    };
    for (const Case& c : {Case{"  a b \r\n", "a b"}, Case{"\t\t", ""}, Case{"x", "x"}, Case{"", ""},
                          Case{" Screen\n", "Screen"}}) {
        std::string s = c.in;
        strip_whitespace(s);
        EXPECT_EQ(s, c.out) << '"' << c.in << '"';
    }
    for (const Case& c :
         {Case{"a/b/c.txt", "c"}, Case{"a/b/", "b"}, Case{"x.tar.gz", "x.tar"}, Case{".hidden", ""},
          Case{"plain", "plain"}, Case{"dir.d/file", "file"}, Case{"///", ""}}) {
        std::string s = c.in;
        getBaseName(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    EXPECT_TRUE(endsWith("room.svg", ".svg"));
    EXPECT_FALSE(endsWith("room.SVG", ".svg"));
    EXPECT_FALSE(endsWith("ab", "abc"));
    EXPECT_TRUE(endsWith("x", ""));
    EXPECT_TRUE(endsWith("", ""));
}

TEST(ObjectTrees, AFolderBecomesATreeOfItsFilesExactBytes) {
    const std::string zeros("x\0y", 3);
    zvtest::GameWorld world({{"rooms/start/a.txt", zeros},
                             {"rooms/start/a.lua", "second"},
                             {"rooms/start/entity/door/onCollide.lua", "hit()"},
                             {"rooms/start/big.txt", std::string(3000, 'q')}});
    Zivuvuri::Object object;
    object.root.addChild("stale", "gone"); // emptied first
    loadFromTree(object, "rooms/start");
    Zivuvuri::ObjectEntry& root = object.root;
    EXPECT_EQ(root.name.contents, "start");
    EXPECT_EQ(root.type, Zivuvuri::ObjectEntry::CONTAINER_ENTRY);
    ASSERT_EQ(root.children.size(), 4u); // listed in byte order: a.lua, a.txt, big.txt, entity
    EXPECT_EQ(root.length, 4);
    EXPECT_EQ(root["stale"], nullptr);
    // Two files that differ by their extension: two entries "a"; a lookup finds the first listed.
    ASSERT_NE(root["a"], nullptr);
    EXPECT_EQ(root["a"]->stringVal.contents, "second");
    EXPECT_EQ(root.children[1]->stringVal.contents, zeros);
    EXPECT_EQ(root.children[1]->type, Zivuvuri::ObjectEntry::STRING_ENTRY);
    EXPECT_EQ(root["big"]->stringVal.contents, std::string(3000, 'q'));
    ASSERT_NE(root["entity"], nullptr);
    ASSERT_NE((*root["entity"])["door"], nullptr);
    EXPECT_EQ((*(*root["entity"])["door"])["onCollide"]->stringVal.contents, "hit()");
    Clear(object);
    EXPECT_TRUE(object.root.children.empty());
    EXPECT_EQ(object.root.name.contents, "start"); // Clear keeps the root's own values
}

TEST(MapHashes, TextsByTheirSignedBytesPointersByValue) {
    text_hash text;
    EXPECT_EQ(text(""), 0u);
    EXPECT_EQ(text("ab"), 5u * 'a' + 'b');
    EXPECT_EQ(text("\xff"), 0xFFFFFFFFu); // the byte taken as -1
    EXPECT_EQ(text(std::string("a\0b", 3)), text("a"));
    std::uint32_t h = 0;
    for (char c : std::string(40, 'z')) h = 5 * h + static_cast<std::uint32_t>(c);
    EXPECT_EQ(text(std::string(40, 'z')), h); // wraps in 32 bits
    int x = 0;
    EXPECT_EQ(pointer_hash()(&x), reinterpret_cast<std::size_t>(&x));
}
