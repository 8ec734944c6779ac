/*
 * Starts a SharedRecord in a temporary folder and checks what it leaves in the file system and in
 * shared memory while it lives, after it ends and after a failed start. MakeSetup supplies a valid
 * setup that single tests change, and NameExists and FilesIn look from outside at what exists.
 * Most tests put the record in an inner scope, because its destructor does the removal that the
 * checks after the scope are about. KeepRecordFileAs has to be called before that destructor runs,
 * or the events go with the record file.
 */
#include "server/core/SharedRecord.h"

#include "libqvxcommon/files/RecordFiles.h"
#include "server/core/RecordFileOpen.h"

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/ChunkPreparer.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <unistd.h>

using namespace qvx::server;
namespace fs = std::filesystem;

namespace {

// Opens without O_CREAT, so that asking for a name cannot create it. POSIX shared memory names
// begin with a slash, which the names passed in lack. Any failure to open counts as a missing
// name.
bool NameExists(const wxString& name)
{
    const int fd = shm_open(("/" + name.utf8_string()).c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Counts entries of every kind, subfolders included, but does not look inside them. The iterator
// throws when the folder does not exist, so callers must know that it does.
int FilesIn(const std::string& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++n;
    return n;
}

// The block names are derived from the process id, so the tests can look for
// InfoBlockName(getpid()), and two records from this setup must not live at once in one process.
// The temporary folder belongs to the calling test, which makes exact file counts possible.
SharedRecordSetup MakeSetup(const qvx::testsupport::TempFolder& folder)
{
    SharedRecordSetup s;
    s.pid = getpid();
    s.programFolder = "/opt/qvx/bin";
    s.workFolder = "/home/user";
    s.dataFolder = "/home/user/.config/VORNIKA/Lintavo/7.0.12";
    s.serialNumber = "QVX00042";
    s.tempFolder = folder.Path();
    return s;
}

TEST(SharedRecord, PublishesTheRecordAndRemovesEverythingAtTheEnd)
{
    qvx::testsupport::TempFolder folder;
    std::string file;
    {
        SharedRecord record(MakeSetup(folder));
        // Copied out of the record because the checks after the scope need the path when the
        // record is gone.
        file = record.RecordFile();
        EXPECT_EQ(fs::path(file).parent_path(), fs::path(folder.Path()));
        EXPECT_TRUE(fs::exists(file));
        EXPECT_TRUE(NameExists(qvx::ipc::InfoBlockName(getpid())));
        EXPECT_TRUE(NameExists(qvx::ipc::CountObjectName(wxString::FromUTF8(file))));
        const qvx::common::LogInfo& info = record.Info();
        EXPECT_EQ(info.ProgramFolder(), "/opt/qvx/bin");
        EXPECT_EQ(info.GetStartFolder(), "/home/user");
        EXPECT_EQ(info.GetSerialNumber(), "QVX00042");
        EXPECT_EQ(info.GetArrayFileName().utf8_string(), file);
        EXPECT_GT(info.GetRecordStartTime(), 0u);
        EXPECT_GT(record.Events().Capacity(), 0u);
        EXPECT_EQ(record.Events().Count(), 0u);

        // A viewer attaches by the published names.
        qvx::ipc::SharedType<qvx::common::LogInfo> viewer(qvx::ipc::InfoBlockName(getpid()), qvx::ipc::kSharedReader);
        // The viewer is declared after the record and so detaches first, before the record removes
        // the names.
        ASSERT_TRUE(viewer.Open());
        EXPECT_EQ(viewer->GetArrayFileName().utf8_string(), file);
    }
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(NameExists(qvx::ipc::InfoBlockName(getpid())));
    EXPECT_FALSE(NameExists(qvx::ipc::CountObjectName(wxString::FromUTF8(file))));
}

TEST(SharedRecord, TheFirstChunksAreReadyBeforeTheFirstEvent)
{
    using qvx::ipc::ChunkPreparer;
    // The size of the start that must be ready: the chunks prepared ahead plus the one being
    // written.
    const std::uint64_t startBytes = (ChunkPreparer::kAheadChunks + 1) * ChunkPreparer::kChunkBytes;
    // A recording that starts at once finds every chunk of its start ready,
    // in a record larger than them and in one that ends among them.
    for (const std::int64_t maxUsedMemory : {std::int64_t{0}, static_cast<std::int64_t>(startBytes / 2 + 4096)}) {
        qvx::testsupport::TempFolder folder;
        SharedRecordSetup setup = MakeSetup(folder);
        setup.maxUsedMemory = maxUsedMemory;
        setup.recordAtOnce = true;
        SharedRecord record(setup);
        auto& events = record.Events();
        // Appends as many whole events as the start holds, or fewer where the record itself is
        // smaller. With the second limit the record ends a little past half of the start, so its
        // capacity decides.
        const std::uint32_t items = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(events.Capacity(), startBytes / sizeof(qvx::common::LogEvent)));
        for (std::uint32_t i = 0; i < items; ++i)
            events.Append(qvx::common::LogEvent{});
        EXPECT_EQ(events.Count(), items) << maxUsedMemory;
        EXPECT_EQ(events.OwnReservations(), 0u) << "the append path reserved disk space itself: " << maxUsedMemory;
    }
}

TEST(SharedRecord, ARecordThatCouldNotBeSavedIsKeptAsARecordFileNoCleanUpRemoves)
{
    // Kept while the array is still open, and after it was released (as the
    // main window's teardown does).
    for (const bool releasedFirst : {false, true}) {
        SCOPED_TRACE(releasedFirst);
        qvx::testsupport::TempFolder folder;
        std::string kept;
        {
            SharedRecord record(MakeSetup(folder));
            for (std::uint32_t i = 0; i < 1000; ++i) {
                qvx::common::LogEvent e;
                e.SetTimestamp(1000 + i);
                e.SetData(static_cast<std::uint16_t>(i & 0xFF));
                record.Events().Append(e);
            }
            // The name the main window falls back to when no autosave name is free.
            kept = record.RecordFile() + ".qvxlog";
            // Read while the array is still open. KeepRecordFileAs is given the count, so it also
            // works after ReleaseSharedObjects.
            const std::uint32_t count = record.Events().Count();
            if (releasedFirst)
                record.ReleaseSharedObjects();
            EXPECT_TRUE(record.KeepRecordFileAs(kept, count));
        }
        ASSERT_TRUE(fs::exists(kept)) << "a recording that could not be saved is kept";
        // The file is cut to the count handed over: 1000 events of 24 bytes are 24000 bytes, with
        // no unused reserved space behind them.
        EXPECT_EQ(fs::file_size(kept), 1000 * sizeof(qvx::common::LogEvent)) << "just the events recorded";
        EXPECT_EQ(CheckRecordFile(kept, 2).verdict, RecordFileCheck::Verdict::Loadable);
        qvx::common::RemoveStaleRecordFiles(wxString::FromUTF8(folder.Path()), true);
        EXPECT_TRUE(fs::exists(kept)) << "the next start's clean-up leaves it";
        // Only the kept file is left, so the record file is gone under its former name.
        EXPECT_EQ(FilesIn(folder.Path()), 1);
    }
}

TEST(SharedRecord, ARecordShownInPlaceIsKeptWithItsEvents)
{
    qvx::testsupport::TempFolder folder;
    // Stands for what precedes the events in a saved file. The events begin at byte 3072, the
    // offset given to OpenInPlace below.
    std::string bytes(3072, 'h');
    for (std::uint32_t i = 0; i < 500; ++i) {
        qvx::common::LogEvent e;
        e.SetTimestamp(7000 + i);
        e.SetNumber(i);
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    const std::string shown = folder.Write("shown.qvxlog", bytes);
    // Both passes open the same shown.qvxlog, so keeping the record in the first must leave that
    // file in place for the second.
    for (const bool releasedFirst : {false, true}) {
        SCOPED_TRACE(releasedFirst);
        std::string kept;
        {
            SharedRecord record(MakeSetup(folder));
            ASSERT_TRUE(record.Events().OpenInPlace(wxString::FromUTF8(shown), 3072));
            record.Events().SetCount(300); // a load that stopped early
            kept = record.RecordFile() + ".qvxlog";
            if (releasedFirst)
                record.ReleaseSharedObjects();
            EXPECT_TRUE(record.KeepRecordFileAs(kept, 300));
        }
        // The kept file holds bare events without the 3072 bytes in front: 300 * 24 = 7200 bytes,
        // although the shown file has 500 events.
        EXPECT_TRUE(qvx::testsupport::ReadFile(kept) == bytes.substr(3072, 300 * 24)) << "the events shown";
        fs::remove(kept);
    }
}

TEST(SharedRecord, AFailedStartLeavesNothingBehind)
{
    // Each case spoils one setting of a valid setup and names a part of the message that must tell
    // the user which one it was.
    struct Case {
        const char* what;
        std::function<void(SharedRecordSetup&, const std::string& folder)> change;
        const char* inMessage;
    };
    const std::string longName(300, 'p');
    const Case cases[] = {
        {"program folder too long", [&](auto& s, auto&) { s.programFolder = "/" + longName; }, "program folder"},
        {"working folder too long", [&](auto& s, auto&) { s.workFolder = "/" + longName; }, "working folder"},
        {"serial number too long", [&](auto& s, auto&) { s.serialNumber = longName; }, "serial number"},
        {"record file path too long",
         [&](auto& s, const std::string& folder) {
             // A folder name of 240 characters is still within the usual limit of 255, so the
             // folder can be created. Only the whole path of a record file inside it is too long.
             s.tempFolder = folder + "/" + std::string(240, 't');
             fs::create_directory(s.tempFolder);
         },
         "record file path"},
        {"no room for one event", [](auto& s, auto&) { s.maxUsedMemory = 23; }, "no room"},
        {"temporary folder missing", [](auto& s, const std::string& folder) { s.tempFolder = folder + "/gone"; },
         "Cannot create memory mapped file"},
    };
    for (const Case& c : cases) {
        qvx::testsupport::TempFolder folder;
        SharedRecordSetup setup = MakeSetup(folder);
        c.change(setup, folder.Path());
        // No destructor runs for an object whose constructor throws, so the constructor itself has
        // to take back whatever it had created by then. An exception of another type is not caught
        // here and fails the test.
        try {
            SharedRecord record(setup);
            ADD_FAILURE() << c.what << ": started";
        } catch (const StartupError& e) {
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_FALSE(NameExists(qvx::ipc::InfoBlockName(getpid()))) << c.what;
        // The case with the long path made its own subfolder, which is itself an entry of the
        // outer folder, so the count of 0 has to be taken inside it. The missing folder cannot be
        // listed, so the outer one is counted for that case.
        if (fs::exists(setup.tempFolder) && setup.tempFolder != folder.Path())
            EXPECT_EQ(FilesIn(setup.tempFolder), 0) << c.what;
        else
            EXPECT_EQ(FilesIn(folder.Path()), 0) << c.what;
    }
}

} // namespace
