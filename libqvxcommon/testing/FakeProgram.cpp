#include "libqvxcommon/testing/FakeProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvx::testsupport {

FakeProgram::FakeProgram(const std::string& folder, const std::string& name, const std::vector<std::string>& tail)
{
    const std::string program = (std::filesystem::path(folder) / name).string();
    // Copied beside it and renamed over it: an earlier fake of the same name may
    // still run, and a running program's file cannot be written (ETXTBSY).
    const std::string copy = program + ".new";
    std::filesystem::copy_file("/bin/bash", copy, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::rename(copy, program);
    std::vector<std::string> arguments{program, "-c", "sleep 60; :"};
    arguments.insert(arguments.end(), tail.begin(), tail.end());
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    // Its own process group, output to nowhere: its shell's child goes with it
    // and holds no pipe of the test's.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    EXPECT_EQ(posix_spawn(&pid_, program.c_str(), &files, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    // The start returns before the new program's arguments are in place:
    // wait until /proc shows all of them.
    const std::string proc = "/proc/" + std::to_string(pid_);
    for (int i = 0; i < 20000; ++i) {
        std::ifstream in(proc + "/cmdline", std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (std::count(text.begin(), text.end(), '\0') == static_cast<long>(arguments.size()))
            break;
        usleep(1000);
    }
}

FakeProgram::~FakeProgram()
{
    if (pid_ > 0) {
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

} // namespace qvx::testsupport
