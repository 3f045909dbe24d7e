/*
 * Checks that a file written through FileWriter changes only as a whole, that a failed write
 * reports one line of error, and that symbolic links are followed and kept. The fixture gives each
 * test its own folder holding out.txt with the text "old". Tests then write, read the file back by
 * its path, and count the folder's entries, so a temporary left behind shows up as one entry too
 * many.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/FileWriter.h"

namespace fs = std::filesystem;
using hs::app::FileWriter;

namespace {

class FileWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(HS_TEST_BINARY_DIR) / "file-writer" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an earlier run left, since Entries() would count it.
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "out.txt").string();
        std::ofstream(path) << "old";
    }
    std::string Read() const {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Counts direct entries only: a link or a folder is one, whatever lies behind it.
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
    fs::path dir;
    std::string path;
};

TEST_F(FileWriterTest, TheFileChangesOnlyWhenCommittedWhole) {
    {
        FileWriter w;
        ASSERT_TRUE(w.Open(path));
        ASSERT_TRUE(w.Write("new "));
        EXPECT_EQ(Read(), "old") << "nothing is seen before the commit";
        // Abandoned: the old file stays and the temporary goes.
    }
    EXPECT_EQ(Read(), "old");
    EXPECT_EQ(Entries(), 1u);

    FileWriter w;
    ASSERT_TRUE(w.Open(path));
    ASSERT_TRUE(w.Write("new ") && w.Write("text"));
    EXPECT_TRUE(w.Commit()) << w.Error();
    EXPECT_EQ(Read(), "new text");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileWriterTest, AFailedWriteIsOneLineAndNoFile) {
    FileWriter full;
    // /dev/full opens like a file and refuses each write with ENOSPC, so the failure comes at
    // Write and not at Open.
    ASSERT_TRUE(full.Open("/dev/full"));
    EXPECT_FALSE(full.Write("x"));
    EXPECT_FALSE(full.Commit());
    EXPECT_EQ(full.Error(), "cannot be written (No space left on device)");

    FileWriter missing;
    EXPECT_FALSE(missing.Open((dir / "no-such-folder" / "x").string()));
    EXPECT_FALSE(missing.Commit());
    EXPECT_EQ(missing.Error(), "cannot be written (No such file or directory)");

    FileWriter folder;
    EXPECT_FALSE(folder.Open(dir.string()));
    EXPECT_EQ(folder.Error(), "cannot be written (Is a directory)");
    EXPECT_EQ(Entries(), 1u);
}

// A link is written through: the file it leads to changes, and the link stays a link; a link
// to a file still to come makes that file.
TEST_F(FileWriterTest, ALinkIsWrittenThrough_AndStaysALink) {
    // A chain of two relative links: link leads to hop, hop to out.txt, each resolved from the
    // folder the link is in.
    fs::create_symlink("out.txt", dir / "hop");
    fs::create_symlink("hop", dir / "link");
    fs::create_directories(dir / "sub");
    fs::create_symlink(dir / "sub" / "later.txt", dir / "dangling");
    std::string error;
    ASSERT_TRUE(hs::app::WriteWholeFile((dir / "link").string(), "new", 3, error)) << error;
    ASSERT_TRUE(hs::app::WriteWholeFile((dir / "dangling").string(), "made", 4, error)) << error;
    EXPECT_EQ(Read(), "new");
    EXPECT_TRUE(fs::is_symlink(dir / "link") && fs::is_symlink(dir / "hop") && fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(fs::file_size(dir / "sub" / "later.txt"), 4u);
    // The five are out.txt, hop, link, sub and dangling; later.txt lies inside sub and is not
    // counted.
    EXPECT_EQ(Entries(), 5u) << "no temporary is left beside a link or its file";
}

} // namespace
