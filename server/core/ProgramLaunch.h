#pragma once

#include "libqvxcommon/files/ProgramStart.h"
#include "server/settings/ViewLauncher.h"

#include <deque>
#include <string>
#include <vector>

namespace qvx::server {

// Starts a request of a settings document: argv[0] must name a program of
// the tool chain (a project or a message may start nothing else); the rest
// are its arguments, passed as they are.
common::ProgramStartResult StartRequest(const app::LaunchRequest& request,
                                        const common::ProgramStartOptions& options = {});

// True while the program of that process id runs (a program started here, so
// adopted: not our child).
bool ProgramAlive(pid_t pid);

// A program outside the tool chain that runs once at a time (the manual
// reader): a new start is refused while the last one still runs.
class SingleRun {
public:
    bool Running() const;
    void Started(pid_t pid) { pid_ = pid; }

private:
    pid_t pid_ = -1;
};

// The views that a reopen queued: started one at a time by the main window,
// a little apart, so they do not all come up at once.
class ViewQueue {
public:
    void Add(const app::LaunchRequest& request) { queue_.push_back(request); }
    bool Empty() const { return queue_.empty(); }
    // The request StartNext starts; only when not empty.
    const app::LaunchRequest& Next() const { return queue_.front(); }
    // Starts the next queued view; its result (nothing started when empty).
    common::ProgramStartResult StartNext();

private:
    std::deque<app::LaunchRequest> queue_;
};

// The script editor started by the server: its standard input is a pipe that
// the server keeps open while the editor runs and writes further script names
// into, each followed by one NUL. Only the standard input is redirected (an
// output nobody reads would fill its pipe). Writes never block and never
// raise SIGPIPE: a name that does not fit waits for the next Flush; an editor
// that has gone is started again with the name.
class EditorChannel {
public:
    enum class Result { Started, Sent, Failed };

    EditorChannel() = default;
    ~EditorChannel();
    EditorChannel(const EditorChannel&) = delete;
    EditorChannel& operator=(const EditorChannel&) = delete;

    // `startCommand` is the editor's whole start (with `path` as its last
    // argument when there is one), used when no editor runs.
    Result Open(const app::LaunchRequest& startCommand, const std::string& path, std::string& error);
    // Writes what is waiting; false when the editor has gone (it is forgotten).
    bool Flush();
    // Something is still waiting to be written.
    bool Pending() const { return !pending_.empty(); }
    // True while an editor started here runs and its pipe has a reader.
    bool Running();
    // Lets the editor go: the pipe is closed, the editor keeps running.
    void Forget();
    pid_t Pid() const { return pid_; }

private:
    bool WriteWithoutSigpipe();

    int pipe_ = -1;
    pid_t pid_ = -1;
    std::string pending_;
};

} // namespace qvx::server
