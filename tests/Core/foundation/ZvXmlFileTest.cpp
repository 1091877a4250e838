// XML documents through the file layer: loading from a zip and from the disk with the
// library's own error texts, line-end normalisation, and saves that never lose the old file.
#include "foundation/ZvXmlFile.h"

#include "foundation/OSBasics.h"

#include "Support/ArchiveSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <sys/stat.h>

using namespace Zivuvuri;

namespace {

std::string printed(const TiXmlDocument& doc) {
    TiXmlPrinter p;
    doc.Accept(&p);
    return p.CStr();
}

class XmlFile : public ::testing::Test {
protected:
    void SetUp() override {
        zvtest::writeFile(tmp.file("src/media/crlf.xml"),
                          "<?xml version=\"1.0\" ?>\r\n<root v=\"x\r\ny\" w=\"p\rq\">\r\n    "
                          "<t>one</t>\r\n</root>\r\n");
        zvtest::writeFile(
            tmp.file("src/media/lf.xml"),
            "<?xml version=\"1.0\" ?>\n<root v=\"x\ny\" w=\"p\nq\">\n    <t>one</t>\n</root>\n");
        zvtest::writeFile(tmp.file("src/media/empty.xml"), "");
        ASSERT_TRUE(zvtest::makeZip(tmp.file("src"), tmp.file("x.zip")));
        vfs.add({tmp.file("x.zip")});
    }

    zvtest::TempDir tmp;
    zvtest::Mounts vfs;
};

TEST_F(XmlFile, LoadsFromTheArchiveWithLineEndsNormalised) {
    TiXmlDocument crlf, lf;
    zvtest::CapturedFd out(1);
    EXPECT_TRUE(xmlLoadFile(crlf, "media/crlf.xml"));
    EXPECT_TRUE(xmlLoadFile(lf, "media/lf.xml"));
    EXPECT_EQ(out.text(), "Reading xml from media/crlf.xml\nReading xml from media/lf.xml\n");
    EXPECT_STREQ(crlf.Value(), "media/crlf.xml");
    ASSERT_NE(crlf.RootElement(), nullptr);
    EXPECT_STREQ(crlf.RootElement()->Attribute("v"), "x\ny");
    EXPECT_STREQ(crlf.RootElement()->Attribute("w"), "p\nq");
    EXPECT_EQ(printed(crlf), printed(lf));
}

TEST_F(XmlFile, ErrorsUseTheLibraryTexts) {
    tmp.write("empty.xml", "");
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {
        {"media/empty.xml", "Error document empty."},
        {tmp.file("empty.xml"), "Error document empty."},
        {"media/missing.xml", "Failed to open file"},
        {tmp.path(), "Failed to open file"}, // a folder is no document
        {"media", "Failed to open file"},
    };
    for (const Case& c : cases) {
        TiXmlDocument doc;
        zvtest::CapturedFd out(1);
        EXPECT_FALSE(xmlLoadFile(doc, c.path)) << c.path;
        EXPECT_STREQ(doc.ErrorDesc(), c.error) << c.path;
        EXPECT_EQ(out.text(), "Reading xml from " + c.path + "\n");
    }
    TiXmlDocument doc;
    EXPECT_FALSE(xmlLoadFile(doc, static_cast<OSFILE*>(nullptr)));
    EXPECT_STREQ(doc.ErrorDesc(), "Failed to open file");
}

TEST_F(XmlFile, LoadingReplacesTheDocumentAndUsesItsOwnName) {
    TiXmlDocument doc("media/lf.xml");
    doc.LinkEndChild(new TiXmlElement("stale"));
    zvtest::CapturedFd out(1);
    EXPECT_TRUE(xmlLoadFile(doc));
    EXPECT_STREQ(doc.RootElement()->Value(), "root");
    EXPECT_EQ(doc.RootElement()->NextSiblingElement(), nullptr);
}

// The parser recurses per level: documents nested beyond 1000 elements are refused before
// they can exhaust the stack; markup inside comments, CDATA, instructions and attribute
// values does not count.
TEST_F(XmlFile, DeepNestingIsRefusedNotCrashed) {
    auto nested = [](int levels, const std::string& inner) {
        std::string s;
        for (int i = 0; i < levels; ++i) s += "<d k=\"a>b\" l='/>'>";
        s += inner;
        for (int i = 0; i < levels; ++i) s += "</d>";
        return s;
    };
    std::string noise = "<!-- <x><x><x> --><![CDATA[<y><y>]]><?pi <z> ?><e/><e></e>";
    struct Case {
        int levels;
        bool loads;
    } cases[] = {{999, true}, {1000, false}, {100000, false}};
    for (const Case& c : cases) {
        // One more level comes from the <e></e> inside.
        tmp.write("deep.xml", nested(c.levels, noise));
        TiXmlDocument doc;
        zvtest::CapturedFd out(1);
        zvtest::CapturedFd err(2);
        EXPECT_EQ(xmlLoadFile(doc, tmp.file("deep.xml")), c.loads) << c.levels;
        if (!c.loads) {
            EXPECT_EQ(err.text(), "XML document " + tmp.file("deep.xml") +
                                      " nests deeper than 1000 elements\n");
            EXPECT_STREQ(doc.ErrorDesc(), "Error parsing Element.");
        }
    }
}

// The parser takes a UTF-8 lead byte with the bytes after it, whatever they are: text that is
// not UTF-8 is read a byte a character instead, so no byte swallows the markup or reference
// after it; so is text holding a mark U+FEFF, U+FFFE or U+FFFF after its start, which UTF-8
// reading skips where it skips white space. UTF-8 text keeps UTF-8 reading (references
// become UTF-8).
TEST_F(XmlFile, TextThatIsNotUtf8KeepsItsBytesAndItsMarkup) {
    const std::string decl = "<?xml version=\"1.0\" ?>\n";
    struct Case {
        const char* name;
        std::string document;
        std::string text;      // of the root's first child
        std::string attribute; // the root's "v"
    } cases[] = {
        {"a Latin-1 byte before an end tag", decl + "<a v=\"x\">caf\xe9</a>", "caf\xe9", "x"},
        {"a lead byte before a reference (found by fuzzing the save file)",
         decl + "<a v=\"x\">b.svg\xda&#x16;\x16\xd2x0$;&#x0A;c</a>", "b.svg\xda\x16\x16\xd2x0$;\nc",
         "x"},
        {"a byte before an attribute's closing quote", decl + "<a v=\"\xf0\"><b/></a>", "", "\xf0"},
        {"a lead byte that ends the file", decl + "<a v=\"x\">t</a>\xc3", "t", "x"},
        {"no declaration", "<a v=\"\xe9&amp;\">\xe9&lt;</a>", "\xe9<", "\xe9&"},
        {"a mark U+FEFF beginning the text", decl + "<a v=\"x\">\xef\xbb\xbfx</a>", "\xef\xbb\xbfx",
         "x"},
        {"UTF-8 stays UTF-8", decl + "<a v=\"\xc3\xa9\">\xe2\x82\xac&#xE9;</a>",
         "\xe2\x82\xac\xc3\xa9", "\xc3\xa9"},
    };
    for (const Case& c : cases) {
        tmp.write("text.xml", c.document);
        TiXmlDocument doc;
        zvtest::CapturedFd out(1);
        ASSERT_TRUE(xmlLoadFile(doc, tmp.file("text.xml"))) << c.name << ": " << doc.ErrorDesc();
        const TiXmlElement* root = doc.RootElement();
        ASSERT_NE(root, nullptr) << c.name;
        const TiXmlNode* child = root->FirstChild();
        EXPECT_EQ(child && child->ToText() ? std::string(child->Value()) : std::string(), c.text)
            << c.name;
        EXPECT_EQ(xmlAttribute(root, "v").contents, c.attribute) << c.name;
    }
}

TEST_F(XmlFile, SavesToDiskKeepingTheByteOrderMark) {
    tmp.write("bom.xml", "\xEF\xBB\xBF<a>t</a>");
    TiXmlDocument doc;
    zvtest::CapturedFd out(1);
    ASSERT_TRUE(xmlLoadFile(doc, tmp.file("bom.xml")));
    ASSERT_TRUE(xmlSaveFile(doc, tmp.file("copy.xml")));
    EXPECT_EQ(tmp.read("copy.xml"), "\xEF\xBB\xBF<a>t</a>\n");
    doc.SetValue(tmp.file("own.xml").c_str());
    EXPECT_TRUE(xmlSaveFile(doc));
    EXPECT_EQ(tmp.read("own.xml"), tmp.read("copy.xml"));
}

TEST_F(XmlFile, SavingIntoTheArchivesFails) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlElement("a"));
    zvtest::CapturedFd out(1);
    EXPECT_FALSE(xmlSaveFile(doc, "media/lf.xml"));
    EXPECT_EQ(out.text(), "Error opening file from archive (media/lf.xml)\n");
}

// The old file must survive every kind of failed save byte for byte, and no temporary
// file may be left beside it.
class FailedSave : public XmlFile {
protected:
    const std::string old = "<?xml version=\"1.0\" ?>\n<save priority=\"7\" />\n";
    TiXmlDocument big;

    void SetUp() override {
        XmlFile::SetUp();
        tmp.write("save.xml", old);
        TiXmlElement* root = new TiXmlElement("save");
        for (int i = 0; i < 2000; ++i) root->LinkEndChild(new TiXmlElement("entry"));
        big.LinkEndChild(root);
    }
    void expectOldFileAlone() {
        EXPECT_EQ(tmp.read("save.xml"), old);
        std::vector<OSFileEntry> list = OSBasics::parseFolder(tmp.path(), true);
        std::string names;
        for (const OSFileEntry& e : list) names += e.name.contents + " ";
        EXPECT_EQ(names, ". save.xml src x.zip ");
    }
};

TEST_F(FailedSave, WhenTheDiskFillsUp) {
    zvtest::CapturedFd err(2);
    bool ok;
    {
        zvtest::FileSizeLimit full(64);
        ASSERT_TRUE(full.ok());
        ok = xmlSaveFile(big, tmp.file("save.xml"));
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(err.text(), "Error saving file " + tmp.file("save.xml") + ": File too large\n");
    expectOldFileAlone();
}

TEST_F(FailedSave, WhenTheWriterFails) {
    zvtest::CapturedFd err(2);
    EXPECT_FALSE(OSBasics::replaceFile(tmp.file("save.xml"), [](FILE* f) {
        std::fputs("partial", f);
        return false;
    }));
    EXPECT_NE(err.text().find("Error saving file"), std::string::npos);
    expectOldFileAlone();
}

TEST_F(FailedSave, WhenTheTargetIsAFolder) {
    zvtest::CapturedFd err(2);
    EXPECT_FALSE(xmlSaveFile(big, tmp.file("src")));
    EXPECT_NE(err.text().find("Error saving file " + tmp.file("src") + ": "), std::string::npos);
    expectOldFileAlone();
}

TEST_F(XmlFile, ReplacingKeepsThePermissions) {
    tmp.write("save.xml", "old");
    ASSERT_EQ(chmod(tmp.file("save.xml").c_str(), 0640), 0);
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlElement("a"));
    ASSERT_TRUE(xmlSaveFile(doc, tmp.file("save.xml")));
    struct stat st;
    ASSERT_EQ(stat(tmp.file("save.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(tmp.read("save.xml"), "<a />\n");
}

} // namespace
