#pragma once

#include "libqvxcommon/testing/Sandbox.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace qvx::testsupport {

// A bare name is a program of that folder; a path is taken as it is.
std::string ProgramPath(const std::string& name);

struct ProcessOptions {
    bool pipeStdin = true; // else /dev/null
    bool pipeStdout = true; // else a file of the sandbox (a detached child would hold a pipe open)
    bool ownProcessGroup = false; // as a terminal runs a pipe line, so SignalGroup reaches all of it
    long closeStdoutAfter = -1; // stop reading standard output after so many bytes (a reader that went away)
    std::string workDir{}; // empty: the sandbox folder
};

// A shell pipe line ("qvx_record | qvx_format"), run by bash with pipefail in a
// process group of its own; bare program names are found in the program folder.
struct Pipeline {
    std::string commandLine;
};

// One running program of the tree (or any other) in a sandbox: its standard
// input a pipe the test writes, its standard output a pipe the test reads (or a
// file), its standard error a file of the sandbox. It starts with the default
// signal dispositions, as from a shell. A process still running at the end is
// killed.
class Process {
public:
    Process(Sandbox& sandbox, const std::string& program, const std::vector<std::string>& arguments,
            ProcessOptions options = {});
    Process(Sandbox& sandbox, const Pipeline& line, ProcessOptions options = {});
    ~Process();

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    pid_t Pid() const { return pid_; }
    void Signal(int sig) const;
    // To its whole process group (ownProcessGroup).
    void SignalGroup(int sig) const;

    // Writes all the bytes to its standard input, reading its output meanwhile;
    // stops early when it no longer reads. CloseStdin gives it the end of input.
    void WriteStdin(const std::string& bytes);
    void CloseStdin();
    // Waits until the program has read all that was written to its standard
    // input (the pipe holds nothing more); false when it did not in time.
    bool WaitForStdinRead(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Stops reading its standard output (a reader that went away).
    void CloseStdout();

    // Reads standard output until at least n bytes, or `lines` line ends, are
    // there, or the timeout passes.
    bool WaitForOutput(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool WaitForOutputLines(std::size_t lines, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Reads standard output until the text appears in standard error (or the timeout).
    bool WaitForError(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Waits for the exit and reads the rest of the output; the exit status
    // (0..255, 128 + N after signal N), or -1 when it did not end in time.
    int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    const std::string& Output() const { return out_; }
    std::string ErrorText() const;

private:
    void Start(const std::string& program, const std::vector<std::string>& arguments);
    // One round: writes pending input, reads output; waits at most timeoutMs.
    void Pump(int timeoutMs);

    Sandbox& sandbox_;
    ProcessOptions options_;
    pid_t pid_ = -1;
    int stdinFd_ = -1;
    int stdoutFd_ = -1;
    std::string pendingInput_;
    std::string errPath_;
    std::string outPath_;
    std::string out_;
    int status_ = -1;
};

struct RunResult {
    int status = -1; // as Process::Wait
    std::string out;
    std::string err;
};

// Runs a program to its end with the bytes as its whole input.
RunResult RunProgram(Sandbox& sandbox, const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input = {}, const ProcessOptions& options = {},
                     std::chrono::milliseconds timeout = std::chrono::seconds(120));
// The same in a sandbox of its own, for a run that needs nothing of one.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& input = {}, const ProcessOptions& options = {});
RunResult RunPipeline(Sandbox& sandbox, const std::string& commandLine, const std::string& input = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(120));
RunResult RunPipeline(const std::string& commandLine, const std::string& input = {});

} // namespace qvx::testsupport
