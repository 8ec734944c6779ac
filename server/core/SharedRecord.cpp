#include "server/core/SharedRecord.h"

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/WclString.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/files/KernelCopy.h"
#include "libqvxcommon/files/RecordFiles.h"
#include "libqvxcommon/ipc/ChunkPreparer.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedType.h"
#include "server/core/StartupFiles.h"
#include "server/core/SyncRelay.h"

#include <wx/intl.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iostream>
#include <cstdio>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

namespace qvx::server {

namespace {

constexpr int kRemoveTries = 50;
constexpr auto kRemovePause = std::chrono::milliseconds(100);
// The events of the chunks that the record file's thread ahead makes ready
// for the writer's start.
constexpr std::uint32_t kReadyAtStartItems = static_cast<std::uint32_t>(
    (qvx::ipc::ChunkPreparer::kAheadChunks + 1) * qvx::ipc::ChunkPreparer::kChunkBytes / sizeof(common::LogEvent));

std::string Text(const wxString& s)
{
    return s.utf8_string();
}

} // namespace

void CheckInfoText(const std::string& what, const std::string& text)
{
    if (text.size() <= common::WclString::MaxLength)
        return;
    throw StartupError(Text(wxString::Format(_("The %s is too long for the record information (%u bytes, at most "
                                               "%u):\n%s"),
                                             wxString::FromUTF8(what), static_cast<unsigned>(text.size()),
                                             static_cast<unsigned>(common::WclString::MaxLength),
                                             wxString::FromUTF8(text))));
}

SharedRecord::FileGuard::~FileGuard()
{
    Remove();
}

bool SharedRecord::FileGuard::Remove()
{
    if (path.empty())
        return true;
    for (int i = 0; i < kRemoveTries; ++i) {
        if (unlink(path.c_str()) == 0 || errno == ENOENT) {
            path.clear();
            return true;
        }
        std::this_thread::sleep_for(kRemovePause);
    }
    path.clear(); // it stays in the temporary folder; the next start's clean-up finds it
    return false;
}

SharedRecord::SharedRecord(const SharedRecordSetup& setup)
{
    CheckInfoText(Text(_("program folder")), setup.programFolder);
    CheckInfoText(Text(_("working folder")), setup.workFolder);
    CheckInfoText(Text(_("user data folder")), setup.dataFolder);
    CheckInfoText(Text(_("analyzer serial number")), setup.serialNumber);

    info_ = std::make_unique<qvx::ipc::SharedType<common::LogInfo>>(qvx::ipc::InfoBlockName(setup.pid),
                                                                    qvx::ipc::kSharedWriter);
    try {
        info_->Open();
        relay_ = std::make_unique<SyncRelay>(*info_->Get(), static_cast<std::uint32_t>(setup.pid));
        relay_->Open();
    } catch (const qvx::ipc::SharedException& e) {
        throw StartupError(std::string(e.what()) + " (Shared Info)");
    }

    common::LogInfo& info = *info_->Get();
    info.Clear();
    info.SetProgramFolder(setup.programFolder);
    info.SetStartFolder(setup.workFolder);
    info.SetDataFolder(setup.dataFolder);
    info.SetSerialNumber(setup.serialNumber);
    info.SetRecordStartTime(static_cast<std::uint32_t>(std::time(nullptr)));

    // Only the user may write where the record file goes: see ChooseRecordFolder.
    wxString instead;
    const std::string folder = Text(common::ChooseRecordFolder(
        setup.tempFolder.empty() ? common::GetTempFolder() : wxString::FromUTF8(setup.tempFolder),
        setup.tempFolderChosen, &instead));
    if (!instead.empty()) {
        // The user chose that folder (-T, TMP) for its disk: never a silent change.
        folderNote_ = Text(instead);
        std::cerr << "qvx_serv: " << folderNote_ << '\n';
    }
    const std::uint32_t capacity =
        RecordCapacity(static_cast<std::uint64_t>(common::GetFreeDiskSpace(wxString::FromUTF8(folder))),
                       setup.maxUsedMemory);
    if (capacity == 0)
        throw StartupError(Text(wxString::Format(
            _("There is no room for a record file in\n%s\n(free space, or the --max-used-memory limit, below one "
              "event of 24 bytes)."),
            wxString::FromUTF8(folder))));

    recordFile_ = Text(common::CreateRecordFile(wxString::FromUTF8(folder), setup.tempFolderChosen));
    if (recordFile_.empty())
        throw StartupError(Text(wxString::Format("%s %s", "Cannot create memory mapped file", wxString::FromUTF8(folder))));
    file_.path = recordFile_;
    CheckInfoText(Text(_("record file path")), recordFile_);

    events_ = std::make_unique<qvx::ipc::SharedArray<common::LogEvent>>(wxString::FromUTF8(recordFile_),
                                                                        qvx::ipc::kSharedWriter);
    try {
        events_->Create(capacity);
        events_->Open();
        // A recording that starts at once (-a) finds its first chunks ready:
        // else its pump reserves and takes in their pages itself, on the GUI
        // thread, while the thread ahead does the same (on a busy machine a
        // stall of 50 ms and more, early on). A recording that a user starts
        // later finds them ready anyway.
        if (setup.recordAtOnce)
            events_->WaitPrepared(kReadyAtStartItems);
    } catch (const qvx::ipc::SharedException& e) {
        events_.reset();
        throw StartupError(std::string(e.what()) + " " + recordFile_);
    }
    info.SetArrayFileName(recordFile_);
}

SharedRecord::~SharedRecord()
{
    ReleaseSharedObjects();
    RemoveRecordFile();
    relay_.reset();
}

common::LogInfo& SharedRecord::Info()
{
    return *info_->Get();
}

qvx::ipc::SharedArray<common::LogEvent>& SharedRecord::Events()
{
    return *events_;
}

SyncRelay& SharedRecord::Relay()
{
    return *relay_;
}

void SharedRecord::ReleaseSharedObjects()
{
    // The relay points into the information block: it goes with it.
    relay_.reset();
    info_.reset();
    NoteShownFile();
    events_.reset();
}

bool SharedRecord::RemoveRecordFile()
{
    return file_.Remove();
}

bool SharedRecord::KeepRecordFileAs(const std::string& path, std::uint32_t count)
{
    NoteShownFile();
    const std::string from = file_.path;
    file_.path.clear();
    if (from.empty())
        return false;
    const off_t bytes = static_cast<off_t>(count) * static_cast<off_t>(sizeof(common::LogEvent));
    if (!shownFile_.empty() && !CopyShownEvents(from, static_cast<std::uint64_t>(bytes)))
        std::cerr << "qvx_serv: the record shown from " << shownFile_ << " cannot be copied into " << from << '\n';
    if (::truncate(from.c_str(), bytes) != 0)
        std::cerr << "qvx_serv: " << from << " keeps its unused space: " << std::strerror(errno) << '\n';
    if (::rename(from.c_str(), path.c_str()) == 0)
        return true;
    std::cerr << "qvx_serv: " << from << " cannot be renamed to " << path << ": " << std::strerror(errno) << '\n';
    return false;
}

void SharedRecord::NoteShownFile()
{
    if (events_ && events_->IsInPlace()) {
        shownFile_ = events_->ItemFileName().utf8_string();
        shownOffset_ = events_->ItemOffset();
    }
}

bool SharedRecord::CopyShownEvents(const std::string& to, std::uint64_t bytes) const
{
    // The events of a record shown in place lie in that file, not in the own one.
    const int in = ::open(shownFile_.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool copied = in >= 0 && out >= 0 && common::CopyFileBytes(in, shownOffset_, out, 0, bytes).bytes == bytes;
    if (in >= 0)
        ::close(in);
    if (out >= 0)
        ::close(out);
    return copied;
}

} // namespace qvx::server
