#pragma once

#include "libqvxcommon/ipc/SharedSyncInfo.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>

namespace qvx::common {
class LogInfo;
}

namespace qvx::server {

// Passes cursor synchronisation between this server's views and the servers
// of other analyzers on the machine through the user's "qvx-sync" block: a
// pair that one of our views publishes goes out as a time; a time that another
// server publishes comes in as a goto for our views. Our own publications are
// never taken back in.
//
// The block's name belongs to the server that created it and goes with it; a
// relay that finds the name gone or taken over opens it again (creating it
// when missing), so the servers that are left still meet.
class SyncRelay {
public:
    // blockName: the user's block ("qvx-sync." + uid) unless a test names another.
    SyncRelay(common::LogInfo& info, std::uint32_t ownPid, const wxString& blockName = {});
    ~SyncRelay();

    // Maps the block (created when missing); SharedException on failure.
    void Open();
    // One relay step (the pump's status refresh while external sync is allowed).
    void Relay();

    qvx::ipc::SharedSyncInfo* Block() const;

private:
    void Reattach();

    common::LogInfo& info_;
    std::uint32_t ownPid_;
    wxString blockName_;
    std::unique_ptr<qvx::ipc::SharedType<qvx::ipc::SharedSyncInfo>> block_;
    std::uint32_t lastSync_ = 0;
    std::uint32_t lastShared_ = 0;
};

} // namespace qvx::server
