#include "recorder/RemoteChannel.h"

#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qvx::app {

namespace {

constexpr auto kNameCheckInterval = std::chrono::milliseconds(100);
constexpr auto kTakenCheckInterval = std::chrono::milliseconds(10);

// The name as shm_open takes it.
std::string ShmPath(const wxString& name)
{
    std::string path(1, '/');
    path.append(name.utf8_string());
    return path;
}

// The channel decides itself when the name goes (see the destructor).
class ChannelHandle : public ipc::SharedType<Info> {
public:
    explicit ChannelHandle(const wxString& name) : SharedType<Info>(name, ipc::kSharedWriter) { KeepNameOnRelease(); }
};

std::atomic_ref<std::uint32_t> Field(std::uint32_t& field)
{
    return std::atomic_ref<std::uint32_t>(field);
}

// Why the object under the name cannot be the channel, to follow its path.
std::string WhyNotTheChannel(const std::string& objectPath, const std::string& shmPath)
{
    struct stat info {};
    if (::lstat(objectPath.c_str(), &info) != 0) {
        return std::string("cannot be created: ") + std::strerror(errno);
    }
    if (S_ISLNK(info.st_mode)) {
        return "is a symbolic link, not a command block";
    }
    if (!S_ISREG(info.st_mode)) {
        return "is no command block (not a shared-memory object)";
    }
    if (info.st_uid != ::geteuid()) {
        return "belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    }
    const int fd = shm_open(shmPath.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) {
        return std::string("cannot be opened: ") + std::strerror(errno);
    }
    ::close(fd);
    return "cannot be mapped";
}

} // namespace

wxString RemoteChannelName()
{
    wxString name = ipc::CommandBlockName();
    if (const char* group = std::getenv("QVX_REMOTE_CHANNEL"); group && *group) {
        name += "-" + ipc::Crc32Text(wxString::FromUTF8(group));
    }
    return name;
}

RemoteChannel::RemoteChannel(wxString name) : name_(std::move(name)) {}

RemoteChannel::~RemoteChannel()
{
    // A recorder takes the name with it as it goes (when it still names its
    // block), so that no block outlives the recorders; a sender removes only
    // a block it made itself, when no recorder was there to make one.
    if (shared_ && (!sender_ || created_) && NameStillOurs()) {
        shm_unlink(ShmPath(name_).c_str());
    }
    shared_.reset();
}

std::string RemoteChannel::ObjectPath() const
{
    return "/dev/shm/" + name_.utf8_string();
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
    sender_ = true;
    return Open(true);
}

bool RemoteChannel::Create()
{
    return Open(true);
}

void RemoteChannel::ReportFailure(const char* layerText) const
{
    std::fprintf(stderr, "%s: the remote command channel %s %s\n", layerText, ObjectPath().c_str(),
                 WhyNotTheChannel(ObjectPath(), ShmPath(name_)).c_str());
    std::fflush(stderr);
}

bool RemoteChannel::Open(bool report)
{
    // Whether this process makes the block decides who removes it again.
    const std::string path = ShmPath(name_);
    created_ = false;
    if (!name_.empty() && name_.Find('/') == wxNOT_FOUND) {
        const int fd = shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            created_ = true;
            ::close(fd);
        }
    }
    try {
        auto handle = std::make_unique<ChannelHandle>(name_);
        handle->Open();
        shared_ = std::move(handle);
    } catch (const ipc::SharedException& e) {
        shared_.reset();
        if (report) {
            ReportFailure(e.what());
        }
        if (created_) {
            shm_unlink(path.c_str());
            created_ = false;
        }
        return false;
    }
    RememberIdentity();
    // What was posted before is not ours to take.
    lastSeen_ = Field(shared_->Get()->counter).load(std::memory_order_acquire);
    nextNameCheck_ = std::chrono::steady_clock::now() + kNameCheckInterval;
    return true;
}

void RemoteChannel::RememberIdentity()
{
    device_ = 0;
    inode_ = 0;
    const int fd = shm_open(ShmPath(name_).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
    }
    close(fd);
}

bool RemoteChannel::NameStillOurs() const
{
    const int fd = shm_open(ShmPath(name_).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    const bool same = fstat(fd, &info) == 0 && info.st_dev == device_ && info.st_ino == inode_;
    close(fd);
    return same;
}

bool RemoteChannel::Post(const wxString& word)
{
    const int command = CommandFromWord(word);
    if (command == RemoteNone || !shared_) {
        return false;
    }
    Info* info = shared_->Get();
    Field(info->command).store(static_cast<std::uint32_t>(command), std::memory_order_relaxed);
    // Raised after the command, so a listener that sees the new count reads it.
    posted_ = Field(info->counter).fetch_add(1, std::memory_order_release) + 1;
    return true;
}

bool RemoteChannel::WaitUntilTaken(std::chrono::milliseconds timeout) const
{
    if (!shared_) {
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // A later post taken counts too: it merged with ours.
        const std::uint32_t taken = Field(shared_->Get()->taken).load(std::memory_order_acquire);
        if (static_cast<std::int32_t>(taken - posted_) >= 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(kTakenCheckInterval);
    }
}

int RemoteChannel::Poll()
{
    if (!shared_) {
        return RemoteNone;
    }
    if (!sender_) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextNameCheck_) {
            nextNameCheck_ = now + kNameCheckInterval;
            if (!NameStillOurs()) {
                // Whatever is under the name now was posted after our block
                // lost it: a fresh block starts at 0, an existing one keeps
                // its command for us.
                RemoteChannel fresh(name_);
                if (fresh.Open(false)) {
                    shared_ = std::move(fresh.shared_);
                    lastSeen_ = 0;
                    device_ = fresh.device_;
                    inode_ = fresh.inode_;
                }
            }
        }
    }
    Info* info = shared_->Get();
    const std::uint32_t counter = Field(info->counter).load(std::memory_order_acquire);
    if (counter == lastSeen_) {
        return RemoteNone;
    }
    lastSeen_ = counter;
    const int command = static_cast<int>(Field(info->command).load(std::memory_order_relaxed));
    // Taken: raised to the newest count seen, never lowered by a slower recorder.
    std::uint32_t taken = Field(info->taken).load(std::memory_order_relaxed);
    while (static_cast<std::int32_t>(counter - taken) > 0 &&
           !Field(info->taken).compare_exchange_weak(taken, counter, std::memory_order_release)) {
    }
    return command;
}

} // namespace qvx::app
