#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedSyncInfo.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

using namespace qvx::ipc;

namespace {

struct Block {
    std::uint32_t words[64];
};

// Like the recorder's command block: its constructor, run by every opener,
// clears the command and leaves the counter alone.
struct CommandBlock {
    std::uint32_t counter;
    std::uint32_t command;
    CommandBlock() : command(0) {}
};
static_assert(sizeof(CommandBlock) == 8);

// Names unique per test process, so that parallel runs never meet.
wxString UniqueName(const char* what)
{
    return wxString::Format("qvx-test-%s-%d", what, static_cast<int>(getpid()));
}

bool NameExists(const wxString& name)
{
    const std::string path = "/" + name.utf8_string();
    const int fd = shm_open(path.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

mode_t NameMode(const wxString& name)
{
    struct stat info {};
    const std::string path = "/dev/shm/" + name.utf8_string();
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

TEST(SharedType, WriterCreatesOwnerOnlyZeroFilledObjectThatReadersSee)
{
    const wxString name = UniqueName("create");
    SharedType<Block> writer(name, kSharedWriter);
    EXPECT_EQ(writer.Get(), nullptr);
    ASSERT_TRUE(writer.Open());
    ASSERT_NE(writer.Get(), nullptr);
    EXPECT_EQ(writer.GetName(), name);
    EXPECT_EQ(NameMode(name), 0600u);
    for (std::uint32_t w : writer->words)
        EXPECT_EQ(w, 0u);

    writer->words[7] = 0xCAFEu;
    SharedType<Block> reader(name, kSharedReader);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader->words[7], 0xCAFEu);
    EXPECT_NE(reader.GetAddress(), writer.GetAddress());
}

TEST(SharedType, ValuesWithAConstructorAreConstructedInPlaceOnEveryOpen)
{
    const wxString name = UniqueName("command");
    SharedType<CommandBlock> first(name, kSharedWriter);
    ASSERT_TRUE(first.Open());
    first->command = 2;
    first->counter = 5;
    SharedType<CommandBlock> second(name, kSharedWriter);
    ASSERT_TRUE(second.Open());
    EXPECT_EQ(first->command, 0u);
    EXPECT_EQ(second->counter, 5u);
}

TEST(SharedType, ReaderOfMissingObjectThrowsTheLayersText)
{
    SharedType<Block> reader(UniqueName("missing"), kSharedReader);
    try {
        reader.Open();
        FAIL() << "a missing object opened";
    } catch (const SharedException& e) {
        EXPECT_STREQ(e.what(), "Cannot open shared memory");
    }
    EXPECT_EQ(reader.Get(), nullptr);
}

TEST(SharedType, BadNamesAreRefused)
{
    for (const char* bad : {"", "qvx/../etc"}) {
        SharedType<Block> handle(bad, kSharedWriter);
        EXPECT_THROW(handle.Open(), SharedException) << bad;
    }
}

TEST(SharedType, ReleasingRemovesTheNameButMappingsKeepTheirData)
{
    const wxString name = UniqueName("release");
    auto first = std::make_unique<SharedType<Block>>(name, kSharedWriter);
    SharedType<Block> second(name, kSharedWriter);
    ASSERT_TRUE(first->Open());
    ASSERT_TRUE(second.Open());
    (*first)->words[0] = 42;
    EXPECT_EQ(second->words[0], 42u) << "two writers map the same bytes";

    first.reset();
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(second->words[0], 42u);
    SharedType<Block> reader(name, kSharedReader);
    EXPECT_THROW(reader.Open(), SharedException);

    SharedType<Block> third(name, kSharedWriter);
    ASSERT_TRUE(third.Open());
    EXPECT_EQ(third->words[0], 0u) << "a new writer gets a fresh object";
    third->words[0] = 7;
    EXPECT_EQ(second->words[0], 42u);
}

TEST(SharedType, ReleasingAnOldHandleLeavesTheNewObjectOfThatNameAlone)
{
    const wxString name = UniqueName("stale");
    auto old = std::make_unique<SharedType<Block>>(name, kSharedWriter);
    ASSERT_TRUE(old->Open());
    {
        SharedType<Block> remover(name, kSharedWriter);
        ASSERT_TRUE(remover.Open());
    }
    SharedType<Block> fresh(name, kSharedWriter);
    ASSERT_TRUE(fresh.Open());
    old.reset();
    EXPECT_TRUE(NameExists(name));
}

TEST(SharedType, ObjectOfAnotherUserUnderOurNameIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const wxString name = UniqueName("foreign");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        auto* handle = new SharedType<Block>(name, kSharedWriter);
        try {
            handle->Open();
            handle->Get()->words[0] = 666;
        } catch (...) {
            _exit(3);
        }
        _exit(0); // leaves the object behind, as a squatter would
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_TRUE(NameExists(name));

    for (int mode : {kSharedWriter, kSharedReader}) {
        auto handle = std::make_unique<SharedType<Block>>(name, mode);
        EXPECT_THROW(handle->Open(), SharedException) << mode;
        handle.reset();
        EXPECT_TRUE(NameExists(name)) << "a refused object keeps its name";
    }
    shm_unlink(("/" + name.utf8_string()).c_str());
}

TEST(SharedSyncInfo, EveryWriterThatOpensTheBlockResetsIt)
{
    const wxString name = UniqueName("sync");
    SharedType<SharedSyncInfo> first(name, kSharedWriter);
    ASSERT_TRUE(first.Open());
    first->SetTime(123456789012345);
    first->Publish(4711);
    EXPECT_EQ(first->counter, 1u);
    EXPECT_EQ(first->processId, 4711u);

    SharedType<SharedSyncInfo> reader(name, kSharedReader);
    ASSERT_TRUE(reader.Open());
    EXPECT_EQ(reader->time, 123456789012345);

    SharedType<SharedSyncInfo> second(name, kSharedWriter);
    ASSERT_TRUE(second.Open());
    EXPECT_EQ(first->counter, 0u);
    EXPECT_EQ(first->time, 0);
}

TEST(SharedSyncInfo, ForeignUpdateSeenOnceAndNeverOwnOrZero)
{
    SharedSyncInfo info;
    info.Clear();
    std::uint32_t cached = 99;
    EXPECT_FALSE(info.HasForeignUpdate(cached, 10)) << "counter 0";
    EXPECT_EQ(cached, 0u);

    info.Publish(10);
    EXPECT_FALSE(info.HasForeignUpdate(cached, 10)) << "own publication";
    EXPECT_EQ(cached, 1u);

    info.Publish(20);
    EXPECT_TRUE(info.HasForeignUpdate(cached, 10));
    EXPECT_EQ(cached, 2u);
    EXPECT_FALSE(info.HasForeignUpdate(cached, 10)) << "already seen";
}

TEST(SharedSyncInfo, PublicationsFromManyProcessesAreNeverLost)
{
    const wxString name = UniqueName("count");
    SharedType<SharedSyncInfo> block(name, kSharedWriter);
    ASSERT_TRUE(block.Open());
    constexpr int kProcesses = 4;
    constexpr int kEach = 20000;
    for (int p = 0; p < kProcesses; ++p) {
        if (fork() == 0) {
            // A writer handle would reset the block, so the children map it as it is.
            void* address = nullptr;
            const int fd = shm_open(("/" + name.utf8_string()).c_str(), O_RDWR, 0);
            if (fd >= 0)
                address = mmap(nullptr, 16, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (address == nullptr || address == MAP_FAILED)
                _exit(2);
            auto* info = static_cast<SharedSyncInfo*>(address);
            for (int i = 0; i < kEach; ++i)
                info->Publish(static_cast<std::uint32_t>(getpid()));
            _exit(0);
        }
    }
    for (int p = 0; p < kProcesses; ++p) {
        int status = 0;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(block->counter, static_cast<std::uint32_t>(kProcesses * kEach));
}
