#pragma once

#include "libqvxcommon/testing/TempFolder.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qvx::testsupport {

// What the programs a test starts share with nothing else: a folder of their own
// (the working folder, with "home" and "tmp" inside as HOME and TMP), the
// simulated analyzer's scenario file and command log, and a remote channel group
// of their own, so that tests run in parallel with everything else on the
// machine. The folder stays when the test failed.
//
//   Sandbox sandbox;
//   sandbox.SetScenario(text);
//   Process recorder(sandbox, "qvx_record", {"-b", "19200"});
class Sandbox {
public:
    Sandbox();

    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& Dir() const { return folder_.Path(); }
    std::string Path(const std::string& name) const { return folder_.File(name); }
    // Writes a file into the folder (binary) and returns its path.
    std::string WriteFile(const std::string& name, const std::string& bytes) const;
    const std::string& HomeDir() const { return home_; }
    const std::string& TempDir() const { return temp_; }

    // The simulated analyzer the programs see (QVX_SIMULATOR); without a
    // scenario they see none.
    void SetScenario(const std::string& text);
    const std::string& ScenarioPath() const { return scenario_; }

    // The commands the simulated analyzers received, in order ("6w", ...),
    // without the serial numbers.
    const std::string& CommandLogPath() const { return commandLog_; }
    std::vector<std::string> Commands() const;
    bool WaitForCommandCount(const std::string& command, int count, std::chrono::milliseconds timeout) const;

    const std::string& ChannelGroup() const { return channelGroup_; }

    // Extra environment of the next starts (set, or removed from what the
    // programs would inherit).
    void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
    void UnsetEnv(const std::string& name) { env_[name] = std::nullopt; }

    // The environment a program of this sandbox starts with ("NAME=value"):
    // the test's own without its QVX_ and XDG_ folder variables, the program
    // folder first on PATH, the sandbox's folders, scenario, log and channel,
    // then the extras.
    std::vector<std::string> Environment() const;

private:
    TempFolder folder_;
    std::string home_;
    std::string temp_;
    std::string scenario_;
    bool haveScenario_ = false;
    std::string commandLog_;
    std::string channelGroup_;
    std::map<std::string, std::optional<std::string>> env_;
};

} // namespace qvx::testsupport
