/*
 * Exercises typed shared-memory handles from creation to removal, with several handles on one name
 * standing in for separate programs. A handle takes a name and a mode, maps nothing until Open,
 * and on destruction may take the name with it. The tests therefore watch two things separately:
 * the bytes seen through a mapping, and the name under /dev/shm, which can vanish or move to
 * another object while old mappings live on. Later tests repeat the rules across forked processes,
 * which report through their exit codes.
 */
#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedSyncInfo.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace qvx::ipc;

namespace {

// Has no constructor of its own, so a test can tell a fresh, zero-filled object from one that
// already carries data.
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
    // The result depends on the calling process, so a test that forks has to build the name before
    // the fork; a child calling this would get another name than its parent.
    return wxString::Format("qvx-test-%s-%d", what, static_cast<int>(getpid()));
}

bool NameExists(const wxString& name)
{
    const std::string path = "/" + name.utf8_string();
    // Without O_CREAT the probe cannot bring the object into being. Any failure to open counts as
    // a missing name.
    const int fd = shm_open(path.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

void RemoveName(const wxString& name)
{
    // Takes away the name only; memory that is already mapped stays usable until its last mapping
    // goes.
    shm_unlink(("/" + name.utf8_string()).c_str());
}

mode_t NameMode(const wxString& name)
{
    struct stat info {};
    const std::string path = "/dev/shm/" + name.utf8_string();
    // The mask drops the file type, so 0100600 becomes 0600. A missing object gives 0, which
    // cannot pass for the expected mode.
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
    // Two addresses mean two mappings, so the value above travelled through the shared object and
    // not through a common pointer.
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
    // This Open runs the constructor over bytes already in use: the command of 2 drops to 0 under
    // the first handle while the counter of 5 stays. A writer that joins late thus discards a
    // pending command.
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
    // Writer mode may create objects, so the exception has to come from the name itself and not
    // from a missing object.
    for (const char* bad : {"", "qvx/../etc"}) {
        SharedType<Block> handle(bad, kSharedWriter);
        EXPECT_THROW(handle.Open(), SharedException) << bad;
    }
}

TEST(SharedType, ReleasingRemovesTheNameButMappingsKeepTheirData)
{
    const wxString name = UniqueName("release");
    // Held by pointer so that the test can end this handle's life in the middle while the second
    // one stays mapped.
    auto first = std::make_unique<SharedType<Block>>(name, kSharedWriter);
    SharedType<Block> second(name, kSharedWriter);
    ASSERT_TRUE(first->Open());
    ASSERT_TRUE(second.Open());
    (*first)->words[0] = 42;
    EXPECT_EQ(second->words[0], 42u) << "two writers map the same bytes";

    // The creator unlinks the name here, but the kernel keeps the memory for as long as a mapping
    // exists. The second handle still reads 42, while a reader that comes now finds nothing to
    // open.
    first.reset();
    EXPECT_FALSE(NameExists(name));
    EXPECT_EQ(second->words[0], 42u);
    SharedType<Block> reader(name, kSharedReader);
    EXPECT_THROW(reader.Open(), SharedException);

    SharedType<Block> third(name, kSharedWriter);
    ASSERT_TRUE(third.Open());
    EXPECT_EQ(third->words[0], 0u) << "a new writer gets a fresh object";
    // Two objects have now borne the same name: 7 goes into the new one, and the old one keeps its
    // 42.
    third->words[0] = 7;
    EXPECT_EQ(second->words[0], 42u);
}

TEST(SharedType, ReleasingAnOldHandleLeavesTheNewObjectOfThatNameAlone)
{
    const wxString name = UniqueName("stale");
    auto old = std::make_unique<SharedType<Block>>(name, kSharedWriter);
    ASSERT_TRUE(old->Open());
    RemoveName(name); // as another program would
    SharedType<Block> fresh(name, kSharedWriter);
    ASSERT_TRUE(fresh.Open());
    // The old handle did create an object under this name, but the name now leads to the fresh
    // one. A release that unlinked by name alone would cut later openers off from the fresh
    // object.
    old.reset();
    EXPECT_TRUE(NameExists(name));
}

TEST(SharedType, OnlyTheCreatorRemovesTheName)
{
    const wxString name = UniqueName("owner");
    auto creator = std::make_unique<SharedType<Block>>(name, kSharedWriter);
    ASSERT_TRUE(creator->Open());
    (*creator)->words[1] = 11;
    for (int mode : {kSharedWriter, kSharedExistingWriter, kSharedReader}) {
        {
            // The inner scope destroys the opener before the name is checked. A writer that finds
            // the object already there counts as an opener, although its mode would have let it
            // create one.
            SharedType<Block> opener(name, mode);
            ASSERT_TRUE(opener.Open()) << mode;
            EXPECT_EQ(opener->words[1], 11u) << mode;
        }
        EXPECT_TRUE(NameExists(name)) << "a handle of mode " << mode << " that only opened removed the name";
    }
    creator.reset();
    EXPECT_FALSE(NameExists(name));
}

TEST(SharedType, NameRefersHereUntilTheNameGoesOrMovesOn)
{
    const wxString name = UniqueName("refers");
    SharedType<Block> unopened(name, kSharedWriter);
    EXPECT_FALSE(unopened.NameRefersHere());

    auto creator = std::make_unique<SharedType<Block>>(name, kSharedWriter);
    ASSERT_TRUE(creator->Open());
    SharedType<Block> follower(name, kSharedExistingWriter);
    ASSERT_TRUE(follower.Open());
    EXPECT_TRUE(creator->NameRefersHere());
    EXPECT_TRUE(follower.NameRefersHere());

    creator.reset(); // the creator goes, and its name with it
    EXPECT_FALSE(follower.NameRefersHere());
    // From here the name exists again, yet the follower still maps the removed object. The answer
    // must therefore compare objects and not merely look for the name; only another Open moves the
    // follower over to the successor.
    SharedType<Block> successor(name, kSharedWriter);
    ASSERT_TRUE(successor.Open());
    EXPECT_FALSE(follower.NameRefersHere()) << "the name belongs to a new object now";
    ASSERT_TRUE(follower.Open());
    EXPECT_TRUE(follower.NameRefersHere());
}

TEST(SharedType, OpenOnAnOpenHandleMapsTheSameObjectAgain)
{
    const wxString name = UniqueName("reopen");
    auto creator = std::make_unique<SharedType<Block>>(name, kSharedWriter);
    ASSERT_TRUE(creator->Open());
    auto other = std::make_unique<SharedType<Block>>(name, kSharedExistingWriter);
    ASSERT_TRUE(other->Open());
    // A re-open that made a new object would leave the two handles on different memory. Each round
    // therefore re-opens one side and looks for its write through the other: word 2 carries 100 to
    // 102, word 3 carries 200 to 202.
    for (std::uint32_t round = 0; round < 3; ++round) {
        ASSERT_TRUE(creator->Open());
        (*creator)->words[2] = 100 + round;
        EXPECT_EQ((*other)->words[2], 100 + round) << "the creator's re-open cut the other handle off, round " << round;
        ASSERT_TRUE(other->Open());
        (*other)->words[3] = 200 + round;
        EXPECT_EQ((*creator)->words[3], 200 + round) << "the other's re-open cut the creator off, round " << round;
        ASSERT_TRUE(NameExists(name)) << round;
    }
    other.reset();
    EXPECT_TRUE(NameExists(name));
    creator.reset();
    EXPECT_FALSE(NameExists(name)) << "the creator owns the name through its re-opens";
}

TEST(SharedType, FailedReopenLeavesNoValue)
{
    const wxString name = UniqueName("refail");
    SharedType<Block> creator(name, kSharedWriter);
    ASSERT_TRUE(creator.Open());
    SharedType<Block> reader(name, kSharedReader);
    ASSERT_TRUE(reader.Open());
    ASSERT_NE(reader.Get(), nullptr);
    // The creator still maps the object, so only the name is gone. The reader's next Open fails
    // and must also give up the mapping it had, so code holding a pointer from before has to fetch
    // it again.
    RemoveName(name);
    EXPECT_THROW(reader.Open(), SharedException);
    EXPECT_EQ(reader.Get(), nullptr) << "a value into the old mapping would dangle";
    EXPECT_EQ(reader.GetAddress(), nullptr);
}

TEST(SharedType, ExistingWriterNeverCreatesNorGrows)
{
    const wxString name = UniqueName("existing");
    SharedType<Block> early(name, kSharedExistingWriter);
    EXPECT_THROW(early.Open(), SharedException);
    EXPECT_FALSE(NameExists(name)) << "a missing object is not created";
    EXPECT_EQ(early.Get(), nullptr);

    SharedType<Block> creator(name, kSharedWriter);
    ASSERT_TRUE(creator.Open());
    // The same handle failed above; a failed Open does not spoil it, and it succeeds once the
    // object is there.
    ASSERT_TRUE(early.Open());
    EXPECT_TRUE(early.IsWritable());
    early->words[63] = 5; // a read-only mapping would fault here
    EXPECT_EQ(creator->words[63], 5u);

    // Block takes 256 bytes and 4352 are asked for. The extra 4096 reach past the object's only
    // page where pages are 4 KiB, and an existing writer has to refuse instead of enlarging the
    // object.
    SharedTypeBase larger(name, kSharedExistingWriter);
    EXPECT_THROW(larger.Open(sizeof(Block) + 4096), SharedException);
}

TEST(SharedType, ObjectOfAnotherUserUnderOurNameIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const wxString name = UniqueName("foreign");
    // The child leaves by _exit on every path, so it neither goes on with the parent's test nor
    // runs the parent's exit handlers.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: once setuid has given up root, setgid would no longer be
        // permitted.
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

    // This runs as root, whom a mode of 0600 does not keep out, so the refusal cannot rest on
    // permission bits alone.
    for (int mode : {kSharedWriter, kSharedExistingWriter, kSharedReader}) {
        auto handle = std::make_unique<SharedType<Block>>(name, mode);
        EXPECT_THROW(handle->Open(), SharedException) << mode;
        handle.reset();
        EXPECT_TRUE(NameExists(name)) << "a refused object keeps its name";
    }
    // The child never destroyed its handle and the parent's handles were refused, so nothing else
    // removes this name.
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

    SharedType<SharedSyncInfo> publisher(name, kSharedExistingWriter);
    ASSERT_TRUE(publisher.Open());
    EXPECT_EQ(first->counter, 1u) << "only a writer that may create the block resets it";

    // This Open wipes the block under the first handle, which then reads 0 for both counter and
    // time without having done anything itself.
    SharedType<SharedSyncInfo> second(name, kSharedWriter);
    ASSERT_TRUE(second.Open());
    EXPECT_EQ(first->counter, 0u);
    EXPECT_EQ(first->time, 0);
}

TEST(SharedSyncInfo, ForeignUpdateSeenOnceAndNeverOwnOrZero)
{
    SharedSyncInfo info;
    info.Clear();
    // The cached value goes in and out: a call that finds another counter stores it even when it
    // answers false. Here 99 becomes 0, the own publication moves it to 1, that of process 20
    // moves it to 2 and answers true, and the repeat finds 2 already stored.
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
    // The children may end in any order, but all must be reaped before the counter is read, or
    // publications could still be under way.
    for (int p = 0; p < kProcesses; ++p) {
        int status = 0;
        wait(&status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Four children with 20000 publications each must give exactly 80000. An increment made of a
    // separate read and write would lose counts whenever two children overlap.
    EXPECT_EQ(block->counter, static_cast<std::uint32_t>(kProcesses * kEach));
}

// Ends a child process that a failed assertion left waiting.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard()
    {
        // Only a positive id names a single process: kill with 0 would hit the caller's process
        // group, and with -1 every process it may signal.
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The child plays a server that creates the block, reports through one pipe and waits on the
// other. Meanwhile the parent opens its own view 20 times and lets 60 short-lived handles come and
// go.
TEST(SharedType, ServerBlockSurvivesAnyNumberOfReopensInAnotherProcess)
{
    const wxString name = UniqueName("server");
    int ready[2];
    int go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    ChildGuard server;
    server.pid = fork();
    ASSERT_GE(server.pid, 0);
    if (server.pid == 0) {
        close(ready[0]);
        close(go[1]);
        auto* block = new SharedType<Block>(name, kSharedWriter);
        try {
            block->Open();
        } catch (...) {
            _exit(2);
        }
        (*block)->words[0] = 0x5E7;
        char byte = 1;
        // The byte is sent only after word 0 is set, so the parent never looks at a block without
        // its mark.
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
            _exit(3);
        // What the other process wrote after all its re-opens lands in this block.
        const bool seen = (*block)->words[3] == 777;
        // _exit runs no destructors, so the handle is deleted by hand; the parent checks
        // afterwards that the name is gone.
        delete block; // the creator takes the name with it
        _exit(seen ? 0 : 4);
    }
    // With its own copy of the write end open, the parent would wait forever in read if the server
    // died early. Closed, read returns 0 and the assertion fails. The server closes its copy of
    // go[1] for the same reason.
    close(ready[1]);
    close(go[0]);

    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    SharedType<Block> view(name, kSharedExistingWriter);
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(view.Open()) << round;
        for (int mode : {kSharedWriter, kSharedExistingWriter, kSharedReader}) {
            // If the name had been lost, the writer in this list would quietly create a new block
            // whose word 0 is 0, which the check for 0x5E7 catches.
            SharedType<Block> passing(name, mode);
            ASSERT_TRUE(passing.Open()) << round << " " << mode;
            ASSERT_EQ(passing->words[0], 0x5E7u) << "a fresh block under the server's name, round " << round;
        }
        ASSERT_TRUE(NameExists(name)) << round;
    }
    view->words[3] = 777;
    ASSERT_EQ(write(go[1], &byte, 1), 1);
    close(go[1]);
    int status = 0;
    ASSERT_EQ(waitpid(server.pid, &status, 0), server.pid);
    // The server is already reaped, and its id may be given to another process, so the guard must
    // not signal it any more.
    server.pid = -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(NameExists(name));
}

TEST(SharedType, AFullDevShmRefusesTheObjectWhenItIsMadeAndSaysSo)
{
    // unshare(0) changes nothing; it only shows whether the call is allowed here at all.
    if (geteuid() != 0 || unshare(0) != 0)
        GTEST_SKIP() << "needs root for a small /dev/shm of its own";
    // One MiB is sixteen times the 64 KiB mount. Setting a file's size on tmpfs reserves no pages,
    // so such an object could be sized without an error and fail only when touched; Open has to
    // notice that itself and throw.
    struct Large {
        std::uint8_t bytes[1 << 20];
    };
    const wxString name = UniqueName("full");
    // A child in its own mount namespace with a 64 KiB /dev/shm.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: the new namespace comes first, then its mounts are made private, and
        // only then is the small tmpfs mounted, so that it does not spread to the /dev/shm of the
        // host.
        if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("qvxtest", "/dev/shm", "tmpfs", 0, "size=64k") != 0)
            _exit(77);
        try {
            SharedType<Large> block(name, kSharedWriter);
            block.Open();
            std::memset(block.Get(), 1, sizeof(Large)); // a bus error when the pages are not there
            _exit(1);
        } catch (const SharedException& e) {
            const std::string text = e.what();
            _exit(text.find("/dev/shm is full") != std::string::npos && text.find(name.utf8_string()) != std::string::npos
                      ? 0
                      : 2);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A bus error in the child shows up here as an end by signal, not as an exit code.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the object was made and filled; 2: the message does not say what is full";
}
