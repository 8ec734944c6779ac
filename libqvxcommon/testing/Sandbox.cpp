/*
 * Gives the programs of a test a private folder and builds the environment that leads them into
 * it. The constructor fixes the paths and the channel group; Environment is put together anew at
 * each process start, so a scenario or extra variable set later reaches only programs started
 * after it. What the programs did is read back from the command log.
 */
#include "libqvxcommon/testing/Sandbox.h"

#include "libqvxcommon/testing/Process.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace qvx::testsupport {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Folders a program would otherwise take from the user running the tests.
bool IsUserFolderVariable(const std::string& entry)
{
    for (const char* name : {"XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_STATE_HOME="}) {
        if (StartsWith(entry, name))
            return true;
    }
    return false;
}

} // namespace

Sandbox::Sandbox()
{
    static std::atomic<int> counter{0};
    home_ = folder_.File("home");
    temp_ = folder_.File("tmp");
    std::filesystem::create_directories(home_);
    std::filesystem::create_directories(temp_);
    scenario_ = folder_.File("scenario.txt");
    commandLog_ = folder_.File("commands.log");
    // The pid tells test programs apart, the counter the sandboxes within one: "test-4711-1", then
    // "test-4711-2".
    channelGroup_ = "test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::string Sandbox::WriteFile(const std::string& name, const std::string& bytes) const
{
    return folder_.Write(name, bytes);
}

void Sandbox::SetScenario(const std::string& text)
{
    folder_.Write("scenario.txt", text);
    haveScenario_ = true;
}

std::vector<std::string> Sandbox::Commands() const
{
    std::vector<std::string> commands;
    std::istringstream in(ReadFile(commandLog_));
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        // Drops what stands before the first tab: "A7", a tab and "6w" give "6w". A line without a
        // tab is kept whole.
        commands.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return commands;
}

bool Sandbox::WaitForCommandCount(const std::string& command, int count, std::chrono::milliseconds timeout) const
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int n = 0;
        for (const auto& c : Commands())
            n += c == command;
        // Counted before the clock is checked, so even a timeout of zero looks once. More commands
        // than asked for also suffice.
        if (n >= count)
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<std::string> Sandbox::Environment() const
{
    std::map<std::string, std::optional<std::string>> set;
    std::string path = "/usr/bin:/bin";
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (StartsWith(entry, "PATH="))
            path = entry.substr(5);
        else if (!StartsWith(entry, "QVX_") && !IsUserFolderVariable(entry))
            environment.push_back(entry);
    }
    set["PATH"] = ProgramFolder() + ":" + path;
    set["HOME"] = home_;
    set["TMP"] = temp_;
    set["TMPDIR"] = temp_;
    set["QVX_SIMULATOR_LOG"] = commandLog_;
    set["QVX_REMOTE_CHANNEL"] = channelGroup_;
    if (haveScenario_)
        set["QVX_SIMULATOR"] = scenario_;
    // Applied last, so that an extra overrides any of the values above, even PATH or HOME.
    for (const auto& [name, value] : env_)
        set[name] = value;

    // Removes each inherited entry whose name is in `set`, so no name appears twice. A name
    // without a value is removed here and not added below, which is how UnsetEnv works.
    std::erase_if(environment, [&](const std::string& entry) {
        const auto equals = entry.find('=');
        return set.count(entry.substr(0, equals)) != 0;
    });
    for (const auto& [name, value] : set) {
        if (value)
            environment.push_back(name + "=" + *value);
    }
    return environment;
}

} // namespace qvx::testsupport
