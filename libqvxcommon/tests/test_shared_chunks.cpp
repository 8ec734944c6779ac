#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/ChunkPreparer.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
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
    return static_cast<std::uint64_t>(info.st_blocks) * 512;
}

// How many mappings of the file at `path` (its canonical path) this process has now.
int Mappings(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    const std::string tail = " " + path;
    int n = 0;
    for (std::string line; std::getline(maps, line);)
        n += line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0;
    return n;
}

} // namespace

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
        const Case cases[] = {
            {0, (1 + ChunkPreparer::kAheadChunks) * kChunk},
            {kChunk - 1, (1 + ChunkPreparer::kAheadChunks) * kChunk},
            {kChunk, (2 + ChunkPreparer::kAheadChunks) * kChunk},
            {2 * kChunk + kChunk / 2, fileBytes},
            {fileBytes - 1, fileBytes},
        };
        for (const Case& c : cases) {
            preparer.WriterAt(c.writerAt);
            ASSERT_TRUE(preparer.WaitReady(c.ready)) << c.writerAt;
            EXPECT_EQ(preparer.Ready(), c.ready) << "never more than the chunks ahead: " << c.writerAt;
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
    ASSERT_EQ(ftruncate(fd, 3072), 0); // cut before anything was prepared
    {
        ChunkPreparer preparer(fd, fileBytes);
        EXPECT_FALSE(preparer.WaitReady(kChunk));
        EXPECT_TRUE(preparer.Failed());
        EXPECT_EQ(preparer.Ready(), 0u);
    }
    struct stat info {};
    ASSERT_EQ(fstat(fd, &info), 0);
    EXPECT_EQ(info.st_size, 3072);
    close(fd);
}

TEST(SharedArrayChunksTest, AppendsFindEveryChunkReadyAndNeverReserveOnTheirOwn)
{
    qvx::testsupport::TempFolder folder;
    const wxString path = wxString::FromUTF8(folder.File("record"));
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
            const std::uint64_t end = std::min<std::uint64_t>((chunk + 1) * kChunk, std::uint64_t{items} * sizeof(LogEvent));
            ASSERT_TRUE(writer.WaitPrepared(static_cast<std::uint32_t>(end / sizeof(LogEvent)))) << chunk;
            for (; n < end / sizeof(LogEvent); ++n)
                writer.Append(NumberedEvent(n));
        }
        EXPECT_EQ(writer.Count(), items);
        EXPECT_FALSE(writer.CanAppend()) << "the file is full";
        EXPECT_FALSE(writer.IsDiskFull());
        EXPECT_EQ(writer.OwnReservations(), 0u) << "the append path reserved disk space itself";
        EXPECT_EQ(writer.OwnWindowMaps(), 0u) << "the append path mapped a window itself";

        SharedArray<LogEvent> reader(writer);
        ASSERT_TRUE(reader.Open());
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
    writer.SetWindowItems(items / 10 + 7); // windows begin and end inside pages
    ASSERT_TRUE(writer.Create(items));
    ASSERT_TRUE(writer.Open());
    const std::string mapped = std::filesystem::canonical(file).string();
    // Every chunk ready first: from here on only the windows change.
    ASSERT_TRUE(writer.WaitPrepared(items));
    std::vector<std::uint32_t> firsts;
    std::uint32_t n = 0;
    while (n < items) {
        firsts.push_back(writer.WindowFirst());
        for (; n < writer.WindowEnd(); ++n)
            writer.Append(NumberedEvent(n));
        ASSERT_TRUE(writer.WaitPrepared(items));
        EXPECT_EQ(Mappings(mapped), n < items ? 2 : 1)
            << "the writer's window and the next one, never the ones it left: " << n;
        if (n < items) {
            writer.Append(NumberedEvent(n++)); // on into the next window
            EXPECT_EQ(writer.WindowFirst(), n - 1);
        }
    }
    EXPECT_EQ(firsts.size(), 10u);
    EXPECT_EQ(writer.OwnWindowMaps(), 0u) << "the append path mapped a window itself";
    EXPECT_EQ(writer.Count(), items);

    SharedArray<LogEvent> reader(writer);
    ASSERT_TRUE(reader.Open());
    for (std::uint32_t first : firsts)
        for (std::uint32_t i : {first == 0 ? 0 : first - 1, first}) {
            const LogEvent expected = NumberedEvent(i);
            EXPECT_EQ(std::memcmp(reader.At(i), &expected, sizeof(LogEvent)), 0) << i;
        }
}
