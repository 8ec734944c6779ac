/*
 * Opens the server's information block, then the event array whose path that block holds, so the
 * order is fixed. Shared memory exceptions from the two Open calls become a title and message for
 * the user.
 */
#include "viewer/frame/core/ViewAttachment.h"

#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"

namespace qvx::app {

using qvx::common::LogEvent;
using qvx::common::LogInfo;
using qvx::ipc::SharedArray;
using qvx::ipc::SharedException;
using qvx::ipc::SharedType;

bool ViewAttachment::Attach(long serverPid, Failure& failure)
{
    // An earlier attachment is dropped first, so pointers taken from Info or Events end here, even
    // if this attempt fails.
    info_.reset();
    events_.reset();
    const wxString name = qvx::ipc::InfoBlockName(serverPid);
    auto info = std::make_unique<SharedType<LogInfo>>(name, qvx::ipc::kSharedExistingWriter);
    try {
        info->Open();
    } catch (const SharedException& e) {
        failure.title = "Shared Info Error";
        failure.message = wxString::FromUTF8(e.what()) + "\n" + name;
        return false;
    }
    const wxString path = (*info)->GetArrayFileName();
    auto events = std::make_unique<SharedArray<LogEvent>>(path, qvx::ipc::kSharedReader);
    try {
        events->Open();
    } catch (const SharedException& e) {
        failure.title = "Shared Log Error";
        failure.message = wxString::FromUTF8(e.what()) + "\n" + path;
        return false;
    }
    // Members are set only once both objects are open, so IsAttached can test events_ alone.
    info_ = std::move(info);
    events_ = std::move(events);
    return true;
}

} // namespace qvx::app
