#pragma once
// A process that looks like one of the tool chain's programs from /proc: its
// program file has the program's name (a copy of the shell that waits) and its
// arguments are the ones given. For tests of checks that trust a process only
// for what /proc says of it.
#include <string>
#include <sys/types.h>
#include <vector>

namespace qvx::testsupport {

class FakeProgram {
public:
    // Copies the shell into `folder` as `name` and starts it with `arguments`;
    // returns once /proc shows all of them.
    FakeProgram(const std::string& folder, const std::string& name, const std::vector<std::string>& arguments);
    ~FakeProgram(); // kills it and its shell's child
    FakeProgram(const FakeProgram&) = delete;
    FakeProgram& operator=(const FakeProgram&) = delete;

    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

} // namespace qvx::testsupport
