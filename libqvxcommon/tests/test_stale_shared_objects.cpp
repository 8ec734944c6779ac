/*
 * Checks the sweep that removes abandoned shared objects from /dev/shm. An object may go only if
 * its name has one of the known forms, it is older than the grace time, it belongs to the user and
 * no live process has it open or mapped. The fixture makes objects with a chosen age, and the
 * tests mostly break one condition at a time, then run the sweep and look for the name. What the
 * sweep leaves behind, the fixture removes.
 */
#include "libqvxcommon/ipc/StaleSharedObjects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <vector>

using namespace qvx::ipc;

namespace {

TEST(SharedObjectName, OnlyTheNamesOurProgramsGiveTheirObjects)
{
    struct Case {
        const char* name;
        bool ours;
    };
    // A 32-bit CRC has at most ten digits, 4294967295 being the largest, so the entry with eleven
    // digits is refused.
    const Case cases[] = {
        {"qvx-log-3576980292", true},
        {"qvx-info-1493654226", true},
        {"qvx-sync.0", true},
        {"qvx-cmdline.2212294583", true},
        {"qvx-cmdline.2212294583-1051920138", true},
        {"qvx-log-4242.2212294583", false}, // a record file
        {"qvx-log-4242.2212294583-3", false},
        {"qvx-log-", false},
        {"qvx-log-12a", false},
        {"qvx-log-12345678901", false},
        {"qvx-sync.", false},
        {"qvx-cmdline.12-", false},
        {"qvx-cmdline.-12", false},
        {"qvx-bench-dump-4242", false},
        {"qvx-test-count-4242", false},
        {"xqvx-log-12", false},
        {"qvx4242", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSharedObjectName(c.name), c.ours) << c.name;
}

// Objects of our names above every CRC, so that no program's object is met;
// each removed again at the end.
class StaleObjects : public ::testing::Test {
protected:
    // Names the sweep has already removed merely fail to unlink here, which does no harm.
    ~StaleObjects() override
    {
        for (const std::string& name : made_)
            shm_unlink(("/" + name).c_str());
        for (const int fd : fds_)
            close(fd);
    }

    // A 4-byte object, last changed `age` seconds ago; its descriptor stays
    // open when `keepOpen`.
    std::string Make(const char* prefix, std::time_t age, bool keepOpen = false, const std::string& suffix = {})
    {
        // The number has ten digits, so it passes as ours, but lies above 4294967295. Process 4242
        // with two objects already made gets 9000042422. The factor of 10 leaves each process ten
        // numbers before they run into those of the next id.
        const std::string name =
            prefix + std::to_string(9000000000LL + static_cast<long long>(getpid()) * 10 + made_.size()) + suffix;
        const int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        EXPECT_GE(fd, 0) << name;
        made_.push_back(name);
        EXPECT_EQ(ftruncate(fd, 4), 0);
        // The times are set after ftruncate, which would otherwise stamp the object with the
        // present moment.
        const timespec times[2] = {{std::time(nullptr) - age, 0}, {std::time(nullptr) - age, 0}};
        EXPECT_EQ(futimens(fd, times), 0);
        if (keepOpen)
            fds_.push_back(fd);
        else
            close(fd);
        return name;
    }

    static bool Exists(const std::string& name)
    {
        struct stat info {};
        // Looks at the entry without opening it, so the check itself never becomes a holder.
        return lstat(("/dev/shm/" + name).c_str(), &info) == 0;
    }

    // Only what this test made is old enough for the grace the test uses.
    static constexpr std::time_t kAge = 7200;
    static constexpr std::time_t kGrace = 3600;

private:
    std::vector<std::string> made_;
    std::vector<int> fds_;
};

TEST_F(StaleObjects, OnlyOldOnesOfOursThatNoLiveProcessHoldsGo)
{
    const std::string stale = Make("qvx-log-", kAge);
    const std::string staleInfo = Make("qvx-info-", kAge);
    const std::string young = Make("qvx-log-", 60);
    const std::string open = Make("qvx-sync.", kAge, true);
    const std::string mapped = Make("qvx-info-", kAge);
    // This process itself holds this object and the open one, so the search for holders must not
    // leave out the caller.
    const int fd = shm_open(("/" + mapped).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    void* address = mmap(nullptr, 4, PROT_READ, MAP_SHARED, fd, 0);
    ASSERT_NE(address, MAP_FAILED);
    close(fd); // the mapping alone holds it
    // Old and held by nobody, so only the form of its name can save it.
    const std::string recordFile = Make("qvx-log-", kAge, false, ".2212294583");

    // At least two, because the sweep may also find real leftovers of this user.
    EXPECT_GE(RemoveStaleSharedObjects(kGrace), 2);
    EXPECT_FALSE(Exists(stale));
    EXPECT_FALSE(Exists(staleInfo));
    EXPECT_TRUE(Exists(young)) << "may be between its creation and its mapping";
    EXPECT_TRUE(Exists(open)) << "a descriptor holds it";
    EXPECT_TRUE(Exists(mapped)) << "a mapping holds it";
    EXPECT_TRUE(Exists(recordFile)) << "record files are left to their own cleaning";
    munmap(address, 4);
}

TEST_F(StaleObjects, AnObjectGoesOnceTheProcessThatHeldItIsKilled)
{
    const std::string name = Make("qvx-log-", kAge);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int fd = shm_open(("/" + name).c_str(), O_RDWR, 0);
        void* address = fd < 0 ? MAP_FAILED : mmap(nullptr, 4, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (address == MAP_FAILED)
            _exit(2);
        close(fd);
        const char go = 1;
        // Sent only once the mapping exists; an earlier byte would let the parent sweep an object
        // that nobody holds yet.
        if (write(ready[1], &go, 1) != 1)
            _exit(3);
        // Keeps the mapping alive until the parent's SIGKILL; the child never gets to the
        // fixture's destructor, which would unlink the name.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char go = 0;
    ASSERT_EQ(read(ready[0], &go, 1), 1);
    close(ready[0]);

    RemoveStaleSharedObjects(kGrace);
    EXPECT_TRUE(Exists(name)) << "a live process of ours maps it";
    kill(child, SIGKILL);
    int status = 0;
    // kill returns before the child is gone. Only after waitpid is its mapping sure to be
    // released, so the second sweep has to wait for it.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    RemoveStaleSharedObjects(kGrace);
    EXPECT_FALSE(Exists(name)) << "its holder is gone";
}

TEST_F(StaleObjects, AnotherUsersObjectStays)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give an object away";
    const std::string name = Make("qvx-log-", kAge);
    // Root could remove this object, and it is old and unheld, so only its owner can be what keeps
    // it.
    ASSERT_EQ(chown(("/dev/shm/" + name).c_str(), 65534, 65534), 0);
    const timespec old[2] = {{std::time(nullptr) - kAge, 0}, {std::time(nullptr) - kAge, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, ("/dev/shm/" + name).c_str(), old, 0), 0);
    RemoveStaleSharedObjects(kGrace);
    EXPECT_TRUE(Exists(name));
}

} // namespace
