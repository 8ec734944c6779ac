#pragma once
// Records the command events that reach a window (typically the parent of the
// controls under test), so tests can check exactly which commands were sent.

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <cstddef>
#include <vector>

namespace qvx::guitest {

struct RecordedCommand {
    wxEventType type;
    int id;
    int intValue; // GetInt(): the check state of check controls, a radio's index
    long extraLong; // GetExtraLong()
    wxString text; // GetString()
};

class CommandRecorder {
public:
    // Binds to `type` events reaching `window` (they go on to the window's own
    // handlers unchanged). Several types may be given.
    CommandRecorder(wxWindow* window, std::vector<wxEventType> types);
    CommandRecorder(wxWindow* window, wxEventType type) : CommandRecorder(window, std::vector<wxEventType>{type}) {}
    ~CommandRecorder();
    CommandRecorder(const CommandRecorder&) = delete;
    CommandRecorder& operator=(const CommandRecorder&) = delete;

    const std::vector<RecordedCommand>& Commands() const { return commands_; }
    std::size_t Count() const { return commands_.size(); }
    std::size_t Count(wxEventType type) const;
    const RecordedCommand& Last() const { return commands_.back(); }
    void Clear() { commands_.clear(); }

private:
    void OnCommand(wxCommandEvent& event);

    wxWeakRef<wxWindow> window_; // the window may go first
    std::vector<wxEventType> types_;
    std::vector<RecordedCommand> commands_;
};

} // namespace qvx::guitest
