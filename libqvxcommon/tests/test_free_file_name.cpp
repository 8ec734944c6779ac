/*
 * Checks how a new file gets a name that is not taken yet. SplitExtension separates the stem,
 * NumberedFileName puts a number between stem and extension, and CreateNewFile tries such names
 * until one can be created. The caller owns the counter: it tells where the numbering goes on and
 * is updated by each call, so a run of files can share it.
 */
#include "libqvxcommon/files/FreeFileName.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

using namespace qvx::common;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

namespace {

TEST(FreeFileName, NumberedNamesOfBothStyles)
{
    // Number 0 stands for the plain name, with no suffix in either style.
    EXPECT_EQ(NumberedFileName("rec", ".qvxlog", NameSuffixStyle::Dash, 0), "rec.qvxlog");
    EXPECT_EQ(NumberedFileName("rec", ".qvxlog", NameSuffixStyle::Dash, 2), "rec-2.qvxlog");
    EXPECT_EQ(NumberedFileName("xaa", ".qvxlog", NameSuffixStyle::Parenthesis, 12), "xaa(12).qvxlog");
    EXPECT_EQ(NumberedFileName("qvx-log-7.123", "", NameSuffixStyle::Dash, 1), "qvx-log-7.123-1");
}

TEST(FreeFileName, ExtensionOnlyInTheFileName)
{
    // Only the last dot of the last component counts, and a leading dot does not: "a.b.qvxlog"
    // keeps "a.b" as its stem, while "dir.d/plain" and "dir/.hidden" have no extension.
    const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
        {"dir/rec.qvxlog", {"dir/rec", ".qvxlog"}}, {"plain", {"plain", ""}},
        {"dir.d/plain", {"dir.d/plain", ""}},       {"dir/.hidden", {"dir/.hidden", ""}},
        {"a.b.qvxlog", {"a.b", ".qvxlog"}},
    };
    for (const auto& [path, expected] : cases) {
        std::string stem, extension;
        SplitExtension(path, stem, extension);
        EXPECT_EQ(stem, expected.first) << path;
        EXPECT_EQ(extension, expected.second) << path;
    }
}

class NewFileTest : public ::testing::Test {
protected:
    TempFolder temp_;
    // The descriptor is closed at once, so in the returned value fd only tells success from
    // failure and must not be used for writing.
    NewFile Create(const std::string& stem, NameSuffixStyle style, long long& counter)
    {
        NewFile f = CreateNewFile(temp_.File(stem), ".qvxlog", style, counter, O_WRONLY, 0644);
        if (f.fd >= 0)
            ::close(f.fd);
        return f;
    }
};

// The splitter's counter carries over: xab(2) after xaa(1); a free plain name resets it.
TEST_F(NewFileTest, CollisionCounterCarriesOver)
{
    WriteFile(temp_.File("xaa.qvxlog"), "old");
    WriteFile(temp_.File("xab.qvxlog"), "old");
    long long counter = 0;
    EXPECT_EQ(Create("xaa", NameSuffixStyle::Parenthesis, counter).path, temp_.File("xaa(1).qvxlog"));
    // "xab(1)" is free, but the counter stands at 1 from the file before, so the next number tried
    // is 2.
    EXPECT_EQ(Create("xab", NameSuffixStyle::Parenthesis, counter).path, temp_.File("xab(2).qvxlog"));
    EXPECT_EQ(counter, 2);
    EXPECT_EQ(Create("xac", NameSuffixStyle::Parenthesis, counter).path, temp_.File("xac.qvxlog"));
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(ReadFile(temp_.File("xaa.qvxlog")), "old");
}

// Taken names are skipped, one after the other; a link at a name is never followed.
TEST_F(NewFileTest, TakenNamesAndLinksAreSkipped)
{
    WriteFile(temp_.File("rec.qvxlog"), "old");
    // The link points to a file that does not exist. A check that follows links would take the
    // name as free, and opening it would create "elsewhere".
    ASSERT_EQ(::symlink(temp_.File("elsewhere").c_str(), temp_.File("rec-1.qvxlog").c_str()), 0);
    long long counter = 0;
    EXPECT_EQ(Create("rec", NameSuffixStyle::Dash, counter).path, temp_.File("rec-2.qvxlog"));
    EXPECT_FALSE(std::filesystem::exists(temp_.File("elsewhere")));
    // Back at 0 the search starts from the plain name again and now also passes "rec-2", which the
    // first call created.
    counter = 0;
    EXPECT_EQ(Create("rec", NameSuffixStyle::Dash, counter).path, temp_.File("rec-3.qvxlog"));
}

TEST_F(NewFileTest, FailureGivesTheReason)
{
    long long counter = 0;
    NewFile f = Create("missing/rec", NameSuffixStyle::Dash, counter);
    EXPECT_EQ(f.fd, -1);
    // Only a taken name leads on to the next number. A missing folder would fail for every number,
    // so the search ends with that error.
    EXPECT_EQ(f.error, ENOENT);
}

} // namespace
