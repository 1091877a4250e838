// The file layer against real mounts: a zip built at test time and a folder, both on the
// PhysicsFS search path through the ResourceManager, and plain disk files beside them.
#include "foundation/OSBasics.h"

#include "foundation/ZvData.h"

#include "Support/ArchiveSupport.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <physfs.h>

#include <climits>
#include <cstring>
#include <memory>
#include <unistd.h>

using Zivuvuri::Data;
using Zivuvuri::String;

namespace {

const std::string kTen = "0123456789";

std::string cwd() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? buf : "";
}

struct Closer {
    void operator()(OSFILE* f) const { OSBasics::close(f); }
};
using File = std::unique_ptr<OSFILE, Closer>;

// A zip "one.zip" and a folder "two" mounted in that order, plus a disk folder "disk".
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        zvtest::writeFile(tmp.file("zipsrc/media/init.txt"), kTen);
        zvtest::writeFile(tmp.file("zipsrc/media/sub/x.png"), "png");
        zvtest::writeFile(tmp.file("zipsrc/media/b.txt"), "b");
        zvtest::writeFile(tmp.file("zipsrc/media/caf\xc3\xa9.png"), "utf-8 name");
        ASSERT_TRUE(zvtest::makeZip(tmp.file("zipsrc"), tmp.file("one.zip")));

        zvtest::writeFile(tmp.file("two/media/a.txt"), "a");
        zvtest::writeFile(tmp.file("two/media/init.txt"), "shadowed by the zip");
        zvtest::writeFile(tmp.file("two/media/.hid"), "h");
        zvtest::writeFile(tmp.file("two/ten.txt"), kTen);

        zvtest::writeFile(tmp.file("disk/ten.txt"), kTen);

        ASSERT_EQ(
            vfs.add({tmp.file("one.zip"), tmp.file("two")}),
            "Added archive: " + tmp.file("one.zip") + "\nAdded archive: " + tmp.file("two") + "\n");
    }

    zvtest::TempDir tmp;
    zvtest::Mounts vfs;
};

TEST_F(FileLayer, OpenChoosesArchiveOrDiskByModeAndPath) {
    struct Case {
        const char* path; // "@" stands for the temp folder
        const char* mode;
        int fileType; // -1: null
        bool archiveError;
    } cases[] = {
        {"media/init.txt", "r", 1, false},
        {"media/init.txt", "rb", 1, false},
        {"media/init.txt", "r+", 1, false},
        {"media/a.txt", "rb", 1, false}, // from the mounted folder
        {"media/init.txt", "w", -1, true},
        {"media/init.txt", "wb", -1, true},
        {"media/init.txt", "a", -1, true},
        {"media/init.txt", "aw", -1, true},
        {"media/init.txt", "wa", -1, true},
        {"media/missing.txt", "rb", -1, false}, // not held, and not on the disk either
        {"media", "r", -1, false},              // a folder of the mounts goes to the disk
        {"@/disk/ten.txt", "rb", 0, false},
        {"@/disk/new.txt", "w", 0, false},
        {"@/disk/new.txt", "a", 0, false},
        {"@/disk", "r", -1, false}, // a disk folder never opens as a file
        {"@/disk", "rb", -1, false},
        {"@/nowhere/x.txt", "w", -1, false},
    };
    for (const Case& c : cases) {
        std::string path = c.path;
        if (path[0] == '@') path = tmp.path() + path.substr(1);
        SCOPED_TRACE(path + " " + c.mode);
        zvtest::CapturedFd out(1);
        File f(OSBasics::open(path, c.mode));
        std::string printed = out.text();
        if (c.fileType < 0) {
            EXPECT_EQ(f, nullptr);
        } else {
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->fileType, c.fileType);
        }
        EXPECT_EQ(printed,
                  c.archiveError ? "Error opening file from archive (" + path + ")\n" : "");
    }
}

TEST_F(FileLayer, DiskFilesWriteAppendAndReadBack) {
    std::string path = tmp.file("disk/w.bin");
    File w(OSBasics::open(path, "wb"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(OSBasics::write("abcdef", 2, 3, w.get()), 3u);
    EXPECT_EQ(OSBasics::close(w.release()), 0);
    File a(OSBasics::open(path, "ab"));
    EXPECT_EQ(OSBasics::write("gh", 1, 2, a.get()), 2u);
    EXPECT_EQ(OSBasics::close(a.release()), 0);
    EXPECT_EQ(tmp.read("disk/w.bin"), "abcdefgh");
}

// One script of seeks and reads, run over a disk file, a zip entry and a mounted-folder file
// of the same ten bytes: every result and position must agree.
TEST_F(FileLayer, SeekTellReadAgreeForDiskZipAndFolderHandles) {
    struct Step {
        char op;       // 's' seek, 'r' read
        long offset;   // seek offset, or item size for a read
        int origin;    // seek origin, or item count for a read
        long result;   // seek result, or whole items read
        long position; // tell afterwards
        const char* bytes;
    } steps[] = {
        {'s', 0, SEEK_END, 0, 10, nullptr},  {'s', -4, SEEK_END, 0, 6, nullptr},
        {'r', 1, 10, 4, 10, "6789"},         {'r', 1, 10, 0, 10, ""},
        {'s', 2, SEEK_SET, 0, 2, nullptr},   {'s', 3, SEEK_CUR, 0, 5, nullptr},
        {'s', -6, SEEK_CUR, -1, 5, nullptr}, // before the start: fails, position kept
        {'s', -1, SEEK_SET, -1, 5, nullptr}, {'s', 0, 7, -1, 5, nullptr}, // unknown origin
        {'r', 2, 2, 2, 9, "5678"},           {'s', 0, SEEK_SET, 0, 0, nullptr},
        {'r', 3, 4, 3, 10, "012345678"}, // the short fourth item is not counted
        {'s', -10, SEEK_END, 0, 0, nullptr}, {'r', 10, 1, 1, 10, "0123456789"},
    };
    std::string kinds[] = {tmp.file("disk/ten.txt"), "media/init.txt", "ten.txt"};
    int expectType[] = {0, 1, 1};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(kinds[k]);
        File f(OSBasics::open(kinds[k], "rb"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->fileType, expectType[k]);
        int n = 0;
        for (const Step& s : steps) {
            SCOPED_TRACE(n++);
            if (s.op == 's') {
                EXPECT_EQ(OSBasics::seek(f.get(), s.offset, s.origin), s.result);
            } else {
                char buf[64] = {0};
                EXPECT_EQ(static_cast<long>(OSBasics::read(buf, s.offset, s.origin, f.get())),
                          s.result);
                EXPECT_EQ(std::string(buf, std::strlen(s.bytes)), s.bytes);
            }
            EXPECT_EQ(OSBasics::tell(f.get()), s.position);
        }
    }
}

TEST_F(FileLayer, ArchiveSeeksPastTheEndFailAndKeepThePositionAskedBefore) {
    // A seek within an archive file is only made at the next read; one past the end of a
    // zip entry is refused at once, and the position the earlier seek asked for must
    // survive it.
    {
        File f(OSBasics::open("media/init.txt", "rb"));
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(f->fileType, 1);
        EXPECT_EQ(OSBasics::seek(f.get(), 7, SEEK_SET), 0);
        EXPECT_EQ(OSBasics::seek(f.get(), 11, SEEK_SET), -1);
        EXPECT_EQ(OSBasics::seek(f.get(), 4, SEEK_CUR), -1);
        EXPECT_EQ(OSBasics::tell(f.get()), 7);
        char buf[8] = {0};
        EXPECT_EQ(OSBasics::read(buf, 1, 8, f.get()), 3u);
        EXPECT_EQ(std::string(buf), "789");
        EXPECT_EQ(OSBasics::seek(f.get(), 0, SEEK_END), 0);
        EXPECT_EQ(OSBasics::seek(f.get(), -9, SEEK_CUR), 0);
        EXPECT_EQ(OSBasics::read(buf, 1, 2, f.get()), 2u);
        EXPECT_EQ(std::string(buf, 2), "12");
    }
}

TEST_F(FileLayer, HandlesWithoutAFileDoNothing) {
    // A script can make an empty handle or flip a disk handle's kind.
    OSFILE* blank = new OSFILE;
    char buf[4];
    EXPECT_EQ(OSBasics::read(buf, 1, 4, blank), 0u);
    EXPECT_EQ(OSBasics::write("x", 1, 1, blank), 0u);
    EXPECT_EQ(OSBasics::seek(blank, 0, SEEK_SET), -1);
    EXPECT_EQ(OSBasics::tell(blank), -1);
    EXPECT_EQ(OSBasics::close(blank), 0);

    OSFILE* flipped = OSBasics::open(tmp.file("disk/ten.txt"), "rb");
    ASSERT_NE(flipped, nullptr);
    flipped->fileType = 1; // archiveFile is null
    EXPECT_EQ(OSBasics::read(buf, 1, 4, flipped), 0u);
    EXPECT_EQ(OSBasics::tell(flipped), -1);
    flipped->fileType = 0;
    EXPECT_EQ(OSBasics::close(flipped), 0);

    EXPECT_EQ(OSBasics::read(buf, 1, 4, nullptr), 0u);
    EXPECT_EQ(OSBasics::close(nullptr), 0);
}

TEST_F(FileLayer, ArchiveReadErrorCountsNothing) {
    // The engine never sets a write folder; a test does, to get a handle PhysicsFS refuses to
    // read from (-1), which must not come back as a huge count.
    ASSERT_NE(PHYSFS_setWriteDir(tmp.file("two").c_str()), 0);
    File f(OSBasics::open("ten.txt", "a"));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->fileType, 1);
    EXPECT_EQ(OSBasics::write("ab", 1, 2, f.get()), 2u);
    char buf[8];
    EXPECT_EQ(OSBasics::read(buf, 1, 8, f.get()), 0u);
    EXPECT_EQ(OSBasics::read(buf, 4, 2, f.get()), 0u);
    f.reset();
    PHYSFS_setWriteDir(nullptr);
    EXPECT_EQ(tmp.read("two/ten.txt"), kTen + "ab");
}

TEST_F(FileLayer, VirtualListingIsMergedSortedAndOnce) {
    auto names = [](const std::vector<OSFileEntry>& list) {
        std::string s;
        for (const OSFileEntry& e : list) s += e.name.contents + (e.type == 1 ? "/ " : " ");
        return s;
    };
    EXPECT_EQ(names(OSBasics::parseFolder("media", false)),
              "a.txt b.txt caf\xc3\xa9.png init.txt sub/ ");
    EXPECT_EQ(names(OSBasics::parseFolder("media", true)),
              ".hid a.txt b.txt caf\xc3\xa9.png init.txt sub/ ");
    EXPECT_EQ(names(OSBasics::parsePhysFSFolder("media", false)),
              "a.txt b.txt caf\xc3\xa9.png init.txt sub/ ");
    EXPECT_EQ(names(OSBasics::parseFolder("media/sub", false)), "x.png ");

    std::vector<OSFileEntry> list = OSBasics::parseFolder("media", false);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[4].basePath, "media");
    EXPECT_EQ(list[4].fullPath, "media/sub");
    EXPECT_EQ(list[2].fullPath, "media/caf\xc3\xa9.png");
    EXPECT_EQ(list[0].fullPath, "media/a.txt");
    EXPECT_EQ(list[0].extension, "txt");
    EXPECT_EQ(list[0].nameWithoutExtension, "a");

    EXPECT_TRUE(OSBasics::parseFolder("media/nothing", false).empty());
}

TEST_F(FileLayer, LongPathsAreListedFromTheDisk) {
    std::string folder = "deep/" + std::string(130, 'x');
    ASSERT_GE(folder.size(), 128u);
    zvtest::writeFile(tmp.file("two/" + folder + "/f.txt"), "f");
    EXPECT_EQ(OSBasics::parsePhysFSFolder(folder, false).size(), 1u);
    EXPECT_TRUE(OSBasics::parseFolder(folder, false).empty()); // not on the disk here
    std::string shortOne = "deep";
    EXPECT_EQ(OSBasics::parseFolder(shortOne, false).size(), 1u);
}

TEST_F(FileLayer, DiskListingIsSortedKeepsUtf8AndNeverFollowsLinks) {
    std::string base = tmp.file("list");
    for (const char* n : {"b.txt", "a.txt", "caf\xc3\xa9.png", "Z.txt", ".hidden", "sub/inner.txt"})
        zvtest::writeFile(base + "/" + n, "x");
    ASSERT_EQ(symlink("..", (base + "/loop").c_str()), 0);
    std::string before = cwd();

    std::vector<OSFileEntry> list = OSBasics::parseFolder(base, false);
    std::string got;
    for (const OSFileEntry& e : list) got += e.name.contents + (e.type == 1 ? "/ " : " ");
    EXPECT_EQ(got, "Z.txt a.txt b.txt caf\xc3\xa9.png loop sub/ ");
    EXPECT_EQ(list[0].basePath, base);
    EXPECT_EQ(list[3].fullPath, base + "/caf\xc3\xa9.png");

    std::vector<OSFileEntry> hidden = OSBasics::parseFolder(base, true);
    ASSERT_GE(hidden.size(), 2u);
    EXPECT_EQ(hidden[0].name, ".");
    EXPECT_EQ(hidden[0].type, 1);
    EXPECT_EQ(hidden[1].name, ".hidden");
    EXPECT_EQ(hidden.size(), list.size() + 2);

    EXPECT_TRUE(OSBasics::parseFolder(tmp.file("no/such/folder"), true).empty());
    EXPECT_EQ(cwd(), before);
}

TEST(OSFileEntry, SplitsAtTheLastDot) {
    struct Case {
        const char* name;
        const char* extension;
        const char* stem;
    } cases[] = {
        {"archive.tar.gz", "gz", "archive.tar"},
        {".hidden", "hidden", ""},
        {"README", "", "README"},
        {"a.", "", "a"},
        {"", "", ""},
        {"caf\xc3\xa9.png", "png", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) {
        OSFileEntry e("base/dir", c.name, 0);
        EXPECT_EQ(e.extension, c.extension) << c.name;
        EXPECT_EQ(e.nameWithoutExtension, c.stem) << c.name;
        EXPECT_EQ(e.fullPath, String("base/dir/") + c.name);
        EXPECT_EQ(e.basePath, "base/dir");
    }
    OSFileEntry blank;
    EXPECT_EQ(blank.name.size() + blank.extension.size() + blank.nameWithoutExtension.size() +
                  blank.basePath.size() + blank.fullPath.size(),
              0u);
}

TEST_F(FileLayer, FolderTests) {
    EXPECT_TRUE(OSBasics::isFolder("media"));
    EXPECT_TRUE(OSBasics::isFolder("media/sub"));
    EXPECT_FALSE(OSBasics::isFolder("media/init.txt"));
    EXPECT_TRUE(OSBasics::isFolder(tmp.file("disk")));
    EXPECT_FALSE(OSBasics::isFolder(tmp.file("disk/ten.txt")));
    EXPECT_FALSE(OSBasics::isFolder(tmp.file("missing")));
    EXPECT_TRUE(OSBasics::inVirtualFileSystem("media/init.txt"));
    EXPECT_FALSE(OSBasics::inVirtualFileSystem("media"));
    EXPECT_FALSE(OSBasics::inVirtualFileSystem(tmp.file("disk/ten.txt")));
}

TEST_F(FileLayer, DebugDumpPrintsAllAndKeepsThePosition) {
    File f(OSBasics::open("media/init.txt", "rb"));
    ASSERT_EQ(OSBasics::seek(f.get(), 3, SEEK_SET), 0);
    zvtest::CapturedFd out(1);
    f->debugDump();
    EXPECT_EQ(out.text(), kTen);
    EXPECT_EQ(OSBasics::tell(f.get()), 3);
}

// Before the resource manager starts the virtual file system (and after it stops it) every
// call is a disk call, and none crashes.
TEST(FileLayerWithoutFileSystem, EverythingGoesToTheDisk) {
    zvtest::TempDir tmp;
    tmp.write("ten.txt", kTen);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        File f(OSBasics::open(tmp.file("ten.txt"), "rb"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->fileType, 0);
        EXPECT_EQ(OSBasics::open("media/init.txt", "rb"), nullptr);
        EXPECT_EQ(OSBasics::parseFolder(tmp.path(), false).size(), 1u);
        EXPECT_TRUE(OSBasics::parsePhysFSFolder("media", false).empty());
        EXPECT_TRUE(OSBasics::isFolder(tmp.path()));
        EXPECT_FALSE(OSBasics::inVirtualFileSystem("ten.txt"));
        Data d;
        d.loadFromFile(tmp.file("ten.txt"));
        EXPECT_EQ(d.getAsString(0), kTen);
        if (round == 0) {
            // Start and stop it once in between.
            zvtest::Mounts vfs;
            vfs.add({tmp.path()});
        }
    }
}

TEST_F(FileLayer, ArchiveHandleOutlivingTheFileSystemIsHarmless) {
    OSFILE* f = OSBasics::open("media/init.txt", "rb");
    ASSERT_NE(f, nullptr);
    vfs.stop(); // PhysicsFS frees its handles on shutdown
    char buf[4];
    EXPECT_EQ(OSBasics::read(buf, 1, 4, f), 0u);
    EXPECT_EQ(OSBasics::seek(f, 0, SEEK_SET), -1);
    EXPECT_EQ(OSBasics::close(f), 0);
}

TEST_F(FileLayer, DataLoadsFromArchivesAndDiskAndSavesToDisk) {
    Data d;
    EXPECT_EQ(d.getData(), nullptr);
    d.loadFromFile("media/init.txt");
    EXPECT_EQ(d.dataSize, 10);
    EXPECT_EQ(d.getAsString(0), kTen);

    // Bytes with a zero inside survive a round trip; the text stops at the zero.
    const char raw[] = {'a', 'b', 0, 'c', 'd'};
    Data bin;
    bin.data = static_cast<char*>(std::malloc(5));
    std::memcpy(bin.data, raw, 5);
    bin.dataSize = 5;
    EXPECT_TRUE(bin.saveToFile(tmp.file("disk/bin")));
    EXPECT_EQ(tmp.read("disk/bin"), std::string(raw, 5));
    Data back;
    back.loadFromFile(tmp.file("disk/bin"));
    ASSERT_EQ(back.dataSize, 5);
    EXPECT_EQ(std::memcmp(back.getData(), raw, 5), 0);
    EXPECT_EQ(back.getAsString(0), "ab");
    EXPECT_EQ(back.getAsString(3), ""); // unknown encoding

    // What cannot be read leaves the buffer as it was.
    back.loadFromFile(tmp.file("disk/missing"));
    back.loadFromFile(tmp.file("disk"));
    EXPECT_EQ(back.dataSize, 5);

    Data text;
    text.setFromString("h\xc3\xa9llo", 0);
    EXPECT_EQ(text.dataSize, 6);
    EXPECT_EQ(text.getAsString(0), "h\xc3\xa9llo");
    text.setFromString("x", 9);
    EXPECT_EQ(text.dataSize, 0);
    EXPECT_EQ(text.getData(), nullptr);

    // Writing into the archives fails and reports it.
    zvtest::CapturedFd out(1);
    EXPECT_FALSE(d.saveToFile("media/init.txt"));
    EXPECT_EQ(out.text(), "Error opening file from archive (media/init.txt)\n");
    zvtest::CapturedFd err(2);
    EXPECT_FALSE(d.saveToFile(tmp.file("nowhere/x")));
    EXPECT_NE(err.text().find("Error saving file " + tmp.file("nowhere/x") + ": "),
              std::string::npos);
}

} // namespace
