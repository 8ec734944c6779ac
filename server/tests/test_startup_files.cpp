/*
 * Checks the file decisions made at startup: how many events a record may hold, which leftovers in
 * the temporary folder are deleted, and which folder is used for temporary files. The first and
 * last are tables of inputs and results, while the clean-up runs on real files in a folder of its
 * own.
 */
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
    // An event takes 24 bytes and three quarters of the free space may be used: 12000000 free
    // bytes give 9000000, or 375000 events. A limit other than 0 caps the bytes: 24000000 / 24 =
    // 1000000 events.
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
    // The name fits the pattern of a leftover, but a folder is not removed.
    fs::create_directory(folder.File("qvx77"));
    // A record file of ours that no server holds, and one that a server holds.
    const std::string stale = qvx::common::CreateRecordFile(wxString::FromUTF8(folder.Path()), true).utf8_string();
    ASSERT_FALSE(stale.empty());
    // Made to look like a file left an hour ago with one event in it.
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(1));
    fs::resize_file(stale, 24);

    CleanTempFolder(folder.Path(), true);
    EXPECT_FALSE(fs::exists(folder.File("qvx1")));
    EXPECT_FALSE(fs::exists(folder.File("qvx123456")));
    EXPECT_FALSE(fs::exists(stale));
    for (const char* kept : {"qvx1234567", "qvx12.tmp", "xqvx12", "other", "qvx77"})
        EXPECT_TRUE(fs::exists(folder.File(kept))) << kept;
    // A folder that does not exist is no error: nothing is removed and the result is 0.
    EXPECT_EQ(CleanTempFolder(folder.File("missing"), true), 0);
}

TEST(ChooseTempFolder, TheOptionWhenItExistsElseTmpThenTemp)
{
    qvx::testsupport::TempFolder folder;
    struct Case {
        std::string option;
        const char* tmp; // nullptr: unset
        const char* temp;
        std::string folder;
        bool chosen;
    };
    // Not created, yet expected as the result below: a value from TMP is taken without the check
    // for existence that the option gets.
    const std::string tmp = folder.File("tmp");
    const Case cases[] = {
        {folder.Path(), tmp.c_str(), "/from-temp", folder.Path(), true},
        {folder.File("missing"), tmp.c_str(), "/from-temp", tmp, true},
        {"", nullptr, "/from-temp", "/from-temp", true},
        {"", nullptr, nullptr, "/tmp", false},
        {folder.File("missing"), nullptr, nullptr, "/tmp", false},
        {"", "", "", "/tmp", false},
        // -T /tmp is a choice, though it names the folder used anyway.
        {"/tmp", nullptr, nullptr, "/tmp", true},
        {"", "/tmp", nullptr, "/tmp", true},
    };
    for (const Case& c : cases) {
        qvx::testsupport::EnvironmentGuard env;
        // Both variables are set or unset in each pass, so neither the caller's environment nor
        // the case before can decide the result. Unset and empty are tried apart, and both are
        // passed over.
        for (const auto& [name, value] : {std::pair{"TMP", c.tmp}, std::pair{"TEMP", c.temp}}) {
            if (value)
                env.Set(name, value);
            else
                env.Unset(name);
        }
        const TempFolderChoice choice = ChooseTempFolder(c.option);
        EXPECT_EQ(choice.folder, c.folder) << c.option;
        EXPECT_EQ(choice.chosen, c.chosen) << c.option << " " << (c.tmp ? c.tmp : "-");
    }
}

} // namespace
