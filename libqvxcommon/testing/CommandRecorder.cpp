/*
 * Binds one handler to a window for the requested event types, copies each arriving command into a
 * list, and unbinds on destruction.
 */
#include "libqvxcommon/testing/CommandRecorder.h"

#include <algorithm>

namespace qvx::guitest {

CommandRecorder::CommandRecorder(wxWindow* window, std::vector<wxEventType> types)
    : window_(window), types_(std::move(types))
{
    for (wxEventType type : types_)
        window_->Bind(wxEventTypeTag<wxCommandEvent>(type), &CommandRecorder::OnCommand, this);
}

CommandRecorder::~CommandRecorder()
{
    // The weak reference is null once the window is destroyed, and its bindings went with it.
    if (!window_)
        return;
    for (wxEventType type : types_)
        window_->Unbind(wxEventTypeTag<wxCommandEvent>(type), &CommandRecorder::OnCommand, this);
}

std::size_t CommandRecorder::Count(wxEventType type) const
{
    return static_cast<std::size_t>(
        std::count_if(commands_.begin(), commands_.end(), [type](const RecordedCommand& c) { return c.type == type; }));
}

void CommandRecorder::OnCommand(wxCommandEvent& event)
{
    commands_.push_back({event.GetEventType(), event.GetId(), event.GetInt(), event.GetExtraLong(), event.GetString()});
    // Without Skip the event would end here and the window's other handlers would miss it.
    event.Skip();
}

} // namespace qvx::guitest
