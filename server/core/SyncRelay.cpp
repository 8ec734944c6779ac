/*
 * Carries cursor times between this server's LogInfo and a shared memory block that several
 * servers use. Each Relay step first makes sure that the block still belongs to its name, then
 * sends out a new sync pair of its own clients, and last takes in an update of another server. The
 * counters lastSync_ and lastShared_ hold what has been handled in each direction.
 */
#include "server/core/SyncRelay.h"

#include "device/BugTrace.h"
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"

#include <atomic>

namespace qvx::server {

namespace {

void Trace(const char* line)
{
    device::BugTrace& trace = device::BugTrace::Global();
    if (trace.Enabled())
        trace.Write(line);
}

} // namespace

// An empty name selects the user's regular block. Nothing is mapped until Open or the first Relay.
SyncRelay::SyncRelay(common::LogInfo& info, std::uint32_t ownPid, const wxString& blockName)
    : info_(info), ownPid_(ownPid), blockName_(blockName.empty() ? qvx::ipc::SyncBlockName() : blockName)
{
}

SyncRelay::~SyncRelay() = default;

void SyncRelay::Open()
{
    block_ = std::make_unique<qvx::ipc::SharedType<qvx::ipc::SharedSyncInfo>>(blockName_, qvx::ipc::kSharedWriter);
    block_->Open();
}

qvx::ipc::SharedSyncInfo* SyncRelay::Block() const
{
    return block_ ? block_->Get() : nullptr;
}

void SyncRelay::Reattach()
{
    // While the name still leads to this mapping, lastShared_ stays untouched, so an update
    // published since the last step is still noticed.
    if (block_ && block_->NameRefersHere())
        return;
    // A block of another server under the name: joined as it is; no block:
    // a new one of ours.
    auto joined =
        std::make_unique<qvx::ipc::SharedType<qvx::ipc::SharedSyncInfo>>(blockName_, qvx::ipc::kSharedExistingWriter);
    // The join is tried on a separate object, which replaces block_ only after it has opened.
    try {
        joined->Open();
        block_ = std::move(joined);
    } catch (const qvx::ipc::SharedException&) {
        try {
            Open();
        } catch (const qvx::ipc::SharedException&) {
            return; // keep the old mapping; the next relay tries again
        }
    }
    // What the block holds now is not news.
    lastShared_ = std::atomic_ref<std::uint32_t>(block_->Get()->counter).load(std::memory_order_acquire);
}

void SyncRelay::Relay()
{
    Reattach();
    // Fetched after Reattach, since that may replace the mapping and leave an earlier pointer
    // dangling.
    qvx::ipc::SharedSyncInfo* block = Block();
    if (block == nullptr)
        return;
    if (info_.HasNewSync(lastSync_)) {
        Trace("Sync Event from own clients");
        common::LogEvent first, second;
        info_.GetSyncEvents(first, second);
        // Only the time of the pair's first event goes out. It is written before Publish, so that
        // a server that notices the publication finds the time already there.
        block->SetTime(static_cast<std::int64_t>(first.Timestamp()));
        block->Publish(ownPid_);
    }
    if (block->HasForeignUpdate(lastShared_, ownPid_)) {
        Trace("Sync Event from other analyzer");
        info_.PublishGotoTime(std::atomic_ref<std::int64_t>(block->time).load(std::memory_order_relaxed));
    }
}

} // namespace qvx::server
