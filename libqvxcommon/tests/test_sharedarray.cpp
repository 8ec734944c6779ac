/*
 * Exercises SharedArray<LogEvent>, a file of 24-byte events with a count in a separate shared
 * memory object. A test usually has a writer call Create, Open and then Append, and copies that
 * instance into readers, which call Open themselves before using At, Last, CopyOut or ReadOut.
 * Events are made from their index, so an item read back from any place can be checked without a
 * stored reference. Small windows force the mapping to move, while forked children cover other
 * users, killed writers, full disks and separate reader and writer processes. The fixture gives
 * the file and the count name to these children, and removes both afterwards.
 */
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using qvx::common::LogEvent;
using qvx::common::LogInfo;
using namespace qvx::ipc;
namespace fs = std::filesystem;

namespace {

using EventArray = SharedArray<LogEvent>;

// Derives the fields from n, so that an item at the wrong offset shows up in a comparison. For n =
// 4097 the timestamp is 4097007, type 1, data 1 (4097 & 0x1FF), logic state 0 (512 cut to eight
// bits) and the view indexes 2048 and 1365. The narrow fields repeat as n grows; timestamp and
// number tell such events apart.
LogEvent MakeEvent(std::uint32_t n)
{
    LogEvent e;
    e.SetTimestamp(std::uint64_t{n} * 1000 + 7);
    e.SetType(static_cast<std::uint8_t>(n % 2));
    e.SetData(static_cast<std::uint16_t>(n & 0x1FF));
    e.SetLogicState(static_cast<std::uint8_t>(n >> 3));
    e.SetValidState(0xFF);
    e.SetViewIndex(0, n / 2);
    e.SetViewIndex(1, n / 3);
    e.SetNumber(n);
    return e;
}

// Compares the raw 24 bytes rather than single fields, so a torn or shifted item fails even where
// only one byte differs.
bool SameBytes(const LogEvent& a, const LogEvent& b)
{
    return std::memcmp(&a, &b, sizeof(LogEvent)) == 0;
}

// A record file per test, unique per process so parallel runs never meet.
class SharedArrayTest : public ::testing::Test {
protected:
    // The names are settled before a test forks, so a child that inherits the fixture uses the
    // parent's path although its own getpid() differs.
    void SetUp() override
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("qvx-array-" + std::to_string(getpid()) + "-" + test->name());
        fs::create_directories(folder);
        path = wxString::FromUTF8((folder / "record").string());
    }
    // A child that ends with _exit leaves its count object behind.
    void TearDown() override
    {
        // Unlinking a name that is already gone merely fails, and the result is ignored, so this
        // also suits tests whose writer removed its count itself.
        shm_unlink(("/" + CountObjectName(path).utf8_string()).c_str());
        fs::remove_all(folder);
    }

    fs::path folder;
    wxString path;
};

} // namespace

TEST_F(SharedArrayTest, CreateMakesAnOwnerOnlyFileOfTheFullSize)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(1000));
    ASSERT_TRUE(writer.Open());
    struct stat info {};
    ASSERT_EQ(stat(path.utf8_str(), &info), 0);
    // The file has its full size before the first Append: 24000 bytes with a count of 0. Capacity
    // therefore comes from the file, and Count from what was recorded.
    EXPECT_EQ(info.st_size, 1000 * 24);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(writer.Capacity(), 1000u);
    EXPECT_EQ(writer.Count(), 0u);
    EXPECT_EQ(writer.GetFileName(), path);
}

// The limit is the byte size in 32 bits: 178956970 items take 4,294,967,280 bytes and fit, one
// more would take 4,294,967,304.
TEST_F(SharedArrayTest, CreateRefusesReadersZeroAndMoreThanFourGigabytes)
{
    EventArray reader(path, kSharedReader);
    EXPECT_FALSE(reader.Create(10));
    EventArray writer(path, kSharedWriter);
    EXPECT_FALSE(writer.Create(0));
    EXPECT_FALSE(writer.Create(178956971)) << "24 bytes more than 4,294,967,295";
    // Has to stand before the successful Create below, since it shows that the refused calls left
    // no file behind.
    EXPECT_FALSE(fs::exists(path.utf8_string()));
    EXPECT_TRUE(writer.Create(178956970));
    EXPECT_EQ(fs::file_size(path.utf8_string()), 178956970ull * 24);
}

TEST_F(SharedArrayTest, SmallFileIsOneWindowAndAtStopsAtTheCount)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(100));
    ASSERT_TRUE(writer.Open());
    for (std::uint32_t n = 0; n < 100; ++n)
        writer.Append(MakeEvent(n));
    // A copy of the writer serves as a reader of the same record, but it has to be opened on its
    // own before items can be read.
    EventArray reader(writer);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Capacity(), 100u);
    EXPECT_TRUE(SameBytes(*reader.At(99), MakeEvent(99)));
    // Caught by hand because the text is checked too, which EXPECT_THROW cannot do.
    try {
        reader.At(100);
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "SharedArray: Index out of range");
    }
    EXPECT_THROW(writer.Append(MakeEvent(100)), std::out_of_range);
    EXPECT_EQ(writer.Count(), 100u) << "a full array keeps its count";
}

TEST_F(SharedArrayTest, AppendsAcrossWindowsLandAtTheirFileOffsets)
{
    EventArray writer(path, kSharedWriter);
    // The window size is set before Open. With 4096 items to a window, the 20000-item file cannot
    // be mapped in one piece, so appending has to move the window.
    writer.SetWindowItems(4096);
    ASSERT_TRUE(writer.Create(20000));
    ASSERT_TRUE(writer.Open());
    for (std::uint32_t n = 0; n < 4096; ++n)
        writer.Append(MakeEvent(n));
    EXPECT_EQ(writer.WindowFirst(), 0u);
    writer.Append(MakeEvent(4096));
    // Filling item 4095 leaves the window where it was; the append of item 4096 is what moves it.
    EXPECT_EQ(writer.WindowFirst(), 4096u) << "the window moves once, after item 4095";
    // Walk about with At in between: appending still writes item number Appended().
    writer.At(10);
    writer.Append(MakeEvent(4097));
    EXPECT_EQ(writer.Count(), 4098u);

    // Reads through stdio instead of a SharedArray, so a wrong offset shared by the writing and
    // reading code cannot hide. Item 4097, for instance, must start at byte 98328. Items 4095 and
    // 4096 are the two sides of the window's edge.
    FILE* file = std::fopen(path.utf8_str(), "rb");
    ASSERT_NE(file, nullptr);
    for (std::uint32_t n : {0u, 4095u, 4096u, 4097u}) {
        LogEvent stored;
        ASSERT_EQ(std::fseek(file, static_cast<long>(n) * 24, SEEK_SET), 0);
        ASSERT_EQ(std::fread(&stored, 24, 1, file), 1u);
        EXPECT_TRUE(SameBytes(stored, MakeEvent(n))) << n;
    }
    std::fclose(file);
}

TEST_F(SharedArrayTest, RunsOfItemsLandAsAppendsOneByOneWould)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "count held" : "count following");
        EventArray writer(path, kSharedWriter);
        writer.SetWindowItems(4096);
        ASSERT_TRUE(writer.Create(20000));
        ASSERT_TRUE(writer.Open());
        // The second pass uses the same path again, so the record is started from zero explicitly
        // before the reader looks at its count.
        writer.Clear();
        EventArray reader(writer);
        ASSERT_TRUE(reader.Open());
        // With the count held, appended items go into the file and Appended() advances, but
        // readers keep seeing the old count until PublishCount.
        if (held)
            writer.HoldCount();
        std::vector<LogEvent> items(20000);
        for (std::uint32_t n = 0; n < items.size(); ++n)
            items[n] = MakeEvent(n);
        // Runs of odd lengths (items start 8 or 16 bytes into a line) up to each window's end.
        const std::uint32_t lengths[] = {1, 7, 255, 4096, 3};
        std::uint32_t next = 0;
        for (int k = 0; next < 20000; ++k) {
            ASSERT_TRUE(writer.CanAppend()) << next;
            const std::uint32_t room = writer.AppendRoom();
            ASSERT_GE(room, 1u);
            // One item beyond the room must be refused as a whole. Near the end of the record such
            // a run can also reach past the source vector, so the refusal has to come before any
            // copying.
            EXPECT_THROW(writer.AppendRun(items.data() + next, room + 1), std::out_of_range);
            ASSERT_EQ(writer.Appended(), next) << "a run beyond the room writes nothing";
            // The shortest of three limits wins. After runs of 1, 7 and 255 items next is 263, so
            // in a window ending at 4096 the wanted run of 4096 is cut to 3833. As room is at
            // least 1, the loop moves forward on each pass.
            const std::uint32_t n = std::min({room, lengths[k % 5], 20000 - next});
            writer.AppendRun(items.data() + next, n);
            next += n;
            EXPECT_EQ(reader.Count(), held ? 0u : next);
        }
        EXPECT_FALSE(writer.CanAppend());
        EXPECT_EQ(writer.AppendRoom(), 0u);
        // Called in both passes: it reveals the 20000 items where the count was held and must
        // leave the count as it is where it was following. At stops at the count, so the
        // comparison below has to come after this.
        writer.PublishCount();
        ASSERT_EQ(reader.Count(), 20000u);
        for (std::uint32_t n = 0; n < 20000; ++n)
            ASSERT_TRUE(SameBytes(*reader.At(n), items[n])) << n;
    }
}

TEST_F(SharedArrayTest, ReadersWalkingEitherWayReadEveryItem)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(30000));
    ASSERT_TRUE(writer.Open());
    for (std::uint32_t n = 0; n < 30000; ++n)
        writer.Append(MakeEvent(n));
    EventArray reader(writer);
    reader.SetWindowItems(4096);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.WindowEnd(), 4096u);
    // The window centres on a jump: 10000 from a fresh window, then back to 1000.
    EXPECT_TRUE(SameBytes(*reader.At(10000), MakeEvent(10000)));
    // A jump puts half a window before the item: 10000 - 2048 = 7952, and 7952 + 4096 = 12048.
    EXPECT_EQ(reader.WindowFirst(), 7952u);
    EXPECT_EQ(reader.WindowEnd(), 12048u);
    EXPECT_TRUE(SameBytes(*reader.At(1000), MakeEvent(1000)));
    // 1000 - 2048 would lie before the file, so the window is moved up to start at 0 and keeps its
    // full length.
    EXPECT_EQ(reader.WindowFirst(), 0u);
    EXPECT_EQ(reader.WindowEnd(), 4096u);
    EXPECT_TRUE(SameBytes(*reader.At(29999), MakeEvent(29999)));
    EXPECT_EQ(reader.WindowEnd(), 30000u) << "the last window ends with the file";
    for (std::uint32_t n = 0; n < 30000; ++n)
        ASSERT_TRUE(SameBytes(*reader.At(n), MakeEvent(n))) << n;
    // The test and decrement in one step let the unsigned index visit 29999 down to 0 and then
    // stop without wrapping inside the body.
    for (std::uint32_t n = 30000; n-- > 0;)
        ASSERT_TRUE(SameBytes(*reader.At(n), MakeEvent(n))) << n;
}

TEST_F(SharedArrayTest, CopiesOutItemsWithoutMovingTheWindow)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(30000));
    ASSERT_TRUE(writer.Open());
    for (std::uint32_t n = 0; n < 20000; ++n)
        writer.Append(MakeEvent(n));
    EventArray reader(writer);
    reader.SetWindowItems(4096);
    ASSERT_TRUE(reader.Open());
    // Fixes the window that the cases below are laid out around; they check after each copy that
    // it has not moved.
    reader.At(10000); // the window: 7952 .. 12048, pages taken in around 10000
    struct Case {
        std::uint32_t first, n;
        std::uint32_t copied; // the count ends the copy
    };
    // The edges are taken from the window 7952 to 12048 and the count of 20000. The case at 7951
    // has one item on each side of the first edge; the one at 19990 asks for 50 and gets the 10 up
    // to the count.
    const Case cases[] = {
        {10000, 3, 3}, // pages taken in
        {7951, 2, 2}, // across the window's first edge
        {12040, 20, 20}, // across its last edge
        {0, 1, 1},       {19990, 50, 10}, // the count ends it
        {19999, 1, 1},   {8000, 4000, 4000}, // more than the pages taken in
    };
    // ReadOut copies the same, always by a read of the file.
    for (const bool read : {false, true}) {
        for (const Case& c : cases) {
            std::vector<LogEvent> out(c.n);
            // The return value is the number of items copied, which may be less than asked for;
            // the rest of the output is not looked at.
            ASSERT_EQ(read ? reader.ReadOut(c.first, c.n, out.data()) : reader.CopyOut(c.first, c.n, out.data()),
                      c.copied)
                << c.first << " read " << read;
            for (std::uint32_t k = 0; k < c.copied; ++k)
                ASSERT_TRUE(SameBytes(out[k], MakeEvent(c.first + k))) << c.first << "+" << k << " read " << read;
            EXPECT_EQ(reader.WindowFirst(), 7952u) << c.first;
            EXPECT_EQ(reader.WindowEnd(), 12048u) << c.first;
        }
    }
    LogEvent one;
    for (const bool read : {false, true}) {
        // Covers both ways of copying with one set of checks. Where not even one item can be
        // delivered, the result is an exception and not a return of 0.
        const auto copy = [&](std::uint32_t first, std::uint32_t n) {
            return read ? reader.ReadOut(first, n, &one) : reader.CopyOut(first, n, &one);
        };
        EXPECT_THROW(copy(20000, 1), std::out_of_range) << "at the count";
        EXPECT_THROW(copy(25000, 1), std::out_of_range) << "beyond it";
        EXPECT_THROW(copy(5, 0), std::out_of_range) << "nothing to copy";
    }

    // A count beyond the file's end (a file cut short behind the reader's
    // back) copies what the file holds and refuses the rest.
    writer.SetCount(30000);
    // Leaves 25000 whole items and 10 bytes of another, which must not count as an item. Of the 10
    // items wanted from 24995 on, the five up to 24999 are left.
    ASSERT_EQ(truncate(path.utf8_str(), 25000 * 24 + 10), 0);
    std::vector<LogEvent> out(10);
    EXPECT_EQ(reader.CopyOut(24995, 10, out.data()), 5u);
    EXPECT_THROW(reader.CopyOut(25000, 1, &one), std::out_of_range);
    EXPECT_EQ(reader.ReadOut(24995, 10, out.data()), 5u);
    EXPECT_THROW(reader.ReadOut(25000, 1, &one), std::out_of_range);
}

TEST_F(SharedArrayTest, DefaultWindowsMoveToo)
{
    // Ten items more than a default window holds, so the last ones can be reached only by moving
    // it.
    constexpr std::uint32_t kItems = SharedArrayBase::kDefaultWindowItems + 10;
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(kItems));
    ASSERT_TRUE(writer.Open());
    for (std::uint32_t n = 0; n < kItems; ++n)
        writer.Append(MakeEvent(n));
    EventArray reader(writer);
    ASSERT_TRUE(reader.Open());
    // The order matters: first window, end of file, the first item past the default window, then
    // back near the start, so the window has to move in both directions.
    for (std::uint32_t n : {0u, kItems - 1, SharedArrayBase::kDefaultWindowItems, 5u})
        EXPECT_TRUE(SameBytes(*reader.At(n), MakeEvent(n))) << n;
}

TEST_F(SharedArrayTest, ItemsBeyondTwoGigabytesOfALargestFileAreReachable)
{
    constexpr std::uint32_t kLargest = 178956970; // 4,294,967,280 bytes
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(kLargest));
    ASSERT_TRUE(writer.Open());
    // Two events are written straight into the file at their offsets, which spares the test from
    // appending almost 179 million.
    const int fd = open(path.utf8_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Item 100000000 starts at byte 2,400,000,000, beyond what a signed 32-bit offset can hold
    // (2,147,483,647). The other one is the last item of the file.
    for (std::uint32_t n : {100000000u, kLargest - 1}) {
        const LogEvent e = MakeEvent(n);
        ASSERT_EQ(pwrite(fd, &e, sizeof e, static_cast<off_t>(n) * 24), 24);
    }
    close(fd);
    // The direct writes left the count at 0, and At would refuse both items without this.
    ASSERT_TRUE(writer.SetCount(kLargest));
    EventArray reader(writer);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Capacity(), kLargest);
    EXPECT_TRUE(SameBytes(*reader.At(kLargest - 1), MakeEvent(kLargest - 1)));
    EXPECT_TRUE(SameBytes(*reader.At(100000000), MakeEvent(100000000)));
}

TEST_F(SharedArrayTest, CountAboveTheCapacityNeverReadsOutsideTheFile)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(5000));
    ASSERT_TRUE(writer.Open());
    writer.Append(MakeEvent(0));
    // SetCount accepts a value above the capacity of 5000, so it falls to the reader to bound its
    // index by the file as well.
    ASSERT_TRUE(writer.SetCount(0xFFFFFFF0u)); // a corrupt or hostile count
    EventArray reader(writer);
    ASSERT_TRUE(reader.Open());
    EXPECT_TRUE(SameBytes(*reader.At(0), MakeEvent(0)));
    // Only item 0 was appended, but with this count the file's last item is within both limits and
    // must be readable.
    EXPECT_NO_THROW(reader.At(4999));
    // 5000 is the first index past the file. 0xFFFFFFEF is one below the count, so the count alone
    // would let it through and only the capacity stops it.
    for (std::uint32_t i : {5000u, 5001u, 100000u, 0xFFFFFFEFu})
        EXPECT_THROW(reader.At(i), std::out_of_range) << i;
}

TEST_F(SharedArrayTest, ClearStartsANewRecordInTheSameFile)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(10000));
    ASSERT_TRUE(writer.Open());
    for (std::uint32_t n = 0; n < 5000; ++n)
        writer.Append(MakeEvent(n));
    // Resets the count and the append position without a new Create or Open; the next event goes
    // over item 0.
    writer.Clear();
    EXPECT_EQ(writer.Count(), 0u);
    EXPECT_EQ(writer.Appended(), 0u);
    writer.Append(MakeEvent(77));
    EventArray reader(writer);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Count(), 1u);
    EXPECT_TRUE(SameBytes(*reader.At(0), MakeEvent(77)));
}

TEST_F(SharedArrayTest, EachInstanceHasItsOwnNoticeOfNewItems)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(100));
    ASSERT_TRUE(writer.Open());
    EventArray view(writer);
    EventArray search(writer);
    ASSERT_TRUE(view.Open());
    ASSERT_TRUE(search.Open());
    // Opening on an empty record is no news. HasNewItems uses up the notice when it reports it,
    // hence the second call on each instance below returns false until something is appended.
    EXPECT_FALSE(view.HasNewItems());
    writer.Append(MakeEvent(0));
    EXPECT_TRUE(view.HasNewItems());
    EXPECT_TRUE(search.HasNewItems()) << "the view must not steal the search thread's notice";
    EXPECT_FALSE(view.HasNewItems());
    EXPECT_FALSE(search.HasNewItems());
}

TEST_F(SharedArrayTest, OpenFailuresThrowTheLayersText)
{
    EventArray missing(path, kSharedReader);
    try {
        missing.Open();
        FAIL();
    } catch (const SharedException& e) {
        // rfind with position 0 is a test for a prefix: the message must begin with this text, and
        // what follows it is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot open memory mapped file (items:0 size:24)\n", 0), 0u) << e.what();
    }
    // A record file without a writer has no count object.
    {
        FILE* f = std::fopen(path.utf8_str(), "wb");
        // 48 bytes make two whole items, and the mode set below is the one Create gives, so the
        // file itself has the shape of a record and what it lacks is the count object.
        std::fputs(std::string(48, 'x').c_str(), f);
        std::fclose(f);
    }
    chmod(path.utf8_str(), 0600);
    EventArray orphan(path, kSharedReader);
    EXPECT_THROW(orphan.Open(), SharedException);
    EventArray empty(wxString(), kSharedReader);
    EXPECT_THROW(empty.Open(), SharedException);
}

TEST_F(SharedArrayTest, LastIsTheNewestItem)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(10000));
    ASSERT_TRUE(writer.Open());
    EventArray reader(writer);
    // Readers can be given a smaller window than the writer; here Last has to follow the writer
    // out of the reader's first 4096 items.
    reader.SetWindowItems(4096); // the newest item walks out of the first window
    ASSERT_TRUE(reader.Open());
    EXPECT_THROW(reader.Last(), std::out_of_range) << "an empty array has no newest item";
    for (std::uint32_t n = 0; n < 10000; ++n) {
        writer.Append(MakeEvent(n));
        // Checks the first item, both sides of the first window's end and the last item.
        if (n == 0 || n == 4095 || n == 4096 || n == 9999) {
            ASSERT_TRUE(SameBytes(*reader.Last(), MakeEvent(n))) << n;
        }
    }
    writer.Clear();
    EXPECT_THROW(reader.Last(), std::out_of_range);
}

TEST_F(SharedArrayTest, ReopenedWriterKeepsItsReadersCount)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(100));
    ASSERT_TRUE(writer.Open());
    EventArray reader(writer);
    ASSERT_TRUE(reader.Open());
    // Opens the same instance again while a reader is attached. Were the count moved to a new
    // object, the reader would stay at 0 after the append below.
    ASSERT_TRUE(writer.Open());
    writer.Append(MakeEvent(0));
    EXPECT_EQ(reader.Count(), 1u) << "the reader follows a count object the writer replaced";
}

TEST_F(SharedArrayTest, RecordFileOfAnotherUserIsRefused)
{
    // Only root can switch to another user id, which the child does to become the file's owner.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    // The other user writes a record file into a folder both may write to.
    ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
    const std::string bytes(48, 'o');
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        FILE* file = std::fopen(path.utf8_str(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            _exit(3);
        std::fclose(file);
        _exit(chmod(path.utf8_str(), 0600) == 0 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A failed preparation must end the test here, or the refusals below could have some other
    // cause, such as a missing file.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // A writer of ours would truncate it, a reader follow a count of ours over it.
    EventArray creating(path, kSharedWriter);
    EXPECT_THROW(creating.Create(100), SharedException);
    EventArray writer(path, kSharedWriter);
    EXPECT_THROW(writer.Open(), SharedException);
    // Supplies the count a reader needs, with a value of 2 that matches the 48 bytes. The reader
    // below thus has a fitting count, and the file's owner is what makes it refuse.
    SharedType<std::uint32_t> count(CountObjectName(path), kSharedWriter);
    ASSERT_TRUE(count.Open());
    *count = 2;
    EventArray reader(path, kSharedReader);
    try {
        reader.Open();
        FAIL() << "another user's record file opened";
    } catch (const SharedException& e) {
        EXPECT_NE(std::string(e.what()).find("not a record file of this user"), std::string::npos) << e.what();
    }
    EXPECT_EQ(fs::file_size(path.utf8_string()), bytes.size()) << "the file stays as its owner wrote it";
}

TEST_F(SharedArrayTest, SecondWriterOfALiveRecordIsRefusedAndTheFileStays)
{
    EventArray writer(path, kSharedWriter);
    ASSERT_TRUE(writer.Create(100));
    ASSERT_TRUE(writer.Open());
    writer.Append(MakeEvent(1));
    EventArray intruder(path, kSharedWriter);
    // Both ways in are tried, since Create on its own could already wipe the events of the living
    // writer. The checks below show that the file and its item 0 are untouched.
    EXPECT_THROW(intruder.Create(100), SharedException);
    EXPECT_THROW(intruder.Open(), SharedException);
    EXPECT_TRUE(fs::exists(path.utf8_string()));
    EXPECT_TRUE(SameBytes(*writer.At(0), MakeEvent(1)));
}

TEST_F(SharedArrayTest, ReleasingTheWriterRemovesTheCountNameOnly)
{
    const std::string countPath = "/" + CountObjectName(path).utf8_string();
    {
        EventArray writer(path, kSharedWriter);
        ASSERT_TRUE(writer.Create(100));
        ASSERT_TRUE(writer.Open());
        {
            // The inner scope releases the reader while the writer lives, so the name can be
            // looked up between the two releases.
            EventArray reader(writer);
            ASSERT_TRUE(reader.Open());
        }
        const int fd = shm_open(countPath.c_str(), O_RDONLY, 0);
        EXPECT_GE(fd, 0) << "a reader leaves the name alone";
        if (fd >= 0)
            close(fd);
    }
    // The negative result is the point here: the writer's release at the end of the scope took the
    // name away.
    EXPECT_LT(shm_open(countPath.c_str(), O_RDONLY, 0), 0);
    EXPECT_TRUE(fs::exists(path.utf8_string())) << "the server deletes the record file itself";
}

TEST_F(SharedArrayTest, TheNextWriterTakesOverTheCountAKilledWriterLeft)
{
    const std::string countPath = "/" + CountObjectName(path).utf8_string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EventArray writer(path, kSharedWriter);
        if (!writer.Create(100) || !writer.Open())
            _exit(2);
        writer.Append(MakeEvent(0));
        writer.Append(MakeEvent(1));
        // SIGKILL runs no destructors, so nothing is released. The two events stay readable
        // because file and count are shared mappings that outlive the process.
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    const int left = shm_open(countPath.c_str(), O_RDONLY, 0);
    ASSERT_GE(left, 0) << "a killed writer cannot remove its count";
    close(left);

    // Opened before the new writer exists, so this reader is attached to the count object the
    // killed process left.
    EventArray reader(path, kSharedReader);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader.Count(), 2u);
    {
        EventArray writer(path, kSharedWriter);
        ASSERT_TRUE(writer.Create(100));
        ASSERT_TRUE(writer.Open());
        writer.Append(MakeEvent(7));
        // 1 rather than 3 shows two things: the new writer starts from zero, and it uses the same
        // count object, as the reader has not been reopened.
        EXPECT_EQ(reader.Count(), 1u) << "a reader of the left count follows the new writer";
    }
    EXPECT_LT(shm_open(countPath.c_str(), O_RDONLY, 0), 0) << "the count went with the writer that took it over";
}

TEST_F(SharedArrayTest, FullDiskEndsTheRecordLikeAFullFile)
{
    // A call of unshare without flags changes nothing; it only finds out whether the system lets
    // this process use it.
    if (geteuid() != 0 || unshare(0) != 0)
        GTEST_SKIP();
    // A child in its own mount namespace records onto a 1 MiB tmpfs.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The mounts are made private before the tmpfs is added, so that it does not spread to the
        // parent's namespace. It vanishes with the child, and the parent's TearDown finds the
        // plain folder.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("qvxtest", folder.c_str(), "tmpfs", 0, "size=1m") != 0)
            _exit(77);
        try {
            EventArray writer(path, kSharedWriter);
            if (!writer.Create(1000000) || !writer.Open()) // 24 MB in a 1 MiB file system
                _exit(2);
            std::uint32_t n = 0;
            try {
                // n grows only after an Append has returned, so when the exception comes it equals
                // the number of events recorded. 1 MiB has room for at most 43690 of them, far
                // below the loop's end.
                for (; n < 1000000; ++n)
                    writer.Append(MakeEvent(n));
                _exit(3);
            } catch (const std::out_of_range&) {
            }
            // The lower bound keeps a record that broke off almost at once from passing as one
            // ended by a full disk.
            if (!writer.IsDiskFull() || writer.Count() != n || n < 1000)
                _exit(4);
            for (std::uint32_t i = 0; i < n; ++i)
                if (!SameBytes(*writer.At(i), MakeEvent(i)))
                    _exit(5);
            _exit(0);
        } catch (...) {
            _exit(6);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Storing into a mapped page that the file system has no space for raises SIGBUS, which would
    // show here as an end by signal instead of an exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "no SIGBUS: " << status;
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(SharedArrayTest, ReaderProcessFollowsAWriterProcessThroughTheRecordInformation)
{
    // Built before the forks, so both children use the name with the parent's process id.
    const wxString infoName = InfoBlockName(getpid()) + "-test";
    // 12411 events fill three windows of 4096 and start a fourth, so writer and reader both move
    // their windows while the record grows.
    constexpr std::uint32_t kEvents = 3 * 4096 + 123;
    int ready[2];
    int done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);

    const pid_t writerPid = fork();
    ASSERT_GE(writerPid, 0);
    if (writerPid == 0) {
        SharedType<LogInfo> info(infoName, kSharedWriter);
        EventArray events(path, kSharedWriter);
        try {
            info.Open();
            info->Clear();
            events.SetWindowItems(4096);
            events.Create(kEvents + 1000);
            events.Open();
            // The file name is published last, when the file and its count exist, and the byte
            // sent below lets the reader start only after that.
            info->SetArrayFileName(path);
        } catch (...) {
            _exit(2);
        }
        char go = 1;
        if (write(ready[1], &go, 1) != 1)
            _exit(3);
        for (std::uint32_t n = 0; n < kEvents; ++n) {
            events.Append(MakeEvent(n));
            if (n % 1000 == 0)
                sched_yield(); // let the reader catch up now and then
        }
        // Blocks until the reader reports that it has compared its last event.
        char finished = 0;
        if (read(done[0], &finished, 1) != 1) // keep the names until the reader is through
            _exit(4);
        _exit(0);
    }

    const pid_t readerPid = fork();
    ASSERT_GE(readerPid, 0);
    if (readerPid == 0) {
        char go = 0;
        if (read(ready[0], &go, 1) != 1)
            _exit(2);
        auto* info = new SharedType<LogInfo>(infoName, kSharedReader); // viewers never release
        auto* events = static_cast<EventArray*>(nullptr);
        try {
            info->Open();
            // The reader learns the path from the information block, as a separate program would,
            // although the fixture's path is at hand here.
            events = new EventArray(info->Get()->GetArrayFileName(), kSharedReader);
            events->SetWindowItems(4096);
            events->Open();
        } catch (...) {
            _exit(3);
        }
        std::uint32_t next = 0;
        while (next < kEvents) {
            // Takes the count once and reads up to it before asking again. The comparison holds
            // only if an event is completely in the file by the time the count includes it.
            const std::uint32_t count = events->Count();
            for (; next < count; ++next)
                if (!SameBytes(*events->At(next), MakeEvent(next)))
                    _exit(4);
        }
        char finished = 1;
        _exit(write(done[1], &finished, 1) == 1 ? 0 : 5);
    }

    int status = 0;
    ASSERT_EQ(waitpid(readerPid, &status, 0), readerPid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "reader " << status;
    ASSERT_EQ(waitpid(writerPid, &status, 0), writerPid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer " << status;
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        close(fd);
    // The children leave through _exit, which runs no destructors, so the parent removes both
    // names itself.
    shm_unlink(("/" + infoName.utf8_string()).c_str());
    shm_unlink(("/" + CountObjectName(path).utf8_string()).c_str());
}
