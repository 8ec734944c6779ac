#include "recorder/RemoteChannel.h"

#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::app {

namespace {

constexpr auto kNameCheckInterval = std::chrono::milliseconds(100);

// The name as shm_open takes it.
std::string ShmPath(const wxString& name)
{
    std::string path(1, '/');
    path.append(name.utf8_string());
    return path;
}

// A sender's handle leaves the name to the recorders that listen on it.
class SenderHandle : public ipc::SharedType<Info> {
public:
    explicit SenderHandle(const wxString& name) : SharedType<Info>(name, ipc::kSharedWriter) { KeepNameOnRelease(); }
};

} // namespace

wxString RemoteChannelName()
{
    wxString name = ipc::CommandBlockName();
    if (const char* group = std::getenv("QVX_REMOTE_CHANNEL"); group && *group) {
        name += "-" + ipc::Crc32Text(wxString::FromUTF8(group));
    }
    return name;
}

RemoteChannel::RemoteChannel(wxString name_) : name(std::move(name_)) {}

RemoteChannel::~RemoteChannel()
{
    // A recorder takes the name with it as it goes (when it still names this
    // block), whoever created the block; the sender leaves it.
    if (shared && !sender && NameStillOurs()) {
        shm_unlink(ShmPath(name).c_str());
    }
    shared.reset();
}

int RemoteChannel::CommandFromWord(const wxString& word)
{
    if (word == "quit") {
        return RemoteQuit;
    }
    if (word == "start") {
        return RemoteStart;
    }
    if (word == "stop") {
        return RemoteStop;
    }
    return RemoteNone;
}

bool RemoteChannel::OpenForSending()
{
    sender = true;
    return Open(true, true);
}

bool RemoteChannel::Create()
{
    return Open(true, true);
}

bool RemoteChannel::Open(bool clearCommand, bool report)
{
    try {
        std::unique_ptr<ipc::SharedType<Info>> handle;
        if (sender) {
            handle = std::make_unique<SenderHandle>(name);
        } else {
            handle = std::make_unique<ipc::SharedType<Info>>(name, ipc::kSharedWriter);
        }
        handle->Open();
        if (clearCommand) {
            std::atomic_ref<std::uint32_t>(handle->Get()->command).store(RemoteNone, std::memory_order_relaxed);
        }
        shared = std::move(handle);
    } catch (const ipc::SharedException& e) {
        shared.reset();
        if (report) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        return false;
    }
    lastSeen = 0;
    RememberIdentity();
    nextNameCheck = std::chrono::steady_clock::now() + kNameCheckInterval;
    return true;
}

void RemoteChannel::RememberIdentity()
{
    device = 0;
    inode = 0;
    const std::string path = ShmPath(name);
    const int fd = shm_open(path.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        device = info.st_dev;
        inode = info.st_ino;
    }
    close(fd);
}

bool RemoteChannel::NameStillOurs() const
{
    const std::string path = ShmPath(name);
    const int fd = shm_open(path.c_str(), O_RDONLY, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool same = fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode;
    close(fd);
    return same;
}

bool RemoteChannel::Post(const wxString& word)
{
    const int command = CommandFromWord(word);
    if (command == RemoteNone || !shared) {
        return false;
    }
    Info* info = shared->Get();
    std::atomic_ref<std::uint32_t>(info->command).store(static_cast<std::uint32_t>(command), std::memory_order_relaxed);
    // Raised after the command, so a listener that sees the new count reads it.
    std::atomic_ref<std::uint32_t>(info->counter).fetch_add(1, std::memory_order_release);
    return true;
}

int RemoteChannel::Poll()
{
    if (!shared) {
        return RemoteNone;
    }
    if (!sender) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextNameCheck) {
            nextNameCheck = now + kNameCheckInterval;
            if (!NameStillOurs()) {
                // Whatever is under the name now was posted after our block
                // lost it: a fresh block starts at 0, an existing one keeps its
                // command for us.
                RemoteChannel fresh(name);
                if (fresh.Open(false, false)) {
                    shared = std::move(fresh.shared);
                    lastSeen = 0;
                    device = fresh.device;
                    inode = fresh.inode;
                }
            }
        }
    }
    Info* info = shared->Get();
    const std::uint32_t counter = std::atomic_ref<std::uint32_t>(info->counter).load(std::memory_order_acquire);
    if (counter == lastSeen) {
        return RemoteNone;
    }
    lastSeen = counter;
    return static_cast<int>(std::atomic_ref<std::uint32_t>(info->command).load(std::memory_order_relaxed));
}

} // namespace qvx::app
