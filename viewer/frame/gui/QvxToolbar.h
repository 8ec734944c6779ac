#pragma once

#include "libqvxcommon/gui/kvwToolbar.h"

#include <wx/event.h>

#include <cstdint>

class kvwRadioButtonBox;

namespace qvx::app {

// The tool bar event of the three radio groups: the view group (1001-1003)
// carries the view in `viewNumber` (0 A, 1 B, 2 A+B), the sync group
// (1005-1007) the sync mode in `syncNumber` (0 lock, 1 auto, 2 sync), the tool
// group (1009-1010) the tool in the command integer (0 selection, 1 hand).
// The integer carries the view's or sync group's number too, so a handler can
// read either.
class wxQvxToolbarEvent : public wxCommandEvent {
public:
    explicit wxQvxToolbarEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new wxQvxToolbarEvent(*this); }

    std::int32_t viewNumber = 0;
    std::int32_t syncNumber = 0;

    wxDECLARE_DYNAMIC_CLASS(wxQvxToolbarEvent);
};

wxDECLARE_EVENT(wxEVT_TOOLBAR_VIEW, wxQvxToolbarEvent);
wxDECLARE_EVENT(wxEVT_TOOLBAR_SYNC, wxQvxToolbarEvent);
wxDECLARE_EVENT(wxEVT_TOOLBAR_TOOL, wxQvxToolbarEvent);

// The standard tool bar of every view, built from one flag word of tool groups:
//   always  5006 save settings and close
//   0x0002  sync group 1006 auto, 1005 lock, 1007 sync (none chosen until SetModes)
//   0x0004  view group 1001 A, 1003 A+B, 1002 B (A+B chosen)
//   0x0010  5002 open as new window        0x8000  5105 set settings as default
//   0x0020  tool group 1009 selection, 1010 hand (selection chosen)
//   0x0040  5138 zoom out, 5137 zoom in    0x0080  5107 backward, 5106 forward
//   0x0400 or 0x0800  5007 undo, 5008 redo
//   0x1000 or 0x2000  5033 add, 5031 remove
//   0x0100  5035 find    0x0200  5125 goto    0x4000  5042 inspect    0x0008  5041 properties
// Each group follows a separator. Plain tools send menu commands with their
// ids, which reach the frame; the radio groups send wxQvxToolbarEvent.
class QvxToolbar : public kvwToolbar {
public:
    enum Flags : std::uint32_t {
        kSyncGroup = 0x0002,
        kViewGroup = 0x0004,
        kProperties = 0x0008,
        kNewWindow = 0x0010,
        kToolGroup = 0x0020,
        kZoom = 0x0040,
        kBackForward = 0x0080,
        kFind = 0x0100,
        kGoto = 0x0200,
        kUndo = 0x0400,
        kRedo = 0x0800,
        kAddItem = 0x1000,
        kRemoveItem = 0x2000,
        kInspect = 0x4000,
        kDefaults = 0x8000,
    };

    QvxToolbar(wxWindow* parent, wxWindowID id, std::uint32_t flags);

    std::uint32_t GetFlags() const { return flags_; }

    // Shows the modes in the sync and view groups without sending anything; a
    // group the bar does not have is skipped.
    void SetModes(int syncMode, int view);
    // False when no tool has the id.
    bool SetToolTip(int id, const wxString& text);
    using kvwToolbar::SetToolTip;

private:
    void Build();
    void AddButton(int id, const wxSize& size, const wxString& tip);
    void AddRadio(int id, const wxSize& size, const wxString& tip, kvwRadioButtonBox* box);
    void AddFlagTool(std::uint32_t flag, const wxString& tip);
    void AddSeparator();
    void OnRadio(wxCommandEvent& event);

    std::uint32_t flags_;
};

} // namespace qvx::app
