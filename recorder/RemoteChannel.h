#pragma once

#include "libqvxcommon/ipc/SharedType.h"

#include <wx/string.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/types.h>

namespace qvx::app {

// Commands that a second qvx_record posts to the running ones of the same user.
enum RemoteCommand : int { RemoteNone = 0, RemoteQuit = 1, RemoteStart = 2, RemoteStop = 3 };

// The per-user command block. A sender writes the command, then raises the
// counter; every recorder that sees the new count raises `taken` to it, so
// the sender learns that its command arrived. The command itself stays for
// the other recorders of the channel.
struct Info {
    std::uint32_t counter; // raised after every posted command, never reset
    std::uint32_t command;
    std::uint32_t taken; // the newest counter a recorder took
};
static_assert(sizeof(Info) == 12 && offsetof(Info, counter) == 0 && offsetof(Info, command) == 4 &&
              offsetof(Info, taken) == 8);

// The name of the command block: "qvx-cmdline." + CRC of the login name. The
// environment variable QVX_REMOTE_CHANNEL, when set, selects a separate channel
// of the same user (so that groups of recorders do not hear each other).
wxString RemoteChannelName();

// One per process: either a running recorder's listening end (Create) or a
// sender's end (OpenForSending).
class RemoteChannel {
public:
    explicit RemoteChannel(wxString name = RemoteChannelName());
    ~RemoteChannel();

    RemoteChannel(const RemoteChannel&) = delete;
    RemoteChannel& operator=(const RemoteChannel&) = delete;

    // Both report a failure on standard error, naming the object and why it
    // cannot be the channel, and return false (the program then ends with
    // exit code 1).
    bool OpenForSending();
    // The listening end: commands posted from now on are taken, an older one
    // left in the block is not.
    bool Create();

    // "quit", "start" or "stop" (exact): writes the command, then raises the
    // counter. Any other word writes nothing and returns false.
    bool Post(const wxString& word);
    // After Post: waits until a recorder took the command; false when none
    // did within the timeout.
    bool WaitUntilTaken(std::chrono::milliseconds timeout) const;

    // The command posted since the last call (taken), or 0. Another recorder
    // that ends takes the block's name with it; the listener then opens what
    // is under the name, or creates a new block, so that later senders still
    // reach it.
    int Poll();

    static int CommandFromWord(const wxString& word);

    // The object under the name, as a message names it ("/dev/shm/qvx-cmdline.123").
    std::string ObjectPath() const;

private:
    bool Open(bool report);
    void RememberIdentity();
    bool NameStillOurs() const;
    void ReportFailure(const char* layerText) const;

    wxString name_;
    std::unique_ptr<ipc::SharedType<Info>> shared_;
    std::uint32_t lastSeen_ = 0;
    std::uint32_t posted_ = 0; // the counter after this sender's post
    bool sender_ = false;
    bool created_ = false; // this process made the block under the name
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::chrono::steady_clock::time_point nextNameCheck_;
};

} // namespace qvx::app
