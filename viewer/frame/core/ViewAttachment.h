#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <wx/string.h>

#include <memory>

namespace qvx::app {

// A viewer's hold on its server's record: the record information block
// "qvx-info-" + CRC of the server's process id and the login name, opened
// only when it exists, read-write (the view writes its sync publications
// there), and a read-only view of the event array whose path the block names.
// A viewer never creates either object and never removes a name.
class ViewAttachment {
public:
    struct Failure {
        wxString title; // "Shared Info Error" or "Shared Log Error"
        wxString message; // the reason and the object's name or the record path
    };

    // True when both objects are open; else `failure` says why.
    bool Attach(long serverPid, Failure& failure);
    bool IsAttached() const { return events_ != nullptr; }

    qvx::ipc::SharedType<qvx::common::LogInfo>* Info() const { return info_.get(); }
    qvx::ipc::SharedArray<qvx::common::LogEvent>* Events() const { return events_.get(); }

private:
    std::unique_ptr<qvx::ipc::SharedType<qvx::common::LogInfo>> info_;
    std::unique_ptr<qvx::ipc::SharedArray<qvx::common::LogEvent>> events_;
};

} // namespace qvx::app
