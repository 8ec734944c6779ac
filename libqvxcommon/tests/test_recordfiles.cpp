/*
 * Checks how record files are named, created, placed and cleaned up, using real files, modes,
 * owners and locks instead of mocks. The fixture gives its tests a folder of their own, which they
 * fill with leftovers, files of another user and live records before calling the functions under
 * test. A live record is a SharedArray opened as writer on the path, so it must stay in scope for
 * as long as its file has to count as in use. The last test also replaces environment variables
 * and compares the chosen folder, the message for the user and the place where a record file
 * really lands.
 */
#include "libqvxcommon/files/RecordFiles.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/EnvironmentGuard.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using namespace qvx::common;
namespace fs = std::filesystem;

namespace {

// Gives a test its own folder, held both as a path for the file system checks and as a wxString
// for the functions under test. The folder goes with everything in it when the test ends.
class RecordFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep apart the folders of tests that run at the same
        // time in several processes.
        folder = fs::temp_directory_path() / ("qvx-records-" + std::to_string(getpid()) + "-" + test->name());
        fs::create_directories(folder);
        where = wxString::FromUTF8(folder.string());
    }
    void TearDown() override { fs::remove_all(folder); }

    // A file left by a crashed writer: ours, with data, no lock.
    fs::path MakeStale(const std::string& name)
    {
        const fs::path path = folder / name;
        // The unnamed stream is destroyed at the end of this statement, so the 240 bytes are
        // written and the file is closed before the mode is changed.
        std::ofstream(path) << std::string(240, 'x');
        // Set explicitly, because the mode a stream gives a new file depends on the umask.
        chmod(path.c_str(), 0600);
        return path;
    }

    // A file that belongs to another user.
    bool MakeForeign(const std::string& name)
    {
        const fs::path path = folder / name;
        std::ofstream(path) << "data";
        // Giving a file away needs root, so without it this returns false and the file stays ours.
        // Callers look at geteuid() first.
        return chown(path.c_str(), 65534, 65534) == 0;
    }

    fs::path folder;
    wxString where;
};

} // namespace

TEST(RecordFileName, ProcessIdAndCrcOfTheLoginName)
{
    // The expected name is put together here from its parts: the prefix, the process id, a dot and
    // the checksum text of the login name.
    EXPECT_EQ(MakeRecordFileName(),
              wxString::Format("qvx-log-%d.", static_cast<int>(getpid())) + qvx::ipc::Crc32Text(qvx::ipc::LoginName()));
    EXPECT_TRUE(IsRecordFileName(MakeRecordFileName()));
}

TEST(RecordFileName, PatternOfRecordFiles)
{
    struct Case {
        const char* name;
        bool matches;
    };
    // The rows mark the borders of the pattern. Ten digits before the dot pass and eleven fail;
    // after the second number a dash may bring one or two digits, or exactly 16 lower-case hex
    // digits. So -99 passes and -100 fails, and 15 or 17 hex digits or a capital F fail too. Text
    // before the prefix or after the pattern is refused as well.
    const Case cases[] = {
        {"qvx-log-123.456", true},  {"qvx-log-4294967295.4294967295", true},
        {"qvx-log-1.2-7", true},    {"qvx-log-1.2-99", true},
        {"qvx-log-1.2-100", false}, {"qvx-log-1.", false},
        {"qvx-log-.2", false},      {"qvx-log-1.2x", false},
        {"qvx123", false},          {"qvx-log-1.2.qvxlog", false},
        {"my-qvx-log-1.2", false},  {"qvx-log-12345678901.1", false},
        {"qvx-log-1.2-0123456789abcdef", true}, {"qvx-log-1.2-0123456789abcdeF", false},
        {"qvx-log-1.2-0123456789abcde", false}, {"qvx-log-1.2-0123456789abcdef0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRecordFileName(c.name), c.matches) << c.name;
}

TEST_F(RecordFilesTest, CreatesANewOwnerOnlyFileOnlyOnce)
{
    const wxString path = CreateTempFile(where, "qvx-log-1.2");
    ASSERT_EQ(path, wxString::FromUTF8((folder / "qvx-log-1.2").string()));
    struct stat info {};
    ASSERT_EQ(stat(path.utf8_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries and leaves the permissions to
    // compare.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 0);
    // The file from the first call is still empty and was made a moment ago, which is how a record
    // looks between its creation and its first use. An empty result is how CreateTempFile reports
    // that it made nothing.
    EXPECT_EQ(CreateTempFile(where, "qvx-log-1.2"), "") << "a file that is being set up stays";
    // A name that would lead out of the folder, an empty name and a folder that does not exist all
    // give the empty result.
    EXPECT_EQ(CreateTempFile(where, "../escape"), "");
    EXPECT_EQ(CreateTempFile(where, ""), "");
    EXPECT_EQ(CreateTempFile(wxString::FromUTF8((folder / "missing").string()), "x"), "");
}

TEST_F(RecordFilesTest, EmptyFolderMeansTheTempFolder)
{
    const char* old = std::getenv("TMP");
    // Copied because the pointer from getenv may no longer be valid once setenv has changed the
    // variable.
    const std::string saved = old ? old : "";
    setenv("TMP", folder.c_str(), 1);
    const wxString path = CreateTempFile("", "plain");
    // TMP is put back before the result is checked. A variable that was unset is unset again, not
    // left as an empty string.
    if (old)
        setenv("TMP", saved.c_str(), 1);
    else
        unsetenv("TMP");
    EXPECT_EQ(path, wxString::FromUTF8((folder / "plain").string()));
}

TEST_F(RecordFilesTest, StaleFileOfACrashedServerIsReplacedALiveOneIsNot)
{
    // This is the name CreateRecordFile would build for this process too, so the file below stands
    // exactly in its way.
    const std::string name = MakeRecordFileName().utf8_string();
    MakeStale(name);
    const wxString path = CreateTempFile(where, name);
    ASSERT_FALSE(path.empty()) << "a reused process id must not block the record file";
    // Size 0 shows that the 240 old bytes are gone and were not taken over into the new record.
    EXPECT_EQ(fs::file_size(folder / name), 0u);

    // From Open until the end of the test this writer holds the file, which is what separates it
    // from the stale file above.
    qvx::ipc::SharedArray<qvx::common::LogEvent> live(path, qvx::ipc::kSharedWriter);
    ASSERT_TRUE(live.Create(100));
    ASSERT_TRUE(live.Open());
    EXPECT_EQ(CreateTempFile(where, name), "");
    const wxString other = CreateRecordFile(where, true);
    EXPECT_FALSE(other.empty());
    EXPECT_NE(other, path) << "a blocked name gives way to another";
    // 2400 bytes are the 100 events of Create at 24 bytes each. A replaced or truncated file would
    // be smaller.
    EXPECT_EQ(fs::file_size(folder / name), 2400u) << "the live record is untouched";
}

TEST_F(RecordFilesTest, ForeignFileUnderOurNameIsLeftAndAnotherNameUsed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const std::string name = MakeRecordFileName().utf8_string();
    ASSERT_TRUE(MakeForeign(name));
    const wxString path = CreateRecordFile(where, true);
    EXPECT_FALSE(path.empty());
    EXPECT_NE(path, wxString::FromUTF8((folder / name).string()));
    // The four bytes of "data" are still there, so the foreign file was neither emptied nor
    // replaced.
    EXPECT_EQ(fs::file_size(folder / name), 4u);
}

TEST_F(RecordFilesTest, CleanUpRemovesOnlyOurOwnUnlockedRecordFiles)
{
    // The first two files match the pattern, are ours and have no lock, so they are the two to be
    // removed. The third is equally stale but its name does not match.
    MakeStale("qvx-log-11.22");
    MakeStale("qvx-log-11.22-3");
    MakeStale("not-a-record");
    std::ofstream(folder / "qvx-log-33.44"); // empty and young: still being set up

    const wxString livePath = wxString::FromUTF8((folder / "qvx-log-55.66").string());
    // Must outlive the call of RemoveStaleRecordFiles, or the file would be one more unlocked
    // record.
    qvx::ipc::SharedArray<qvx::common::LogEvent> live(livePath, qvx::ipc::kSharedWriter);
    ASSERT_TRUE(live.Create(10));
    ASSERT_TRUE(live.Open());
    const bool root = geteuid() == 0;
    // The foreign file is only added when the test can make one. The expected count below is 2 in
    // both cases, because that file must not be removed.
    if (root) {
        ASSERT_TRUE(MakeForeign("qvx-log-77.88"));
    }

    EXPECT_EQ(RemoveStaleRecordFiles(where, true), 2);
    EXPECT_FALSE(fs::exists(folder / "qvx-log-11.22"));
    EXPECT_FALSE(fs::exists(folder / "qvx-log-11.22-3"));
    EXPECT_TRUE(fs::exists(folder / "not-a-record"));
    EXPECT_TRUE(fs::exists(folder / "qvx-log-33.44"));
    EXPECT_TRUE(fs::exists(folder / "qvx-log-55.66"));
    if (root) {
        EXPECT_TRUE(fs::exists(folder / "qvx-log-77.88"));
    }
}

TEST_F(RecordFilesTest, NamesCannotBeTakenBeforehand)
{
    // Another user of a shared folder once filled the names a server would try next.
    const std::string base = MakeRecordFileName().utf8_string();
    MakeStale(base);
    // Together with the bare name this occupies all 100 names with no suffix or with a suffix from
    // 1 to 99.
    for (int n = 1; n <= 99; ++n)
        MakeStale(base + "-" + std::to_string(n));
    const wxString first = CreateRecordFile(where, true);
    // The first file is neither locked nor filled at this point, and the second call must still
    // come up with a different name.
    const wxString second = CreateRecordFile(where, true);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_NE(first, second);
    for (const wxString& path : {first, second}) {
        const std::string name = fs::path(path.utf8_string()).filename().string();
        // The 17 extra characters are a dash and 16 hex digits. The pattern accepts no other
        // suffix of that length, so the IsRecordFileName check below also proves the digits.
        EXPECT_EQ(name.size(), base.size() + 17) << name;
        // With a start position of 0, rfind can only match at the very beginning, which makes this
        // a prefix test.
        EXPECT_EQ(name.rfind(base + "-", 0), 0u) << name;
        EXPECT_TRUE(IsRecordFileName(wxString::FromUTF8(name))) << name;
        EXPECT_EQ(fs::path(path.utf8_string()).parent_path(), folder) << "a private folder is used as it is";
    }
}

TEST_F(RecordFilesTest, RecordFilesGoIntoAFolderOnlyTheUserCanWrite)
{
    const fs::path shared = folder / "shared"; // a scratch disk of mode 1777
    const fs::path blocked = folder / "blocked"; // the same, with our name inside taken
    const fs::path privateTmp = folder / "private";
    const fs::path cache = folder / "cache";
    const fs::path runtime = folder / "runtime";
    for (const fs::path& p : {shared, blocked, privateTmp, runtime})
        fs::create_directories(p);
    // The modes are set after creation, since the umask would otherwise take bits away from them.
    chmod(shared.c_str(), 01777);
    chmod(blocked.c_str(), 01777);
    chmod(privateTmp.c_str(), 0700);
    chmod(runtime.c_str(), 0700);
    // Name of the private folder expected inside a shared one, built from the effective user id.
    const std::string own = "qvx-" + std::to_string(geteuid());
    // An ordinary file under that name keeps the private folder from being made inside "blocked"
    // and forces the next choice.
    std::ofstream(blocked / own) << "not a folder";
    // Serves as a cache or home folder under which no folder can be created, as it is a file
    // itself.
    std::ofstream(folder / "not-a-folder") << "x";
    struct Case {
        fs::path given; // empty: the temporary folder (/tmp, as TMP and TEMP are unset)
        bool chosen; // -T, TMP or TEMP named it
        const char* cacheHome; // nullptr: unset
        const char* runtimeDir;
        fs::path expected;
        std::string why; // what the user is told; empty: nothing
    };
    // The cases keep plain pointers into these strings, so the strings must live as long as the
    // table.
    const std::string cacheText = cache.string();
    const std::string runtimeText = runtime.string();
    const std::string fileText = (folder / "not-a-folder").string();
    const std::string open = "other users can write into the folder " + blocked.string() + " (mode 1777)";
    struct stat tmpInfo {};
    // The mode of the real /tmp is read here because the expected message quotes it. With %04o a
    // mode of 1777 is printed as "1777".
    ASSERT_EQ(stat("/tmp", &tmpInfo), 0);
    char tmpMode[16];
    std::snprintf(tmpMode, sizeof tmpMode, "%04o", static_cast<unsigned>(tmpInfo.st_mode & 07777));
    const fs::path tmpOwn = fs::path("/tmp") / own;
    // The rows walk down the choices for a folder the user named: the folder itself if private, a
    // private one inside it, "qvx" in the cache folder, the runtime folder, and at last the shared
    // folder itself with a message. In the sixth row the runtime folder has mode 1777 and is
    // passed over too. A default folder goes straight to the cache without a message.
    const Case cases[] = {
        {privateTmp, true, cacheText.c_str(), runtimeText.c_str(), privateTmp, ""},
        {shared, true, cacheText.c_str(), runtimeText.c_str(), shared / own,
         "other users can write into the folder " + shared.string() + " (mode 1777): the record file goes into " +
             (shared / own).string() + ", a private folder made inside it"},
        {blocked, true, cacheText.c_str(), runtimeText.c_str(), cache / "qvx",
         open + ": the record file goes into " + (cache / "qvx").string() + " instead"},
        {blocked, true, fileText.c_str(), runtimeText.c_str(), runtime,
         open + ": the record file goes into " + runtime.string() + " instead"},
        {blocked, true, fileText.c_str(), nullptr, blocked,
         open + ", and no private folder could be made: the record file goes into it"},
        {blocked, true, fileText.c_str(), shared.c_str(), blocked,
         open + ", and no private folder could be made: the record file goes into it"},
        {{}, false, cacheText.c_str(), runtimeText.c_str(), cache / "qvx", ""},
        {"/tmp", false, cacheText.c_str(), runtimeText.c_str(), cache / "qvx", ""},
        // "-T /tmp": chosen like any other shared folder, though it is the default.
        {"/tmp", true, cacheText.c_str(), runtimeText.c_str(), tmpOwn,
         std::string("other users can write into the folder /tmp (mode ") + tmpMode +
             "): the record file goes into " + tmpOwn.string() + ", a private folder made inside it"},
    };
    for (const Case& c : cases) {
        // All five variables are set or unset anew for each row, so no value from the row before
        // or from the caller's environment is left in them.
        qvx::testsupport::EnvironmentGuard env;
        env.Set("HOME", fileText);
        env.Unset("TMP");
        env.Unset("TEMP");
        if (c.cacheHome)
            env.Set("XDG_CACHE_HOME", c.cacheHome);
        else
            env.Unset("XDG_CACHE_HOME");
        if (c.runtimeDir)
            env.Set("XDG_RUNTIME_DIR", c.runtimeDir);
        else
            env.Unset("XDG_RUNTIME_DIR");
        wxString why;
        const wxString given = wxString::FromUTF8(c.given.string());
        const wxString used = ChooseRecordFolder(given, c.chosen, &why);
        EXPECT_EQ(used.utf8_string(), c.expected.string())
            << c.given << " " << c.chosen << " " << (c.cacheHome ? c.cacheHome : "-");
        EXPECT_EQ(why.utf8_string(), c.why) << c.given << " " << c.chosen;
        // Called with the same arguments as ChooseRecordFolder, to show that the file lands in the
        // folder that was announced.
        const wxString path = CreateRecordFile(given, c.chosen);
        EXPECT_EQ(fs::path(path.utf8_string()).parent_path(), c.expected) << c.given << " " << c.chosen;
        // Left by a crashed writer: the next start's clean-up finds it.
        std::ofstream(path.utf8_string()) << "data";
        // The clean-up gets the folder as given, not the one used, and has to arrive at the same
        // choice to find the file. Its count is not compared, since a folder outside the test's
        // own may hold other stale records.
        RemoveStaleRecordFiles(given, c.chosen);
        EXPECT_FALSE(fs::exists(path.utf8_string())) << c.given << " " << c.chosen;
        // Takes the file away if the check above failed; otherwise there is nothing left to
        // unlink.
        unlink(path.utf8_str());
    }
    // Only the folders made by the code under test are looked at here; the modes of the others
    // were set by the test. The wide mask also shows set-id and sticky bits.
    for (const fs::path& made : {cache / "qvx", shared / own}) {
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u) << made << " is made owner-only";
    }
}
