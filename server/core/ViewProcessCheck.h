#pragma once

#include "server/core/OpenViewList.h"

#include <map>
#include <string>
#include <sys/types.h>

namespace qvx::server {

// Whether the process `pid` is a live view of the server `serverPid`: a
// process of this user whose program file is named `program` and that was
// started with "-x" and the server's process id (the server starts its views
// so, and a view opens its new windows so). A state report naming any other
// process is not a view of ours and must not plant an entry in the project.
bool IsViewOfServer(pid_t pid, const std::string& program, pid_t serverPid);

// True when no process `pid` runs any more: none is there, or only its
// zombie, whose program file /proc no longer shows.
bool ProcessEnded(pid_t pid);

// The views of one server: those it started itself and those it has seen
// live. A view may end before the server reads its last report; that report
// still counts when its process has ended and was known here under the same
// program name. A process now running under that id is judged by /proc alone.
class ViewProcesses : public ViewProcessQuery {
public:
    explicit ViewProcesses(pid_t serverPid) : serverPid_(serverPid) {}

    // A view this server started: `program` is its program file (a path or a name).
    void Started(pid_t pid, const std::string& program);
    bool IsView(pid_t pid, const std::string& program);

    // ViewProcessQuery
    bool IsRunning(long pid, const std::string& program) override;
    bool IsKnown(long pid) override { return known_.count(static_cast<pid_t>(pid)) != 0; }

private:
    pid_t serverPid_;
    std::map<pid_t, std::string> known_;
};

} // namespace qvx::server
