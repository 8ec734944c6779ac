#pragma once

#include "libqvxcommon/core/LogEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qvx::testing_tools {

using qvx::common::LogEvent;

struct ToolResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

struct RunOptions {
    std::vector<std::string> env; // extra NAME=value entries
    std::string workDir; // empty: the test's own
    long closeOutputAfter = -1; // close our end of the output pipe after so many bytes
};

// Runs a program of the build's program folder through real pipes: input on
// its standard input, both outputs collected, the exit code returned.
ToolResult RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                   const RunOptions& options = {});

// Runs a shell pipe line of programs (names are resolved in the program folder).
ToolResult RunPipeline(const std::string& commandLine, const std::string& input, const RunOptions& options = {});

LogEvent MakeEvent(uint8_t type, uint64_t ns, uint16_t data = 0, uint8_t logic = 0, uint8_t valid = 0,
                   uint32_t number = 0, uint16_t error = 0);

// A header block made of the given text, zero-padded to 3072 bytes.
std::string HeaderBlock(const std::string& text);
// The usual header of our tests: version, highres 1, the given start time and extra lines.
std::string StandardHeader(uint32_t startTime = 0, const std::string& extra = "");
std::string EventBytes(const std::vector<LogEvent>& events);
std::vector<LogEvent> ParseEvents(const std::string& bytes);

// A fresh folder under the test output folder, unique per process and name.
std::string MakeTempFolder(const std::string& name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

} // namespace qvx::testing_tools

namespace qvx::testing_tools {

// A shell pipe line in a process group of its own, as a terminal runs one, so a
// test can send it the terminal's Ctrl-C.
class PipelineProcess {
public:
    // withInput: the test writes the pipe line's standard input (else /dev/null).
    PipelineProcess(const std::string& commandLine, const std::vector<std::string>& env, bool withInput = false);
    ~PipelineProcess();
    void WriteInput(const std::string& bytes);
    void CloseInput();
    // Reads standard output until it holds at least n bytes or the timeout passes.
    bool WaitForBytes(std::size_t n, int timeoutMs);
    // Reads standard output until it holds at least `lines` line ends or the timeout passes.
    bool WaitForLines(std::size_t lines, int timeoutMs);
    void SignalGroup(int sig);
    // Reads to the end and returns the shell's exit code.
    int Wait();
    const std::string& Output() const { return out_; }
    const std::string& Errors() const { return err_; }

private:
    bool ReadSome(int timeoutMs);
    int pid_ = -1;
    int inFd_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
};

} // namespace qvx::testing_tools
