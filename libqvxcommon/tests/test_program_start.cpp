/*
 * Starts real programs and looks at the traces they leave, since the caller gets no exit status to
 * check. A started program runs on by itself, so a test waits for a file it should create and then
 * inspects that file. StartToolChainProgramIn accepts a fixed list of names within a given folder,
 * and StartExternalProgram searches the path. NoChildLeft checks after a start that the caller has
 * nothing to reap, and further tests cover argument passing, inherited descriptors and sessions.
 */
#include "libqvxcommon/files/ProgramStart.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qvx::common;
namespace fs = std::filesystem;

namespace {

bool WaitForFile(const fs::path& path)
{
    // Polls for up to 1000 times 10 ms, about ten seconds, so a slow machine passes and a program
    // that failed ends the wait.
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// True when this process has no child left to reap (none running, no zombie).
bool NoChildLeft()
{
    int status = 0;
    // waitpid gives 0 while a child still runs and a pid when it has just reaped one; both mean a
    // child was left. With none it fails with ECHILD. errno is read after the failure alone, as it
    // means nothing otherwise.
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// A record stream of a header block alone: qvx_format opens its output file
// only for a stream it can read.
struct HeaderInput {
    qvx::testsupport::TempFolder folder{"header-input"};
    // Needs folder to exist first, so the order of the two members matters. O_CLOEXEC keeps this
    // descriptor out of started programs; the input is handed over through the options.
    int fd = open(folder.Write("stream", qvx::testsupport::StandardHeader()).c_str(), O_RDONLY | O_CLOEXEC);
    // Runs before the folder member is destroyed, so the file is closed before its folder goes.
    ~HeaderInput() { close(fd); }
};

} // namespace

TEST(ProgramStart, OnlyPlainToolChainNamesAreStarted)
{
    // The name must match exactly: blanks around it, an extension, any path or shell text behind a
    // known name all fail, even where the path would lead back to a listed program.
    const char* refused[] = {"",
                             "sh",
                             "qvx_check ",
                             " qvx_check",
                             "../bin/qvx_check",
                             "/bin/sh",
                             "qvx_check.exe",
                             "qvx_check/../../sh",
                             "qvx_region",
                             "qvx_check;sh"};
    for (const char* name : refused) {
        const ProgramStartResult result = StartToolChainProgramIn(qvx::testsupport::ProgramFolder(), name, {});
        EXPECT_FALSE(result.started) << name;
        EXPECT_NE(result.error.find("not a program of the tool chain"), std::string::npos) << result.error;
    }
    EXPECT_TRUE(IsToolChainProgram("qvx_check"));
    EXPECT_TRUE(IsToolChainProgram("qvx_serv"));
    // Adding a program to the list or removing one has to change this number too.
    EXPECT_EQ(ToolChainProgramNames().size(), 13u);
}

TEST(ProgramStart, ArgumentsWithBlanksAndQuotesArriveAsGivenAndTheChildIsReaped)
{
    qvx::testsupport::TempFolder temp;
    const fs::path folder = temp.Path();
    // Blanks, both kinds of quotes, a command substitution and a semicolon: passing through a
    // shell or splitting at blanks would change this name.
    const fs::path output = folder / "out put 'q' \"d\" $(x) ;.txt";
    HeaderInput input;
    ProgramStartOptions options;
    options.standardInput = input.fd;
    const ProgramStartResult result =
        StartToolChainProgramIn(qvx::testsupport::ProgramFolder(), "qvx_format", {"-o", output.string()}, options);
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_GT(result.pid, 0);
    // Asked straight after the start, while the program may still run: had it been a direct child
    // of the test, waitpid would find it here.
    EXPECT_TRUE(NoChildLeft()) << "the caller must not be left with a child to reap";
    EXPECT_TRUE(WaitForFile(output)) << "the output name reached the program as one argument";
    // An argument split into pieces would leave files under other names, so exactly one entry may
    // exist.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST(ProgramStart, AMissingProgramIsReportedNotStarted)
{
    qvx::testsupport::TempFolder temp;
    const fs::path folder = temp.Path();
    const ProgramStartResult inEmptyFolder = StartToolChainProgramIn(folder.string(), "qvx_check", {});
    EXPECT_FALSE(inEmptyFolder.started);
    EXPECT_NE(inEmptyFolder.error.find("Cannot start"), std::string::npos);
    // A file that is there but cannot be run: exec fails in the child and the caller hears of it.
    const fs::path script = folder / "qvx_check";
    {
        // The unnamed stream is closed at the end of the statement, so the script is complete and
        // no longer open for writing when it is started.
        std::ofstream(script) << "#!/nonexistent/interpreter\n";
    }
    // The execute permission is set, so the start fails because of the missing interpreter and not
    // because of the file mode.
    fs::permissions(script, fs::perms::owner_all);
    const ProgramStartResult broken = StartToolChainProgramIn(folder.string(), "qvx_check", {});
    EXPECT_FALSE(broken.started);
    EXPECT_NE(broken.error.find("Cannot start"), std::string::npos) << broken.error;
    EXPECT_TRUE(NoChildLeft());
}

TEST(ProgramStart, OneExternalProgramAlongThePath)
{
    qvx::testsupport::TempFolder temp;
    const fs::path folder = temp.Path();
    const fs::path file = folder / "a b \"c\".pdf";
    // touch is given without a folder, so it must be found along the path; the quoted name arrives
    // as one argument here too.
    const ProgramStartResult result = StartExternalProgram("touch", {file.string()});
    ASSERT_TRUE(result.started) << result.error;
    EXPECT_TRUE(WaitForFile(file));
    EXPECT_TRUE(NoChildLeft());
    EXPECT_FALSE(StartExternalProgram("no-such-reader-qvx", {}).started);
}

TEST(ProgramStart, TheStartedProgramInheritsNoOpenFileOfTheCaller)
{
    qvx::testsupport::TempFolder temp;
    const fs::path folder = temp.Path();
    const fs::path list = folder / "fds.txt";
    // A descriptor without close-on-exec, as a careless library might leave one,
    // numbered above what the listing program opens itself.
    const int leaked = 100;
    const int opened = open("/dev/null", O_RDONLY);
    // dup2 never copies the close-on-exec flag, so descriptor 100 would survive an exec unless the
    // start closes it.
    ASSERT_EQ(dup2(opened, leaked), leaked);
    close(opened);
    // The argument after the script becomes $0, so the path needs no quoting inside the script.
    // Writing to a .part name and renaming it makes the list appear complete at once; WaitForFile
    // could otherwise see a half-written file.
    const ProgramStartResult result =
        StartExternalProgram("sh", {"-c", "ls /proc/self/fd > \"$0.part\" && mv \"$0.part\" \"$0\"", list.string()});
    ASSERT_TRUE(result.started) << result.error;
    ASSERT_TRUE(WaitForFile(list));
    std::ifstream in(list);
    std::string fd;
    std::vector<std::string> fds;
    while (in >> fd)
        fds.push_back(fd);
    close(leaked);
    EXPECT_EQ(std::count(fds.begin(), fds.end(), std::to_string(leaked)), 0) << "descriptor " << leaked << " leaked";
}

TEST(ProgramStart, ANewSessionLeavesTheCallersTerminal)
{
    // A detached program: the terminal's signals of the caller's session no
    // longer reach it.
    qvx::testsupport::TempFolder temp;
    const fs::path file = fs::path(temp.Path()) / "session.txt";
    for (const bool newSession : {false, true}) {
        ProgramStartOptions options;
        options.newSession = newSession;
        // Field 6 of /proc/<pid>/stat is the session id, and $$ is the pid of the shell itself.
        // Cutting at blanks works because the program name in field 2, (sh), has none.
        const ProgramStartResult result = StartExternalProgram(
            "sh", {"-c", "cut -d' ' -f6 /proc/$$/stat > \"$0.part\" && mv \"$0.part\" \"$0\"", file.string()}, options);
        ASSERT_TRUE(result.started) << result.error;
        ASSERT_TRUE(WaitForFile(file));
        long sid = 0;
        std::ifstream(file) >> sid;
        // Without this the second round would find the file of the first and read its session.
        fs::remove(file);
        EXPECT_EQ(sid == getsid(0), !newSession) << "session " << sid;
        // The leader of a new session has a session id equal to its own pid. This also shows that
        // the reported pid is that of the program and not of a helper process in between.
        EXPECT_EQ(sid == result.pid, newSession);
    }
}
