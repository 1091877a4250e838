// Object trees to and from XML documents: the classification of attributes, text and
// element lists, the exact text written, round trips, reading from a zip, and malformed
// documents that must give a log line and nothing else.
#include "foundation/ZvObject.h"

#include "foundation/ZvLogger.h"

#include "Support/ArchiveSupport.h"
#include "Support/CommaLocale.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

using namespace Zivuvuri;

namespace {

// An Object whose tree is freed when it goes, as its owners do by hand.
struct Tree : Object {
    // Clear deletes the entries below the root, so the tests can attach entries made with new and
    // never delete them.
    ~Tree() override { root.Clear(); }
};

class ObjectXml : public ::testing::Test {
protected:
    // Loads a document from text; stdout and stderr are kept for the test to look at.
    bool load(Tree& tree, const std::string& text, const std::string& name = "doc.xml") {
        // Goes through a real file in the temporary folder. A second load under the same name
        // replaces the file, so a test that still needs the earlier one passes another name.
        tmp.write(name, text);
        zvtest::CapturedFd out(1);
        zvtest::CapturedFd err(2);
        bool ok = tree.loadFromXML(tmp.file(name));
        // Each load overwrites the kept output, so a test has to look at it before loading again.
        stderrText = err.text();
        stdoutText = out.text();
        return ok;
    }
    std::string save(Tree& tree) {
        // Every save goes to out.xml, replacing what an earlier save in the same test left there.
        tree.saveToXML(tmp.file("out.xml"));
        return tmp.read("out.xml");
    }

    zvtest::TempDir tmp;
    std::string stderrText;
    std::string stdoutText;
};

TEST_F(ObjectXml, SaveDocumentWithOneAttribute) {
    Tree t;
    ASSERT_TRUE(load(t, "<save priority=\"3\"/>"));
    EXPECT_EQ(stdoutText, "Reading xml from " + tmp.file("doc.xml") + "\n");
    EXPECT_EQ(stderrText, "");
    EXPECT_EQ(t.root.name, "save");
    EXPECT_EQ(t.root.type, ObjectEntry::CONTAINER_ENTRY);
    ASSERT_EQ(t.root.children.size(), 1u);
    // An attribute becomes a child entry found by name. Its integer, its floating-point value and
    // its original text are all filled in, and an unknown name gives null.
    ObjectEntry* p = t.root["priority"];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->type, ObjectEntry::INT_ENTRY);
    EXPECT_EQ(p->intVal, 3);
    EXPECT_EQ(p->NumberVal, 3);
    EXPECT_EQ(p->stringVal, "3");
    EXPECT_EQ(t.root["missing"], nullptr);
}

TEST_F(ObjectXml, AttributeValuesAreClassifiedLikeScanf) {
    // A value that starts with a whole number is an integer, and a decimal point after the digits
    // makes it a number; what follows is ignored. So "12abc" is 12, "1.2.3" is 1.2, and "1e5" is
    // the integer 1 because the scan stops at the e. Without a digit before the point, ".5" is no
    // number at all, and only the exact words true and false are booleans.
    struct Case {
        const char* value;
        int type;
        double number;
        // Cut toward zero, so -2.75 gives -2, and held to the int range: "99999999999.5" keeps its
        // full floating-point value but has 2147483647 here.
        int integer;
        bool boolean;
    } cases[] = {
        {"3", 1, 3, 3, false},
        {"2.50", 0, 2.5, 2, false},
        {"-0.5", 0, -0.5, 0, false},
        {"-2.75", 0, -2.75, -2, false},
        {"1e5", 1, 1, 1, false},
        {"12abc", 1, 12, 12, false},
        {"1.2.3", 0, 1.2, 1, false},
        {" 7", 1, 7, 7, false},
        {"+4", 1, 4, 4, false},
        {"99999999999", 1, 2147483647, 2147483647, false},
        {"-99999999999", 1, -2147483648.0, -2147483647 - 1, false},
        {"1e400.5", 0, HUGE_VAL, 2147483647, false},
        {"99999999999.5", 0, 99999999999.5, 2147483647, false},
        {".5", 4, 0, 0, false},
        {"abc", 4, 0, 0, false},
        {"", 4, 0, 0, false},
        {"true", 2, 0, 0, true},
        {"false", 2, 0, 0, false},
        {"True", 4, 0, 0, false},
    };
    for (const Case& c : cases) {
        Tree t;
        ASSERT_TRUE(load(t, std::string("<r v=\"") + c.value + "\"/>")) << c.value;
        ObjectEntry* e = t.root["v"];
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->type, c.type) << c.value;
        EXPECT_EQ(e->stringVal, c.value);
        // The number columns are checked for the two numeric types and the boolean column for
        // booleans; in other rows they are fillers.
        if (c.type == 0 || c.type == 1) {
            EXPECT_EQ(e->NumberVal, c.number) << c.value;
            EXPECT_EQ(e->intVal, c.integer) << c.value;
        }
        if (c.type == 2) {
            EXPECT_EQ(e->boolVal, c.boolean) << c.value;
        }
    }
}

TEST_F(ObjectXml, ElementTextAndListsAreClassified) {
    Tree t;
    ASSERT_TRUE(load(t,
                     "<r>"
                     "<five>5</five><no>false</no><yes>true</yes><word>12 apples</word>"
                     "<list><item/><item/></list>"
                     "<box><a/><b/></box>"
                     "<aba><a/><b/><a/></aba>"
                     "<mixed k=\"1\">text<ignored/></mixed>"
                     "<commented><!-- c --><x/></commented>"
                     "</r>"));
    EXPECT_EQ(t.root.type, ObjectEntry::CONTAINER_ENTRY);
    // Counts the child elements directly under r, not their descendants.
    EXPECT_EQ(t.root.length, 9);

    // Unlike an attribute, element text that looks like a number stays a string entry. The numeric
    // fields are filled in anyway, here from "5" and below from the leading 12 of "12 apples".
    ObjectEntry* five = t.root["five"];
    EXPECT_EQ(five->type, ObjectEntry::STRING_ENTRY);
    EXPECT_EQ(five->stringVal, "5");
    EXPECT_EQ(five->intVal, 5);
    EXPECT_EQ(five->NumberVal, 5);
    // The words true and false do change the type, in element text as in attributes.
    EXPECT_EQ(t.root["no"]->type, ObjectEntry::BOOL_ENTRY);
    EXPECT_FALSE(t.root["no"]->boolVal);
    EXPECT_TRUE(t.root["yes"]->boolVal);
    EXPECT_EQ(t.root["word"]->intVal, 12);
    EXPECT_EQ(t.root["word"]->NumberVal, 12);

    // Children that share one name make an array. A single differing name makes a container, even
    // when the first and last agree, as in aba.
    EXPECT_EQ(t.root["list"]->type, ObjectEntry::ARRAY_ENTRY);
    EXPECT_EQ(t.root["list"]->length, 2);
    EXPECT_EQ(t.root["box"]->type, ObjectEntry::CONTAINER_ENTRY);
    EXPECT_EQ(t.root["box"]->length, 2);
    EXPECT_EQ(t.root["aba"]->type, ObjectEntry::CONTAINER_ENTRY);
    EXPECT_EQ(t.root["aba"]->length, 3);

    // Text first: the entry is text, keeps its attributes, and reads no child element.
    ObjectEntry* mixed = t.root["mixed"];
    EXPECT_EQ(mixed->type, ObjectEntry::STRING_ENTRY);
    EXPECT_EQ(mixed->stringVal, "text");
    // The attribute k is a child but not an element, so there is one child while length stays 0.
    ASSERT_EQ(mixed->children.size(), 1u);
    EXPECT_EQ(mixed->children[0]->name, "k");
    EXPECT_EQ(mixed->length, 0);
    // A comment is no element.
    EXPECT_EQ(t.root["commented"]->length, 1);
}

TEST_F(ObjectXml, WritesTheExactText) {
    Tree t;
    t.root.name = "brackwen_save";
    // The type of an entry decides its place in the file: integers, numbers and booleans become
    // attributes of the parent's tag, while strings, containers and arrays become elements of
    // their own.
    t.root.addChild("priority", 7);
    ObjectEntry* n = t.root.addChild(new ObjectEntry);
    n->name = "speed";
    // A new entry starts as a container, so the type must be set along with the value field that
    // belongs to it.
    n->type = ObjectEntry::NUMBER_ENTRY;
    n->NumberVal = 2.456;
    ObjectEntry* b = t.root.addChild(new ObjectEntry);
    b->name = "done";
    b->type = ObjectEntry::BOOL_ENTRY;
    b->boolVal = true;
    t.root.addChild("file", "a,b & <c> \"q\"");
    ObjectEntry* box = t.root.addChild(new ObjectEntry);
    box->name = "box";
    // A container is written through its children; its own text is ignored.
    box->stringVal = "never written";
    box->addChild("inner", "x");
    ObjectEntry* empty = t.root.addChild(new ObjectEntry);
    empty->name = "empty";
    empty->type = ObjectEntry::ARRAY_ENTRY;
    ObjectEntry* odd = t.root.addChild(new ObjectEntry);
    odd->name = "odd";
    // An unknown type is written as an empty element and does not stop the save.
    odd->type = 42;
    t.root.addChild("priority", 9); // same attribute name: first position, last value
    // The repeated "priority" counts as a child of its own, so the tree holds eight entries
    // although the file shows seven names.
    EXPECT_EQ(t.root.length, 8);

    EXPECT_EQ(save(t),
              "<?xml version=\"1.0\" ?>\n"
              "<brackwen_save priority=\"9\" speed=\"2.46\" done=\"true\">\n"
              "    <file>a,b &amp; &lt;c&gt; &quot;q&quot;</file>\n"
              "    <box>\n"
              "        <inner>x</inner>\n"
              "    </box>\n"
              "    <empty />\n"
              "    <odd />\n"
              "</brackwen_save>\n");
}

TEST_F(ObjectXml, RoundTrip) {
    Tree t;
    t.root.name = "brackwen_save";
    ObjectEntry* n = t.root.addChild(new ObjectEntry);
    n->name = "three";
    n->type = ObjectEntry::NUMBER_ENTRY;
    // Written as "3.00", and the decimal point is what brings it back as a number; a plain "3"
    // would return as an integer.
    n->NumberVal = 3;
    t.root.addChild("priority", 4);
    // Types are worked out afresh from the text, so this string comes back as a boolean.
    t.root.addChild("flag", "true");
    // Empty text leaves an element with nothing in it, which reads back as an empty container and
    // not as a string.
    t.root.addChild("blank", "");
    t.root.addChild("file", "room1.svg,room2.svg\nline two & <three>");
    save(t);

    Tree back;
    // Loaded under another name, so out.xml stays as saved.
    ASSERT_TRUE(load(back, tmp.read("out.xml"), "again.xml"));
    EXPECT_NE(tmp.read("out.xml").find("three=\"3.00\""), std::string::npos);
    EXPECT_EQ(back.root.name, "brackwen_save");
    EXPECT_EQ(back.root["three"]->type, ObjectEntry::NUMBER_ENTRY);
    EXPECT_EQ(back.root["three"]->NumberVal, 3);
    EXPECT_EQ(back.root["priority"]->type, ObjectEntry::INT_ENTRY);
    EXPECT_EQ(back.root["priority"]->intVal, 4);
    EXPECT_EQ(back.root["flag"]->type, ObjectEntry::BOOL_ENTRY);
    EXPECT_TRUE(back.root["flag"]->boolVal);
    EXPECT_EQ(back.root["blank"]->type, ObjectEntry::CONTAINER_ENTRY);
    EXPECT_TRUE(back.root["blank"]->children.empty());
    EXPECT_EQ(back.root["file"]->stringVal, "room1.svg,room2.svg\nline two & <three>");
}

// Under a comma-decimal locale (a program embedding the engine may set one) numbers keep
// their decimal point both ways.
TEST_F(ObjectXml, NumbersReadAndWriteWithADecimalPointUnderAnyLocale) {
    zvtest::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no comma-decimal locale is installed";
    // strtod follows the locale and stops at the '.', giving 0. Without this check the test could
    // pass with the locale never switched.
    ASSERT_EQ(std::strtod("0.5", nullptr), 0) << comma.name(); // the locale is in force
    Tree tree;
    ASSERT_TRUE(load(tree, "<r speed=\"2.50\" back=\"-0.5\"><text>0.25</text></r>"));
    ObjectEntry* speed = tree.root["speed"];
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(speed->type, ObjectEntry::NUMBER_ENTRY);
    EXPECT_EQ(speed->NumberVal, 2.5);
    EXPECT_EQ(speed->intVal, 2);
    EXPECT_EQ(tree.root["back"]->NumberVal, -0.5);
    EXPECT_EQ(tree.root["text"]->NumberVal, 0.25);
    // Saved and loaded again with the comma locale still set, so a slip in either direction would
    // show.
    const std::string saved = save(tree);
    EXPECT_NE(saved.find("speed=\"2.50\""), std::string::npos) << saved;
    Tree back;
    ASSERT_TRUE(load(back, saved));
    EXPECT_EQ(back.root["speed"]->NumberVal, 2.5);
}

TEST_F(ObjectXml, LoadingTwiceAppends) {
    Tree t;
    ASSERT_TRUE(load(t, "<save priority=\"3\"><file>f</file></save>"));
    ASSERT_TRUE(load(t, "<save priority=\"3\"><file>f</file></save>"));
    // A load does not clear the tree first: each one adds the attribute and the element, two and
    // two. A caller who wants a fresh tree has to call Clear before loading again.
    EXPECT_EQ(t.root.children.size(), 4u);
    EXPECT_EQ(t.root.length, 1); // this load's elements
}

TEST_F(ObjectXml, ReadsFromAnArchive) {
    // Paths in the archive are relative to src, so this file is found as media/overlay.xml. Its
    // line breaks between tags must not count as text, or the root would turn into a string entry
    // without children.
    zvtest::writeFile(tmp.file("src/media/overlay.xml"),
                      "<overlay>\r\n<entity><door onCollide=\"go\"/></entity>\r\n</overlay>\r\n");
    ASSERT_TRUE(zvtest::makeZip(tmp.file("src"), tmp.file("media.pak")));
    zvtest::Mounts vfs;
    vfs.add({tmp.file("media.pak")});
    Tree t;
    {
        zvtest::CapturedFd out(1);
        ASSERT_TRUE(t.loadFromXML("media/overlay.xml"));
    }
    // The index operator returns a pointer, hence the dereference before going one level deeper. A
    // missing name would give null here.
    ObjectEntry* door = (*t.root["entity"])["door"];
    ASSERT_NE(door, nullptr);
    EXPECT_EQ((*door)["onCollide"]->stringVal, "go");

    // Saving goes to the disk, never into the archive.
    zvtest::CapturedFd out(1);
    // The path that was just read through the archive cannot be opened for writing. The message
    // goes to stdout, unlike load failures, which go to stderr.
    t.saveToXML("media/overlay.xml");
    EXPECT_EQ(out.text(), "Error opening file from archive (media/overlay.xml)\n");
}

TEST_F(ObjectXml, FailuresLogAndLeaveTheTreeAlone) {
    Tree t;
    // Name and child are in place before the loads, so a document that fails halfway would show if
    // it had already changed the root.
    t.root.name = "kept";
    t.root.addChild("a", 1);
    struct Case {
        const char* text;
        // Null stands for a parser message whose wording is left open; only its prefix is then
        // checked.
        const char* error;
    } cases[] = {
        {"", "Error document empty."},
        {"<?xml version=\"1.0\" ?>", "Document holds no element."},
        {"just text", "Error document empty."},
        {"<a><b></a>", nullptr},
        {"<a x=\"1></a>", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(load(t, c.text)) << c.text;
        if (c.error)
            EXPECT_EQ(stderrText, std::string("Error loading xml file: ") + c.error + "\n");
        else EXPECT_EQ(stderrText.rfind("Error loading xml file: ", 0), 0u) << stderrText;
        EXPECT_EQ(t.root.name, "kept");
        EXPECT_EQ(t.root.children.size(), 1u);
    }
    Tree missing;
    zvtest::CapturedFd err(2);
    zvtest::CapturedFd out(1);
    EXPECT_FALSE(missing.loadFromXML(tmp.file("none.xml")));
    EXPECT_EQ(err.text(), "Error loading xml file: Failed to open file\n");
}

// Damaged documents of every kind: each loads or fails, never crashes or reads out of
// bounds (the suite runs under the sanitizers).
TEST_F(ObjectXml, MalformedDocumentsNeverCrash) {
    // Contains a declaration, attributes, a two-byte character, entities, a list, CDATA and a
    // comment, so cutting it short breaks off inside each of these forms.
    const std::string good =
        "<?xml version=\"1.0\" ?>\n<brackwen_save priority=\"3\" s=\"2.50\">\n"
        "    <file>caf\xc3\xa9 &amp; &#x41;</file>\n    <list><i/><i/></list>\n"
        "    <![CDATA[raw]]><!-- note -->\n</brackwen_save>\n";
    // Broken tags, unfinished entities and character references out of range, and UTF-8 sequences
    // that end too early. The string with a zero byte passes its length, 8, because it would
    // otherwise end at that byte.
    std::vector<std::string> docs = {
        "<",
        "<a",
        "<a>",
        "</a>",
        "<a></b>",
        "<a b=>",
        "<a b='1\"/>",
        "<!--",
        "<![CDATA[",
        "<?xml",
        "<a>&#x",
        "<a>&#xFFFFFFFF;</a>",
        "<a>&#99999999999;</a>",
        "<a>&bogus;</a>",
        "\xEF\xBB\xBF",
        "\xEF\xBB",
        "<a>\xe2\x82</a>",
        "<a>\xf0",
        "<\xf0",
        "<a b=\"\xf4\x8f",
        std::string("<a>\0</a>", 8),
        std::string(100, '<'),
        std::string(3000, '&'),
    };
    // One document for each possible length short of the whole, from the empty text up to one with
    // just the last byte missing.
    for (size_t cut = 0; cut < good.size(); ++cut) docs.push_back(good.substr(0, cut));
    // The fixed seed produces the same noise on each run, so a failing index can be reproduced.
    std::mt19937 rng(1234);
    for (int i = 0; i < 60; ++i) {
        std::string noise(static_cast<size_t>(rng() % 200 + 1), '\0');
        for (char& ch : noise) ch = static_cast<char>(rng());
        // Every second document starts like a tag, which takes the noise past the opening bracket
        // and into attribute parsing.
        if (i % 2) noise = "<a " + noise;
        docs.push_back(noise);
    }
    std::string deep;
    // Two thousand open tags with no end tag put the nesting depth to the test.
    for (int i = 0; i < 2000; ++i) deep += "<d>";
    docs.push_back(deep);

    for (size_t i = 0; i < docs.size(); ++i) {
        Tree t;
        bool ok = load(t, docs[i]);
        // Either outcome is accepted, as some cuts and noise may still parse. A failure, however,
        // must log its message and leave the tree without children.
        if (!ok) {
            EXPECT_NE(stderrText.find("Error loading xml file: "), std::string::npos) << i;
            EXPECT_TRUE(t.root.children.empty());
        }
    }
}

TEST(ObjectEntry, ChildrenAndClear) {
    ObjectEntry root;
    EXPECT_EQ(root.type, ObjectEntry::CONTAINER_ENTRY);
    EXPECT_EQ(root.length, 0);
    // addChild returns the entry it made, so its fields can be set or checked without looking it
    // up.
    ObjectEntry* s = root.addChild("name", "value");
    EXPECT_EQ(s->type, ObjectEntry::STRING_ENTRY);
    EXPECT_EQ(s->stringVal, "value");
    ObjectEntry* i = root.addChild("count", 5);
    EXPECT_EQ(i->type, ObjectEntry::INT_ENTRY);
    EXPECT_EQ(i->intVal, 5);
    // An entry that holds an integer can have children as well, so Clear has to go down through
    // entries of any type.
    ObjectEntry* deep = i->addChild(new ObjectEntry);
    deep->addChild("leaf", "x");
    // A repeated name adds a third child and does not replace the first, yet lookup by name keeps
    // returning the earlier one. The nested leaf is not counted in the root's length.
    root.addChild("name", "second");
    EXPECT_EQ(root.length, 3);
    EXPECT_EQ(root["name"], s);
    EXPECT_EQ(root["count"], i);

    root.name = "r";
    root.Clear(); // frees the whole tree (LeakSanitizer checks)
    EXPECT_TRUE(root.children.empty());
    EXPECT_EQ(root.name, "r");
    EXPECT_EQ(root.length, 3); // not recounted
    EXPECT_EQ(root["name"], nullptr);
}

} // namespace
