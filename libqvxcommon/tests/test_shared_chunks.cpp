/*
 * Checks the work done ahead of and behind the writer of a record file: disk space reserved before
 * it is needed, written pages sent to the disk and dropped from the page cache, and windows of the
 * file mapped in advance. The first tests drive ChunkPreparer directly on a descriptor by telling
 * it where the writer is. The later ones append through SharedArray and require that the append
 * path never had to reserve or map anything itself. The results are read from the kernel:
 * allocated blocks, resident pages and the process's list of mappings. As the work runs on another
 * thread, the tests wait for it before they look.
 */
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/ChunkPreparer.h"
#include "libqvxcommon/ipc/PageAdvice.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using qvx::common::LogEvent;
using namespace qvx::ipc;
using qvx::testsupport::NumberedEvent;

namespace {

constexpr std::uint64_t kChunk = ChunkPreparer::kChunkBytes;

std::uint64_t AllocatedBytes(int fd)
{
    struct stat info {};
    fstat(fd, &info);
    // st_blocks counts units of 512 bytes, whatever block size the file system uses. Unlike
    // st_size it leaves out the holes of a sparse file.
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// How many mappings of the file at `path` (its canonical path) this process has now.
int Mappings(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    const std::string tail = " " + path;
    int n = 0;
    // Adds 1 for a line that ends with a space and the path. The length is compared first so that
    // the start position passed to compare cannot wrap below zero.
    for (std::string line; std::getline(maps, line);)
        n += line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    return n;
}

// Pages of the file's bytes [from, from + bytes) that are in the page cache now.
std::size_t ResidentPages(int fd, std::uint64_t from, std::uint64_t bytes)
{
    // The offset must be a multiple of the page size. Mapping alone reads nothing in, so the look
    // does not change what it measures.
    void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(from));
    if (map == MAP_FAILED)
        return SIZE_MAX;
    // mincore fills one byte per page, and a page that is only partly covered counts as one, hence
    // the rounding up.
    std::vector<unsigned char> pages((bytes + PageBytes() - 1) / PageBytes());
    // Stays at SIZE_MAX when mincore fails, so a failed look cannot pass for "no pages resident".
    std::size_t resident = SIZE_MAX;
    if (mincore(map, bytes, pages.data()) == 0) {
        resident = 0;
        // Only the lowest bit of each byte says whether the page is resident; the others have no
        // defined meaning.
        for (unsigned char p : pages)
            resident += p & 1;
    }
    munmap(map, bytes);
    return resident;
}

bool OnTmpfs(int fd)
{
    struct statfs info {};
    return fstatfs(fd, &info) == 0 && info.f_type == TMPFS_MAGIC;
}

} // namespace

TEST(ChunkPreparerTest, PagesBehindTheWriterGoToTheDiskAndLeaveThePageCache)
{
    qvx::testsupport::TempFolder folder;
    const std::string path = folder.File("record");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    if (OnTmpfs(fd)) {
        // GTEST_SKIP returns from the test, so the descriptor has to be closed before it.
        close(fd);
        GTEST_SKIP() << "a tmpfs keeps its pages in memory: nothing to drop";
    }
    const std::uint64_t fileBytes = 8 * kChunk;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(fileBytes)), 0);
    const std::vector<char> block(1 << 20, 'x');
    {
        // The block around the preparer ends it before close(fd), because it works on this
        // descriptor.
        ChunkPreparer preparer(fd, fileBytes);
        for (std::uint64_t chunk = 0; chunk < 6; ++chunk) {
            // The writer's chunk, dirty in the page cache, then the writer moves on.
            for (std::uint64_t at = chunk * kChunk; at < (chunk + 1) * kChunk; at += block.size())
                ASSERT_EQ(pwrite(fd, block.data(), block.size(), static_cast<off_t>(at)),
                          static_cast<ssize_t>(block.size()));
            // The position is the first byte of the next chunk, which tells the preparer that the
            // chunk just filled is finished.
            preparer.WriterAt((chunk + 1) * kChunk);
            // The checks after the loop do not wait again, so they rely on the preparer having
            // done its work for this position when WaitReady returns.
            ASSERT_TRUE(preparer.WaitReady(kChunk)) << chunk;
        }
        // The writer is at chunk 6: chunks 0-3 are written and dropped, chunk 4
        // is on its way to the disk, chunk 5 (the newest finished one) stays.
        EXPECT_EQ(preparer.Dropped(), 4 * kChunk);
        EXPECT_EQ(ResidentPages(fd, 0, 4 * kChunk), 0u) << "written pages stayed in the page cache";
        // All pages of chunk 5 must be resident, not just some of them.
        EXPECT_EQ(ResidentPages(fd, 5 * kChunk, kChunk), kChunk / PageBytes()) << "the newest finished chunk went";
        // Nothing was lost on the way.
        for (std::uint64_t at : {std::uint64_t{0}, 2 * kChunk + 12345, 4 * kChunk - 1, 5 * kChunk + 77}) {
            char c = 0;
            ASSERT_EQ(pread(fd, &c, 1, static_cast<off_t>(at)), 1);
            EXPECT_EQ(c, 'x') << at;
        }

        // A new record from the start: the dropped part reads as zeros (never
        // again from the disk), the rest holds what was written until overwritten.
        preparer.Restart();
        EXPECT_EQ(preparer.Dropped(), 0u);
        for (std::uint64_t at : {std::uint64_t{0}, 2 * kChunk + 12345, 4 * kChunk - 1}) {
            // Starts at 1 because 0 is the value expected here, so a read that stored nothing
            // could not pass.
            char c = 1;
            ASSERT_EQ(pread(fd, &c, 1, static_cast<off_t>(at)), 1);
            EXPECT_EQ(c, 0) << at;
        }
        // Reading as zeros must not come from a hole: the six chunks still occupy their blocks, so
        // the new record needs no new space for them.
        EXPECT_GE(AllocatedBytes(fd), 6 * kChunk) << "the space stays reserved";
    }
    close(fd);
}

TEST(ChunkPreparerTest, KeepsTheChunksAheadOfTheWriterReservedAndStopsAtTheFilesEnd)
{
    qvx::testsupport::TempFolder folder;
    const std::string path = folder.File("record");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::uint64_t fileBytes = 6 * kChunk + 1000; // the last chunk is a short one
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(fileBytes)), 0);
    {
        ChunkPreparer preparer(fd, fileBytes);
        struct Case {
            std::uint64_t writerAt;
            std::uint64_t ready;
        };
        // What counts is the chunk the writer is in, plus kAheadChunks more. Positions 0 and
        // kChunk - 1 are both in chunk 0 and give the same result, while kChunk is the first byte
        // of chunk 1 and moves the limit on by one. Near the end the limit is the file size and
        // not a whole chunk.
        const Case cases[] = {
            {0, (1 + ChunkPreparer::kAheadChunks) * kChunk},
            {kChunk - 1, (1 + ChunkPreparer::kAheadChunks) * kChunk},
            {kChunk, (2 + ChunkPreparer::kAheadChunks) * kChunk},
            {2 * kChunk + kChunk / 2, std::min(fileBytes, (3 + ChunkPreparer::kAheadChunks) * kChunk)},
            {fileBytes - 1, fileBytes},
        };
        for (const Case& c : cases) {
            preparer.WriterAt(c.writerAt);
            // Not WaitReady: it asks for the chunks ahead of what it waits for.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // The 30 seconds only bound a failing run; normally the loop ends as soon as the
            // expected amount is ready.
            while (preparer.Ready() < c.ready && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(50)); // room to run too far
            EXPECT_EQ(preparer.Ready(), c.ready) << "never more than the chunks ahead: " << c.writerAt;
            // The 4096 bytes of slack allow for a file system whose count of blocks falls slightly
            // short of the prepared range.
            EXPECT_GE(AllocatedBytes(fd) + 4096, c.ready) << "reserved on the disk: " << c.writerAt;
        }
        EXPECT_FALSE(preparer.Failed());
    }
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(info.st_size), fileBytes) << "reserving never changes the size";
    close(fd);
}

TEST(ChunkPreparerTest, AFileThatShrankIsNotPreparedOrGrownAgain)
{
    qvx::testsupport::TempFolder folder;
    const std::string path = folder.File("record");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::uint64_t fileBytes = 4 * kChunk;
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(fileBytes)), 0);
    // The preparer below is still told the old size of four chunks and has to notice by itself
    // that the file is shorter.
    ASSERT_EQ(ftruncate(fd, 3072), 0); // cut before anything was prepared
    {
        ChunkPreparer preparer(fd, fileBytes);
        // The wait has to end with false although the chunk will never be ready; otherwise a
        // writer would hang here.
        EXPECT_FALSE(preparer.WaitReady(kChunk));
        EXPECT_TRUE(preparer.Failed());
        EXPECT_EQ(preparer.Ready(), 0u);
    }
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    // Still 3072 bytes: reserving space past the end would have made the file longer.
    EXPECT_EQ(info.st_size, 3072);
    close(fd);
}

TEST(SharedArrayChunksTest, AppendsFindEveryChunkReadyAndNeverReserveOnTheirOwn)
{
    qvx::testsupport::TempFolder folder;
    const wxString path = wxString::FromUTF8(folder.File("record"));
    // The division rounds down, so an event may lie across the border of two chunks.
    const std::uint32_t perChunk = static_cast<std::uint32_t>(kChunk / sizeof(LogEvent));
    const std::uint32_t items = 5 * perChunk + 77;
    {
        SharedArray<LogEvent> writer(path, kSharedWriter);
        writer.SetWindowItems(2 * perChunk + 5); // windows and chunks do not line up
        ASSERT_TRUE(writer.Create(items));
        ASSERT_TRUE(writer.Open());
        std::uint32_t n = 0;
        for (std::uint32_t chunk = 0; n < items; ++chunk) {
            // The thread ahead was told when the writer came into the chunk
            // before; here the test only waits until it is there.
            const std::uint64_t end =
                std::min<std::uint64_t>((chunk + 1) * kChunk, std::uint64_t{items} * sizeof(LogEvent));
            // Dividing the end of the chunk by the event size leaves out an event that crosses the
            // border; it is appended in the next pass. In the last pass the end is that of the
            // final event, so n reaches items and the loop stops.
            ASSERT_TRUE(writer.WaitPrepared(static_cast<std::uint32_t>(end / sizeof(LogEvent)))) << chunk;
            for (; n < end / sizeof(LogEvent); ++n)
                writer.Append(NumberedEvent(n));
        }
        EXPECT_EQ(writer.Count(), items);
        EXPECT_FALSE(writer.CanAppend()) << "the file is full";
        EXPECT_FALSE(writer.IsDiskFull());
        // Both counters must be zero: whatever the appends needed was ready before they came to
        // it.
        EXPECT_EQ(writer.OwnReservations(), 0u) << "the append path reserved disk space itself";
        EXPECT_EQ(writer.OwnWindowMaps(), 0u) << "the append path mapped a window itself";

        SharedArray<LogEvent> reader(writer);
        ASSERT_TRUE(reader.Open());
        // The first event, the two next to the first chunk border, one further in and the last
        // one.
        for (std::uint32_t i : {0u, perChunk - 1, perChunk, 3 * perChunk + 11, items - 1}) {
            const LogEvent expected = NumberedEvent(i);
            EXPECT_EQ(std::memcmp(reader.At(i), &expected, sizeof(LogEvent)), 0) << i;
        }
    }
}

TEST(SharedArrayChunksTest, TheWriterMovesOnIntoWindowsMappedAheadAndTheWindowsLeftGo)
{
    qvx::testsupport::TempFolder folder;
    const std::string file = folder.File("record");
    const wxString path = wxString::FromUTF8(file);
    const std::uint32_t items = static_cast<std::uint32_t>(3 * kChunk / sizeof(LogEvent));
    SharedArray<LogEvent> writer(path, kSharedWriter);
    // Nine windows of this size fall just short of the file and a tenth reaches its end, which is
    // why ten are expected below.
    writer.SetWindowItems(items / 10 + 7); // windows begin and end inside pages
    ASSERT_TRUE(writer.Create(items));
    ASSERT_TRUE(writer.Open());
    // The kernel lists resolved paths, so a symbolic link in the temporary folder's path would
    // keep Mappings from finding the file. The file must exist for this call, which is why it
    // follows Create.
    const std::string mapped = std::filesystem::canonical(file).string();
    // Every chunk ready first: from here on only the windows change.
    ASSERT_TRUE(writer.WaitPrepared(items));
    std::vector<std::uint32_t> firsts;
    std::uint32_t n = 0;
    while (n < items) {
        firsts.push_back(writer.WindowFirst());
        // Fills the window up to its last event without stepping over its end, so the mappings are
        // counted while the writer is still inside.
        for (; n < writer.WindowEnd(); ++n)
            writer.Append(NumberedEvent(n));
        // All chunks are ready by now; this waits for the thread to map the next window and let go
        // of the old one.
        ASSERT_TRUE(writer.WaitPrepared(items));
        // In the last window there is no next one to map, so only one mapping remains.
        EXPECT_EQ(Mappings(mapped), n < items ? 2 : 1)
            << "the writer's window and the next one, never the ones it left: " << n;
        if (n < items) {
            // This append is the one that crosses over. n has already been raised after it, so the
            // new window begins at n - 1.
            writer.Append(NumberedEvent(n++)); // on into the next window
            EXPECT_EQ(writer.WindowFirst(), n - 1);
        }
    }
    EXPECT_EQ(firsts.size(), 10u);
    EXPECT_EQ(writer.OwnWindowMaps(), 0u) << "the append path mapped a window itself";
    EXPECT_EQ(writer.Count(), items);

    SharedArray<LogEvent> reader(writer);
    ASSERT_TRUE(reader.Open());
    // Reads the events on both sides of every window border. The first window has no event before
    // it, and 0 - 1 would wrap in the unsigned index.
    for (std::uint32_t first : firsts)
        for (std::uint32_t i : {first == 0 ? 0 : first - 1, first}) {
            const LogEvent expected = NumberedEvent(i);
            EXPECT_EQ(std::memcmp(reader.At(i), &expected, sizeof(LogEvent)), 0) << i;
        }
}
