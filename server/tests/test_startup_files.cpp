#include "server/core/StartupFiles.h"

#include "libqvxcommon/files/RecordFiles.h"
#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qvx::server;
namespace fs = std::filesystem;

namespace {

TEST(RecordCapacity, FromFreeSpaceAndTheMemoryLimit)
{
    struct Case {
        std::uint64_t free;
        std::int64_t limit;
        std::uint32_t capacity;
    };
    const Case cases[] = {
        {100000000000ull, 0, 178956970}, // 100 GB: the 4 GB file limit
        {12000000, 0, 375000},
        {1000000000, 24000000, 1000000},
        {1000000000, 2000000000, 31250000}, // a limit above the free space changes nothing
        {1000000000, 23, 0}, // a limit below one event leaves no room
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordCapacity(c.free, c.limit), c.capacity) << c.free << " " << c.limit;
}

TEST(CleanTempFolder, RemovesLeftoversOfEarlierRunsOnly)
{
    qvx::testsupport::TempFolder folder;
    for (const char* name : {"qvx1", "qvx123456", "qvx1234567", "qvx12.tmp", "xqvx12", "other"})
        folder.Write(name, "x");
    fs::create_directory(folder.File("qvx77"));
    // A record file of ours that no server holds, and one that a server holds.
    const std::string stale = qvx::common::CreateRecordFile(wxString::FromUTF8(folder.Path())).utf8_string();
    ASSERT_FALSE(stale.empty());
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::resize_file(stale, 24);

    CleanTempFolder(folder.Path());
    EXPECT_FALSE(fs::exists(folder.File("qvx1")));
    EXPECT_FALSE(fs::exists(folder.File("qvx123456")));
    EXPECT_FALSE(fs::exists(stale));
    for (const char* kept : {"qvx1234567", "qvx12.tmp", "xqvx12", "other", "qvx77"})
        EXPECT_TRUE(fs::exists(folder.File(kept))) << kept;
    EXPECT_EQ(CleanTempFolder(folder.File("missing")), 0);
}

TEST(ChooseTempFolder, TheOptionWhenItExistsElseTmpThenTemp)
{
    qvx::testsupport::TempFolder folder;
    qvx::testsupport::EnvironmentGuard env;
    env.Set("TMP", folder.File("tmp"));
    env.Set("TEMP", "/from-temp");
    EXPECT_EQ(ChooseTempFolder(folder.Path()), folder.Path());
    EXPECT_EQ(ChooseTempFolder(folder.File("missing")), folder.File("tmp"));
    env.Unset("TMP");
    EXPECT_EQ(ChooseTempFolder(""), "/from-temp");
}

} // namespace
