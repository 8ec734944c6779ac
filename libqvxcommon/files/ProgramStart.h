#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace qvx::common {

// Starting another program, the one way every program of the tool chain does
// it: an argument vector (never a shell, so blanks and quotes in an argument
// survive), standard output and error shared with the caller, no other open
// file of the caller inherited. The child is reaped at once: the program runs
// as a grandchild that the system adopts, so no zombie is left behind and no
// SIGCHLD handler is needed.

struct ProgramStartResult {
    bool started = false;
    pid_t pid = -1; // the started program's process id
    std::string error; // why it did not start
};

struct ProgramStartOptions {
    int standardInput = -1; // a descriptor that becomes the program's standard input; -1 keeps ours
    // A session of its own (setsid): the terminal's Ctrl-C and hang-up no
    // longer reach it (qvx_record --background).
    bool newSession = false;
};

// The names of the tool chain's programs; only these may be started by name.
const std::vector<std::string>& ToolChainProgramNames();
bool IsToolChainProgram(std::string_view name);

// Starts the tool-chain program `name` (a plain name such as "qvx_check")
// from the running program's folder (GetProgramFolder); argv[0] is its full
// path, `arguments` follow. Any other name is refused with a message, so a
// name that arrives from outside can never select another program.
ProgramStartResult StartToolChainProgram(std::string_view name, const std::vector<std::string>& arguments,
                                         const ProgramStartOptions& options = {});
// The same from an explicit folder.
ProgramStartResult StartToolChainProgramIn(const std::string& folder, std::string_view name,
                                           const std::vector<std::string>& arguments,
                                           const ProgramStartOptions& options = {});

// The one program outside the tool chain that may be started (the manual
// reader): found by FindProgramFile (an absolute path, a path with "/", or a
// bare name along PATH).
ProgramStartResult StartExternalProgram(const std::string& program, const std::vector<std::string>& arguments,
                                        const ProgramStartOptions& options = {});

} // namespace qvx::common
