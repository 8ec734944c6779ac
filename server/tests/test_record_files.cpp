// Record files: the save (header block and events, checked writes, the safe
// replacement, the save thread and what a save's end changes), the model check
// and the load (older layouts, damaged and truncated files).
#include "server/tests/ServerTestSupport.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "server/core/RecordFileOpen.h"
#include "server/core/RecordFileSave.h"
#include "server/core/SaveControl.h"
#include "libqvxcommon/ipc/SharedArray.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvx::server;
using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::common::RecordHeader;
using qvx::common::RecordHeaderBlock;
using qvx::testsupport::EventBytes;
using qvx::testsupport::HeaderBlock;
using qvx::testsupport::MakeEvent;
using qvx::testsupport::ReadFile;
using qvx::testsupport::WriteFile;

namespace {

// Event i gets type i % 3, timestamp 1000 * i + 7 and data i & 0x1FF, so neighbours differ and
// several type counters move. The record needs room for n events; a failed store ends only this
// helper and not the test.
void Fill(test::Record& r, int n)
{
    for (int i = 0; i < n; ++i) {
        auto e = MakeEvent(static_cast<std::uint8_t>(i % 3), 1000ull * i + 7, static_cast<std::uint16_t>(i & 0x1FF));
        ASSERT_TRUE(r.store->StoreEvent(e));
    }
}

// Takes the regions and the empty-record flag from r at the moment of the call, so regions have to
// be set before it. The round-trip test relies on the default start time and on "v7", which comes
// back as Firmware().
RecordHeaderBlock Header(test::Record& r, std::int32_t model = 2, std::uint32_t start = 1700000000)
{
    RecordHeader header("7.0.12", model, 19200, 8, 2, 1023, start);
    RecordHeaderBlock block{};
    bool shortened = false;
    EXPECT_TRUE(BuildSaveHeader(header, *r.info, "v7", r.events->Count() == 0, block, shortened));
    EXPECT_FALSE(shortened);
    return block;
}

std::string VersionLine()
{
    return "version:7.0.12";
}

// The GUI thread of a test: posted calls wait in a queue until Drain.
class FakeSaveUi : public SaveUi {
public:
    // Progress is not noted here, so the expected lists do not depend on how many progress calls a
    // save makes.
    std::vector<std::string> calls;
    bool abortOnProgress = false;
    // The save thread waits until its first call (a progress) has run on the
    // test's "GUI thread", so the answer comes before it writes on.
    bool waitForGui = false;
    // Set by a completed or failed save; an aborted one reports neither and leaves it as it was.
    SaveOutcome last;

    // Normally this queues the call and returns. With waitForGui set it blocks until Drain, on
    // another thread, has run the call, so posting from the thread that drains would wait for ever
    // in that mode.
    void PostToGui(std::function<void()> call) override
    {
        std::unique_lock lock(mutex_);
        if (!waitForGui) {
            queue_.push_back(std::move(call));
            cv_.notify_all();
            return;
        }
        waitForGui = false;
        auto done = std::make_shared<bool>(false);
        queue_.push_back([this, call = std::move(call), done] {
            call();
            // The call has run unlocked by now. The flag is set under the mutex, so the waiter
            // cannot check it and fall asleep between the change and the notify.
            std::lock_guard doneLock(mutex_);
            *done = true;
            cv_.notify_all();
        });
        cv_.notify_all();
        cv_.wait(lock, [&done] { return *done; });
    }
    void SaveBegins() override { calls.push_back("begins"); }
    bool SaveProgress(int) override { return !abortOnProgress; }
    void SaveEnds() override { calls.push_back("ends"); }
    void SaveCompleted(const SaveRequest& request, const SaveOutcome& outcome) override
    {
        calls.push_back("completed " + std::to_string(request.followUp));
        last = outcome;
    }
    void SaveFailed(const SaveRequest&, const SaveOutcome& outcome) override
    {
        calls.push_back("failed");
        last = outcome;
    }
    // Runs posted calls until the control has no save left (or 20 s passed).
    void Drain(SaveControl& control)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (control.Running() && std::chrono::steady_clock::now() < until) {
            std::function<void()> call;
            {
                std::unique_lock lock(mutex_);
                // Waits in slices of 50 ms so that Running() and the deadline are looked at even
                // when no call arrives.
                cv_.wait_for(lock, std::chrono::milliseconds(50), [this] { return !queue_.empty(); });
                if (queue_.empty())
                    continue;
                // Taken out under the lock but run after it is released. The wrapped call of
                // waitForGui locks the same mutex at its end, so running it inside this block
                // would deadlock.
                call = std::move(queue_.front());
                queue_.pop_front();
            }
            call();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> queue_;
};

TEST(RecordFiles, ASavedRecordLoadsBackWithItsEventsRegionsAndStartTime)
{
    test::Record r(10000);
    Fill(r, 5000); // more than one block of 4096
    r.info->Region(0).Set(100, 200, 1);
    r.info->Region(0).SetName("first");
    r.info->Region(3).Set(300, 400, 0); // a used slot without a name, behind empty ones
    const std::string path = r.folder.File("saved.qvxlog");
    // 5000 events make one full block of 4096 and one of 904. The progress function may be left
    // empty.
    const SaveOutcome saved = WriteRecordFile(path, Header(r), *r.events, 4096, {});
    ASSERT_TRUE(saved.IsSaved()) << saved.error;
    EXPECT_EQ(saved.eventsWritten, 5000u);
    // A header block of 3072 bytes and 24 bytes for each event: 3072 + 120000 = 123072.
    EXPECT_EQ(std::filesystem::file_size(path), 3072u + 24u * 5000u);

    test::Record back(10000);
    const RecordFileCheck check = CheckRecordFile(path, 2);
    ASSERT_EQ(check.verdict, RecordFileCheck::Verdict::Loadable);
    ASSERT_TRUE(check.hasHeader);
    const LoadOutcome loaded = LoadRecordFile(path, true, *back.store, {});
    ASSERT_TRUE(loaded.IsComplete()) << LoadFailureText(loaded, path);
    ASSERT_EQ(back.events->Count(), 5000u);
    // Steps of 499 sample 0, 499 and so on up to 4990, so the last two, 4491 and 4990, come from
    // the second block.
    for (std::uint32_t i = 0; i < 5000; i += 499) {
        EXPECT_EQ(back.events->At(i)->Timestamp(), r.events->At(i)->Timestamp());
        EXPECT_EQ(back.events->At(i)->Data(), r.events->At(i)->Data());
        EXPECT_EQ(back.events->At(i)->Number(), i);
    }
    EXPECT_EQ(loaded.header.StartTime(), 1700000000u);
    EXPECT_EQ(loaded.header.HighRes(), 1);
    EXPECT_EQ(loaded.header.Firmware(), "v7");
    EXPECT_FALSE(back.store->HasUnsavedEvents());

    // The load returns the header, and this separate step puts its regions into the record
    // information.
    ApplyHeaderRegions(loaded.header, *back.info);
    EXPECT_EQ(back.info->Region(0).Name(), "first");
    EXPECT_FALSE(back.info->Region(1).IsDefined());
    // The slot is kept, so an edit of region 4 reaches the one that was saved there.
    ASSERT_TRUE(back.info->Region(3).IsDefined());
    EXPECT_EQ(back.info->Region(3).Start(), 300);
    // An unnamed region gets a name from its slot, counted from 1: slot 3 becomes Region4.
    EXPECT_EQ(back.info->Region(3).Name(), "Region4");
}

TEST(RecordFiles, ARecordFileIsShownWhereItLiesAsLongAsItsEventsAreThoseALoadWouldStore)
{
    test::Record r(10000);
    Fill(r, 5000);
    const std::string saved = r.folder.File("saved.qvxlog");
    ASSERT_TRUE(WriteRecordFile(saved, Header(r), *r.events, 4096, {}).IsSaved());
    const std::string bytes = ReadFile(saved);
    // The same record with event `at` numbered `number`, as a filter passes events on.
    const auto renumbered = [&bytes](std::uint32_t at, std::uint32_t number) {
        std::string changed = bytes;
        LogEvent e;
        // Event 3000 starts at 3072 + 3000 * 24 = 75072. It is copied out and back because a
        // position in a string's bytes need not be aligned for a LogEvent.
        const std::size_t offset = 3072 + std::size_t{at} * sizeof e;
        std::memcpy(&e, changed.data() + offset, sizeof e);
        e.SetNumber(number);
        std::memcpy(changed.data() + offset, &e, sizeof e);
        return changed;
    };
    struct Case {
        const char* name;
        std::string file;
        bool inPlace;
    };
    // A stored event's number is its position, so a file whose numbers differ cannot be shown as
    // it lies. One wrong number, 77 at position 3000 or 9 at position 0, makes the load store the
    // events in the record's own file and number them again.
    const Case cases[] = {
        {"saved by the server", bytes, true},
        {"another event from 3000 on", renumbered(3000, 77), false},
        {"another event at the start", renumbered(0, 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::Record back(10000);
        const std::string path = back.folder.File("shown.qvxlog");
        WriteFile(path, c.file);
        const LoadOutcome loaded = LoadRecordFile(path, true, *back.store, {});
        ASSERT_TRUE(loaded.IsComplete()) << LoadFailureText(loaded, path);
        EXPECT_EQ(back.events->IsInPlace(), c.inPlace);
        if (c.inPlace) {
            EXPECT_EQ(back.events->ItemFileName().utf8_string(), path);
            // The record's own backing file must hold nothing but zero bytes; a copied event would
            // leave other bytes there.
            const std::string own = ReadFile(back.folder.File("record.qvxlog"));
            EXPECT_EQ(own.find_first_not_of('\0'), std::string::npos) << "nothing was copied";
        }
        // The events and what the record information counts are those of the record saved.
        qvx::ipc::SharedArray<LogEvent> view(*back.events);
        ASSERT_TRUE(view.Open());
        ASSERT_EQ(view.Count(), 5000u);
        // All 24 bytes are compared, the number included, so the renumbered cases show that the
        // load put the position back as the number.
        for (std::uint32_t i = 0; i < 5000; ++i)
            ASSERT_EQ(std::memcmp(view.At(i), r.events->At(i), sizeof(LogEvent)), 0) << i;
        for (int kind = 0; kind < 4; ++kind) {
            EXPECT_EQ(back.info->GetTypeCounter(kind), r.info->GetTypeCounter(kind)) << kind;
            EXPECT_EQ(back.info->GetLatestEventNumber(kind), r.info->GetLatestEventNumber(kind)) << kind;
        }
        EXPECT_EQ(back.info->GetRunTime(), r.info->GetRunTime());
        EXPECT_FALSE(back.store->HasUnsavedEvents());
        EXPECT_TRUE(ReadFile(path) == c.file) << "the file opened is never written";
    }
}

TEST(RecordFiles, ARecordShownInPlaceThatIsCutShortIsCountedWithWhatIsLeft)
{
    // Data on both inputs, line states and now and then a gap; enough events
    // for rows of the data index on both sides of the cut.
    const auto fill = [](test::Record& r, std::uint32_t n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            // Type 6 at every 97th event, starting with the first, gives 2578 of them in the full
            // record and 1238 in the first 120000, so figures that were not recounted after the
            // cut would differ.
            const std::uint8_t type = i % 97 == 0 ? 6 : static_cast<std::uint8_t>(i % 3);
            auto e = MakeEvent(type, 1000ull * i + 7, static_cast<std::uint16_t>(i % 5 + 1));
            ASSERT_TRUE(r.store->StoreEvent(e));
        }
    };
    constexpr std::uint32_t kSaved = 250000;
    constexpr std::uint32_t kLeft = 120000;
    test::Record r(kSaved);
    fill(r, kSaved);
    const std::string path = r.folder.File("shown.qvxlog");
    ASSERT_TRUE(WriteRecordFile(path, Header(r), *r.events, 4096, {}).IsSaved());

    test::Record shown(kSaved);
    ASSERT_TRUE(LoadRecordFile(path, true, *shown.store, {}).IsComplete());
    ASSERT_TRUE(shown.events->IsInPlace());
    ASSERT_EQ(shown.info->GetTypeCounter(LogInfo::KindDataAB), r.info->GetTypeCounter(LogInfo::KindDataAB));
    EXPECT_FALSE(shown.store->InPlaceFileShrank()) << "nothing changed yet";

    // Cuts the file to 3072 + 120000 * 24 = 2883072 bytes, right behind a whole event, while the
    // record still shows it.
    ASSERT_EQ(truncate(path.c_str(), 3072 + off_t{kLeft} * 24), 0);
    // The call itself finds the shorter file, brings the count, the counters and the index down to
    // the events left, and then returns true. With that done, the next call has nothing new to
    // report.
    ASSERT_TRUE(shown.store->InPlaceFileShrank());
    ASSERT_EQ(shown.events->Count(), kLeft);
    EXPECT_FALSE(shown.store->InPlaceFileShrank()) << "told once";

    // What the server shows and publishes is that of a record of the events left.
    test::Record left(kSaved);
    // The generator depends on the index alone, so this record has the same events as the first
    // 120000 of the saved one and serves as the reference for the recount.
    fill(left, kLeft);
    for (int kind = 0; kind < 4; ++kind) {
        EXPECT_EQ(shown.info->GetTypeCounter(kind), left.info->GetTypeCounter(kind)) << kind;
        EXPECT_EQ(shown.info->GetLatestEventNumber(kind), left.info->GetLatestEventNumber(kind)) << kind;
    }
    EXPECT_EQ(shown.info->GetLastEventTime(), left.info->GetLastEventTime());
    EXPECT_EQ(shown.store->GapFigure(), left.store->GapFigure());
    for (std::uint32_t row = 0; row < 3; ++row)
        for (int column = 0; column < LogInfo::DataIndexColumns; ++column)
            EXPECT_EQ(shown.info->DataIndexEntry(row * LogInfo::DataIndexStep, column),
                      left.info->DataIndexEntry(row * LogInfo::DataIndexStep, column))
                << row << "," << column;
}

TEST(RecordFiles, AFailedOrAbortedSaveLeavesTheFileItWouldReplace)
{
    test::Record r(10000);
    Fill(r, 9000);
    const std::string path = r.folder.File("kept.qvxlog");
    WriteFile(path, "the earlier record");

    const SaveOutcome aborted =
        WriteRecordFile(path, Header(r), *r.events, 4096, [](std::uint32_t, std::uint32_t) { return false; });
    EXPECT_EQ(aborted.status, SaveOutcome::Status::Aborted);
    EXPECT_TRUE(ReadFile(path) == "the earlier record");

    // The record is cleared under the save: the read fails, the file stays.
    const SaveOutcome failed = WriteRecordFile(path, Header(r), *r.events, 4096, [&r](std::uint32_t, std::uint32_t) {
        // Header(r) was built before the write began, so it still describes the full record; the
        // events vanish in the first progress call, with the save under way.
        r.events->Clear();
        return true;
    });
    EXPECT_EQ(failed.status, SaveOutcome::Status::Failed);
    EXPECT_FALSE(failed.error.empty());
    EXPECT_TRUE(ReadFile(path) == "the earlier record");

    const SaveOutcome noFolder = WriteRecordFile(r.folder.File("missing/x.qvxlog"), Header(r), *r.events, 4096, {});
    EXPECT_EQ(noFolder.status, SaveOutcome::Status::Failed);
    EXPECT_FALSE(noFolder.error.empty());
    // The two entries are kept.qvxlog and the record's own record.qvxlog.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(r.folder.Path()), {}), 2) << "no temporary file left";
}

TEST(RecordFiles, ASaveChangesTheSavedStateOnlyWhenItCompleted)
{
    test::Record r;
    Fill(r, 100);
    FakeSaveUi ui;
    SaveControl control(*r.store, ui);
    control.SetRegionsChanged(true);
    std::string error;

    // Failed: nothing marked, no follow-up, the user told.
    SaveRequest bad{r.folder.File("missing/x.qvxlog"), kFollowUpClose, {}, false};
    // Start does not refuse an ordinary path it cannot write to, so the missing folder shows up
    // later, as a failed save and not as a start result.
    ASSERT_EQ(control.Start(bad, Header(r), error), SaveControl::StartResult::Started);
    ui.Drain(control);
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"begins", "ends", "failed"}));
    EXPECT_EQ(r.store->SavedCount(), 0u);
    EXPECT_TRUE(control.RegionsChanged());

    // Completed: the count written, the regions saved, then the follow-up.
    ui.calls.clear();
    SaveRequest good{r.folder.File("good.qvxlog"), kFollowUpClose, {}, false};
    ASSERT_EQ(control.Start(good, Header(r), error), SaveControl::StartResult::Started);
    // The first save cannot end before Drain runs its posted calls, so this second Start finds it
    // running whatever the timing of the save thread.
    EXPECT_EQ(control.Start(good, Header(r), error), SaveControl::StartResult::Busy) << "one save at a time";
    ui.Drain(control);
    // 8 is the value of kFollowUpClose, carried along in the request. SaveEnds comes before the
    // result, as it does for the failed save above.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"begins", "ends", "completed 8"}));
    EXPECT_EQ(r.store->SavedCount(), 100u);
    EXPECT_FALSE(control.RegionsChanged());
    EXPECT_FALSE(r.store->HasUnsavedEvents());
}

TEST(RecordFiles, AnAbortedSaveRunsNoFollowUpAndItsThreadIsJoined)
{
    test::Record r(200000);
    Fill(r, 200000);
    FakeSaveUi ui;
    ui.abortOnProgress = true;
    // Without this the save thread could write the whole file before the queued progress call
    // gives its false, and the abort would come too late.
    ui.waitForGui = true;
    const std::string path = r.folder.File("abort.qvxlog");
    WriteFile(path, "old");
    {
        // The control lives in an inner scope, so its destructor has run before the file and the
        // saved count are checked. It is also gone before ui, to which its thread posts calls.
        SaveControl control(*r.store, ui);
        std::string error;
        ASSERT_EQ(control.Start({path, kFollowUpNewRecord, {}, false}, Header(r), error),
                  SaveControl::StartResult::Started);
        ui.Drain(control);
        EXPECT_FALSE(control.Running());
    }
    // An abort calls neither SaveCompleted nor SaveFailed, so kFollowUpNewRecord is dropped.
    EXPECT_EQ(ui.calls, (std::vector<std::string>{"begins", "ends"}));
    EXPECT_TRUE(ReadFile(path) == "old");
    EXPECT_EQ(r.store->SavedCount(), 0u);
}

TEST(RecordFiles, AutosavesTakeAFreeNameAndNeverReplaceAFile)
{
    test::Record r;
    Fill(r, 10);
    FakeSaveUi ui;
    SaveControl control(*r.store, ui);
    const std::string name = r.folder.File("Auto-20260101120000.qvxlog");
    WriteFile(name, "an autosave of the same second");
    std::string error;
    // The true at the end marks an autosave: a taken name gets a counter before the extension,
    // here -1, where an ordinary save would replace the file.
    ASSERT_EQ(control.Start({name, kFollowUpNone, {}, true}, Header(r), error), SaveControl::StartResult::Started);
    ui.Drain(control);
    EXPECT_TRUE(ReadFile(name) == "an autosave of the same second");
    EXPECT_EQ(ui.last.path, r.folder.File("Auto-20260101120000-1.qvxlog"));
    EXPECT_EQ(std::filesystem::file_size(ui.last.path), 3072u + 240u);

    // No free name in a folder that is not there: nothing starts.
    EXPECT_EQ(control.Start({r.folder.File("missing/A.qvxlog"), kFollowUpNone, {}, true}, Header(r), error),
              SaveControl::StartResult::NoFreeName);
    // An autosave looks for its name inside Start, so a missing folder is reported here through
    // error and not later through SaveFailed.
    EXPECT_FALSE(error.empty());

    // A failed autosave leaves no empty file behind: the save thread cannot
    // open the record once its file name is gone.
    std::filesystem::remove(r.folder.File("record.qvxlog"));
    const std::string other = r.folder.File("Other.qvxlog");
    ASSERT_EQ(control.Start({other, kFollowUpNone, {}, true}, Header(r), error), SaveControl::StartResult::Started);
    ui.Drain(control);
    EXPECT_EQ(ui.calls.back(), "failed");
    EXPECT_FALSE(std::filesystem::exists(other));
}

TEST(RecordFiles, TheModelCheckTellsLoadableOtherModelAndDamagedFiles)
{
    qvx::testsupport::TempFolder folder("check");
    auto header = [](const std::string& model) {
        return HeaderBlock(VersionLine() + "\nanalyzer:" + model + "\nhighres:1\n");
    };
    const std::string oldEvents = EventBytes({MakeEvent(0, 5, 0x41), MakeEvent(1, 9, 0x42)});
    struct Case {
        const char* name;
        std::string bytes;
        std::int32_t thisModel;
        RecordFileCheck::Verdict verdict;
        // The model reported: the one in the header even where it is refused, such as 4; -1 when
        // the header cannot be read; this server's own when there is no header.
        std::int32_t model;
        bool hasHeader;
    };
    using V = RecordFileCheck::Verdict;
    // A PLUS model also loads files of its plain one: 0 on 2 and 1 on 3. The reverse, 2 on 0, is
    // OtherModel, as is 1 on 0. A header cut to 100 bytes still counts as a header, so the file is
    // Damaged and not taken for old events.
    const Case cases[] = {
        {"same model", header("2"), 2, V::Loadable, 2, true},
        {"RS232 on RS232-PLUS", header("0"), 2, V::Loadable, 0, true},
        {"RS485 on RS485-PLUS", header("1"), 3, V::Loadable, 1, true},
        {"RS485 on RS232", header("1"), 0, V::OtherModel, 1, true},
        {"RS232-PLUS on RS232", header("2"), 0, V::OtherModel, 2, true},
        {"model 4", header("4"), 2, V::Damaged, 4, true},
        {"model -1", header("-1"), 2, V::Damaged, -1, true},
        {"unknown version", HeaderBlock("version:Other 3\nanalyzer:2\n"), 2, V::Damaged, -1, true},
        {"header cut short", header("2").substr(0, 100), 2, V::Damaged, -1, true},
        {"headerless old events", oldEvents, 1, V::Loadable, 1, false},
        {"empty file", "", 3, V::Loadable, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("f.qvxlog");
        WriteFile(path, c.bytes);
        const RecordFileCheck check = CheckRecordFile(path, c.thisModel);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(check.model, c.model);
        EXPECT_EQ(check.hasHeader, c.hasHeader);
    }
    EXPECT_EQ(CheckRecordFile(folder.File("none.qvxlog"), 2).verdict, V::CannotOpen);
    // What is not a regular file is refused without waiting for a writer.
    const std::string fifo = folder.File("fifo.qvxlog");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally blocks until a writer comes, so the test would hang here
    // if the check opened it that way. A folder gets the same answer.
    for (const std::string& path : {fifo, folder.Path()}) {
        const RecordFileCheck check = CheckRecordFile(path, 2);
        EXPECT_EQ(check.verdict, V::CannotOpen) << path;
        EXPECT_EQ(check.error, "it is not a regular file") << path;
    }
    // Each argument is an element of its own, so blanks and quotes in the path stay as they are,
    // without escaping.
    EXPECT_EQ(RestartArguments("QVX-RS485", "/a b/\"c\".qvxlog"),
              (std::vector<std::string>{"-o", "QVX-RS485", "/a b/\"c\".qvxlog"}));
    EXPECT_EQ(RestartArguments("QVX-RS232", "/r.qvxlog", 2),
              (std::vector<std::string>{"-l", "2", "-o", "QVX-RS232", "/r.qvxlog"}));
    // A last argument of 0 gives the same list as leaving it out: no -l pair.
    EXPECT_EQ(RestartArguments("QVX-RS232", "/r.qvxlog", 0), (std::vector<std::string>{"-o", "QVX-RS232", "/r.qvxlog"}));
}

// An event of the older layout: microseconds, with the number field packed.
LogEvent OldEvent(std::uint8_t type, std::uint64_t us, std::uint8_t data)
{
    // Nothing in the event marks its layout; a missing header or highres 0 tells the load to read
    // 5 as microseconds and store 5000 nanoseconds.
    return MakeEvent(type, us, data);
}

TEST(RecordFiles, OlderLayoutsAreConvertedAndAPartialLastEventIgnored)
{
    qvx::testsupport::TempFolder folder("old");
    const std::string events = EventBytes({OldEvent(0, 5, 0x41), OldEvent(1, 9, 0x42)});
    struct Case {
        const char* name;
        std::string bytes;
        bool hasHeader;
    };
    // The word tail adds 4 bytes, less than the 24 of an event. They are ignored and set
    // partialEventIgnored, while the load still counts as complete.
    const Case cases[] = {
        {"headerless", events + "tail", false},
        {"highres 0", HeaderBlock(VersionLine() + "\nanalyzer:2\nhighres:0\n") + events + "tail", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("old.qvxlog");
        WriteFile(path, c.bytes);
        ASSERT_EQ(CheckRecordFile(path, 2).hasHeader, c.hasHeader);
        test::Record r;
        const LoadOutcome loaded = LoadRecordFile(path, c.hasHeader, *r.store, {});
        ASSERT_TRUE(loaded.IsComplete());
        EXPECT_TRUE(loaded.partialEventIgnored);
        ASSERT_EQ(r.events->Count(), 2u);
        EXPECT_EQ(r.events->At(0)->Timestamp(), 5000u);
        EXPECT_EQ(r.events->At(1)->Timestamp(), 9000u);
        EXPECT_EQ(r.events->At(1)->Data(), 0x42);
    }
}

TEST(RecordFiles, ALoadThatStopsEarlyKeepsWhatCameAndLeavesTheRecordUnsaved)
{
    qvx::testsupport::TempFolder folder("early");
    std::vector<LogEvent> events;
    for (int i = 0; i < 12000; ++i)
        events.push_back(MakeEvent(0, static_cast<std::uint64_t>(i), 0x30));
    // Type 255 is not accepted, so the load stops at the third event: two stay and the good fourth
    // one is not reached.
    std::vector<LogEvent> damaged = {MakeEvent(0, 1), MakeEvent(0, 2), MakeEvent(255, 3), MakeEvent(0, 4)};
    const std::string head = HeaderBlock(VersionLine() + "\nanalyzer:2\nhighres:1\n");
    struct Case {
        const char* name;
        std::string bytes;
        std::uint32_t capacity;
        bool abort;
        LoadOutcome::Status status;
        std::uint32_t loaded;
    };
    using S = LoadOutcome::Status;
    // In the second row 12000 events meet a capacity of 7000. In the third the progress function
    // says no at its first call, by when 5120 events are stored.
    const Case cases[] = {
        {"damaged event", head + EventBytes(damaged), 100, false, S::Damaged, 2},
        {"record full", head + EventBytes(events), 7000, false, S::RecordFull, 7000},
        {"user abort", head + EventBytes(events), 20000, true, S::Aborted, 5120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("f.qvxlog");
        WriteFile(path, c.bytes);
        test::Record r(c.capacity);
        const LoadOutcome loaded =
            LoadRecordFile(path, true, *r.store, [&c](std::uint64_t, std::uint64_t) { return !c.abort; });
        EXPECT_EQ(loaded.status, c.status);
        EXPECT_EQ(r.events->Count(), c.loaded);
        EXPECT_TRUE(r.store->HasUnsavedEvents()) << "a truncated record is not saved";
        // ... yet its events are in the file: a stop signal has nothing of ours to keep.
        EXPECT_FALSE(r.store->HasUnsavedRecording());
        EXPECT_FALSE(LoadFailureText(loaded, path).empty());
        // A new record is this server's own again.
        r.store->ClearRecord();
        LogEvent recorded = MakeEvent(0, 1);
        ASSERT_TRUE(r.store->StoreEvent(recorded));
        EXPECT_TRUE(r.store->HasUnsavedRecording());
    }
}

} // namespace
