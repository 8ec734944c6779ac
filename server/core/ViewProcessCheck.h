#pragma once

#include <string>
#include <sys/types.h>

namespace qvx::server {

// Whether the process `pid` is a live view of the server `serverPid`: a
// process of this user whose program file is named `program` and that was
// started with "-x" and the server's process id (the server starts its views
// so, and a view opens its new windows so). A state report naming any other
// process is not a view of ours and must not plant an entry in the project.
bool IsViewOfServer(pid_t pid, const std::string& program, pid_t serverPid);

} // namespace qvx::server
