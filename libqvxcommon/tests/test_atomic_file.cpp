/*
 * Checks that a file is replaced as a whole or not at all. AtomicFile opens a temporary file for a
 * target, the caller writes to its descriptor, and Commit puts the result in the target's place;
 * destruction without Commit discards it. WriteFileAtomically does these steps in one call. The
 * tests look at the target's content and count the files in the folder, so a forgotten temporary
 * file is noticed.
 */
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace qvx::common;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

namespace {

// Gives each test its own temporary folder, so that the file count depends on that test alone.
class AtomicFileTest : public ::testing::Test {
protected:
    TempFolder temp_;
    // Counts the direct entries only, subfolders not searched. With a single target the expected
    // count is 1.
    std::size_t FilesInFolder() const
    {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
            ++n;
        return n;
    }
};

// Until the commit the old file is what a reader sees; then the whole new one.
TEST_F(AtomicFileTest, TargetChangesOnlyAtTheCommit)
{
    const std::string target = temp_.File("project.info");
    WriteFile(target, "old");
    ::chmod(target.c_str(), 0640);
    AtomicFile file;
    std::string error;
    ASSERT_TRUE(file.Open(target, error)) << error;
    // Written straight to the descriptor, without a buffer in between. The target still reads
    // "old" afterwards, so the text went to another file.
    ASSERT_EQ(::write(file.Fd(), "new text", 8), 8);
    EXPECT_EQ(ReadFile(target), "old");
    ASSERT_TRUE(file.Commit(error)) << error;
    EXPECT_EQ(ReadFile(target), "new text");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and leaves the rights, here the 0640 set
    // before Open.
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "a replaced file keeps its rights";
    EXPECT_EQ(FilesInFolder(), 1u) << "no temporary file is left";
}

TEST_F(AtomicFileTest, AbortLeavesTheTargetAndNoTemporaryFile)
{
    const std::string target = temp_.File("record.qvxlog");
    WriteFile(target, "old");
    {
        // The inner scope makes the destructor run before the checks below.
        AtomicFile file;
        std::string error;
        ASSERT_TRUE(file.Open(target, error)) << error;
        ASSERT_EQ(::write(file.Fd(), "partial", 7), 7);
    } // destroyed without a commit: a failed save
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(AtomicFileTest, LinkStaysAndItsFileIsReplaced)
{
    std::filesystem::create_directories(temp_.File("real"));
    WriteFile(temp_.File("real/settings.info"), "old");
    // The target is in another folder than the link. Renaming a new file over the link's own path
    // would replace the link and leave the old settings behind it.
    ASSERT_EQ(::symlink(temp_.File("real/settings.info").c_str(), temp_.File("link.info").c_str()), 0);
    std::string error;
    ASSERT_TRUE(WriteFileAtomically(temp_.File("link.info"), "new", error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(temp_.File("link.info")));
    EXPECT_EQ(ReadFile(temp_.File("real/settings.info")), "new");
}

TEST_F(AtomicFileTest, MissingFolderFailsWithAReason)
{
    std::string error;
    // The missing folder already stops the creation of the temporary file, and the reason says so.
    // An empty path fails as well.
    EXPECT_FALSE(WriteFileAtomically(temp_.File("missing/settings.info"), "x", error));
    EXPECT_NE(error.find("temporary"), std::string::npos) << error;
    EXPECT_FALSE(WriteFileAtomically("", "x", error));
}

} // namespace
