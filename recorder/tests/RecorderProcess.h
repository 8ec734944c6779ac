#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// Runs the real qvx_record against the simulated analyzer: its own scenario
// file, command log, remote channel group and working folder per test, so that
// tests run in parallel with everything else.
class RecorderSandbox {
public:
    RecorderSandbox();
    ~RecorderSandbox();

    const std::string& Dir() const { return dir; }
    std::string Path(const std::string& name) const { return dir + "/" + name; }
    void WriteFile(const std::string& name, const std::string& text) const;
    static std::string ReadFile(const std::string& path);

    // The scenario the recorders of this sandbox see (QVX_SIMULATOR).
    void SetScenario(const std::string& text);
    // Extra environment of the next starts.
    std::map<std::string, std::string> env;

    // Commands the simulated analyzers received, in order ("6w", ...).
    std::vector<std::string> Commands() const;
    bool WaitForCommandCount(const std::string& command, int count, std::chrono::seconds timeout) const;

    std::string logPath;
    std::string scenarioPath; // empty: no simulated analyzer at all
    std::string channelGroup;

private:
    std::string dir;
};

// One qvx_record process with its standard streams.
class RecorderProcess {
public:
    struct Options {
        bool pipeStdout = true; // else standard output is a file in the sandbox
        bool pipeStdin = true; // else /dev/null
    };

    RecorderProcess(RecorderSandbox& sandbox, std::vector<std::string> arguments);
    RecorderProcess(RecorderSandbox& sandbox, std::vector<std::string> arguments, Options options);
    ~RecorderProcess();

    RecorderProcess(const RecorderProcess&) = delete;
    RecorderProcess& operator=(const RecorderProcess&) = delete;

    pid_t Pid() const { return pid; }
    void Signal(int sig) const;
    // Writes to its standard input; CloseStdin gives it the end of input.
    void WriteStdin(const std::string& text);
    void CloseStdin();
    // Stops reading its standard output (a reader that went away).
    void CloseStdout();

    // Reads standard output until at least n bytes are there (or the timeout).
    bool WaitForOutput(std::size_t n, std::chrono::seconds timeout = std::chrono::seconds(20));
    // Reads standard error until the text appears (or the timeout).
    bool WaitForError(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(20));
    // Waits for the exit and reads the rest of the output; the exit status
    // (0..255), or -1 when it did not end in time (it is then killed).
    int Wait(std::chrono::seconds timeout = std::chrono::seconds(30));

    const std::string& Output() const { return out; }
    std::string ErrorText() const;

private:
    void Pump(int timeoutMs);

    RecorderSandbox& sandbox;
    pid_t pid = -1;
    int stdinFd = -1;
    int stdoutFd = -1;
    std::string errPath;
    std::string out;
    int status = -1;
};

// Runs qvx_record to its end: exit status, standard output, standard error.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};
// pipeStdout false: standard output goes to a file of the sandbox (for a run
// that leaves a detached child behind, which would hold a pipe open).
RunResult RunRecorder(RecorderSandbox& sandbox, std::vector<std::string> arguments,
                      std::chrono::seconds timeout = std::chrono::seconds(30), bool pipeStdout = true);

// The record stream: its header and the events after it.
struct RecordStream {
    bool headerOk = false;
    std::string headerText;
    qvx::common::RecordHeader header;
    std::vector<qvx::common::LogEvent> events;
    std::size_t trailingBytes = 0; // bytes after the last whole event
};
RecordStream ParseStream(const std::string& bytes);
