#pragma once

#include "libqvxcommon/ipc/SharedType.h"

#include <wx/string.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sys/types.h>

namespace qvx::app {

// Commands that a second qvx_record posts to the running ones of the same user.
enum RemoteCommand : int { RemoteNone = 0, RemoteQuit = 1, RemoteStart = 2, RemoteStop = 3 };

// The per-user command block: a change counter and the last command.
struct Info {
    std::uint32_t counter; // raised after every posted command, never reset
    std::uint32_t command;
};
static_assert(sizeof(Info) == 8);

// The name of the command block: "qvx-cmdline." + CRC of the login name. The
// environment variable QVX_REMOTE_CHANNEL, when set, selects a separate channel
// of the same user (so that groups of recorders do not hear each other).
wxString RemoteChannelName();

// One per process: either the running recorder's listening end (Create) or a
// sender's end (OpenForSending).
class RemoteChannel {
public:
    explicit RemoteChannel(wxString name = RemoteChannelName());
    ~RemoteChannel();

    RemoteChannel(const RemoteChannel&) = delete;
    RemoteChannel& operator=(const RemoteChannel&) = delete;

    // Both report a failure of the shared-memory layer on standard error and
    // return false (the program then ends with exit code 1).
    bool OpenForSending();
    bool Create();

    // "quit", "start" or "stop" (exact): writes the command, then raises the
    // counter. Any other word writes nothing and returns false.
    bool Post(const wxString& word);

    // The command posted since the last call, or 0. Another recorder that ends
    // takes the block's name with it; the listener then re-creates the block,
    // so that later senders still reach it.
    int Poll();

    static int CommandFromWord(const wxString& word);

private:
    bool Open(bool clearCommand, bool report);
    void RememberIdentity();
    bool NameStillOurs() const;

    wxString name;
    std::unique_ptr<ipc::SharedType<Info>> shared;
    std::uint32_t lastSeen = 0;
    bool sender = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::chrono::steady_clock::time_point nextNameCheck;
};

} // namespace qvx::app
