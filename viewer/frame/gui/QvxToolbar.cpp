/*
 * Builds a tool bar from a flag word and turns its radio clicks into typed events. The constructor
 * stores the flags, Build appends a separator and the matching tools for each group asked for, and
 * every button gets its pictures from DrawToolPictures by its id. Clicks on radios arrive as menu
 * commands and OnRadio sends them on as wxQvxToolbarEvent with a number counted from 0; plain
 * buttons have no handler here. SetModes works the other way and selects radios from such numbers,
 * finding the sync and view groups by the ids of their boxes.
 */
#include "viewer/frame/gui/QvxToolbar.h"

#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwRadioButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "viewer/frame/gui/ToolPictures.h"

#include <wx/intl.h>

namespace qvx::app {

wxIMPLEMENT_DYNAMIC_CLASS(wxQvxToolbarEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_TOOLBAR_VIEW, wxQvxToolbarEvent);
wxDEFINE_EVENT(wxEVT_TOOLBAR_SYNC, wxQvxToolbarEvent);
wxDEFINE_EVENT(wxEVT_TOOLBAR_TOOL, wxQvxToolbarEvent);

namespace {

// Each box id lies just below the first radio of its group (1000 before 1001, 1004 before 1005,
// 1008 before 1009), so boxes and radios never share an id and FindWindow can tell them apart.
constexpr int kViewBox = 1000;
constexpr int kSyncBox = 1004;
constexpr int kToolBox = 1008;
const wxSize kDefaultTool(32, 32);
const wxSize kNarrow(26, 21);
const wxSize kWide(27, 21);
const wxSize kWider(31, 21);

// Plain and radio buttons both pass through here; the type only needs a SetPictures that takes
// four bitmaps. The pictures are drawn at the button's own size.
template <class Button>
void GivePictures(Button* button, int id, const wxSize& size)
{
    const ToolPictures pictures = DrawToolPictures(id, size);
    button->SetPictures(pictures.normal, wxBitmap(), wxBitmap(), pictures.disabled);
}

} // namespace

// flags_ has to be set before Build runs, since Build reads it to choose the groups.
QvxToolbar::QvxToolbar(wxWindow* parent, wxWindowID id, std::uint32_t flags) : kvwToolbar(parent, id), flags_(flags)
{
    SetGradient(true);
    Build();
    // Ids are bound whether or not their group was built. A new radio needs its id here and a
    // range in OnRadio, or its click is never translated.
    for (int radio : {1001, 1002, 1003, 1005, 1006, 1007, 1009, 1010})
        Bind(wxEVT_MENU, &QvxToolbar::OnRadio, this, radio);
}

void QvxToolbar::AddButton(int id, const wxSize& size, const wxString& tip)
{
    auto* button = new kvwButton(this, id, wxDefaultPosition, size);
    GivePictures(button, id, size);
    button->SetToolTip(tip);
    AddTool(button);
}

// The box ties the radio to its group, so it must exist before the first radio of that group is
// added.
void QvxToolbar::AddRadio(int id, const wxSize& size, const wxString& tip, kvwRadioButtonBox* box)
{
    auto* button = new kvwRadioButton(this, id, wxDefaultPosition, size, nullptr, nullptr, nullptr, nullptr, box);
    GivePictures(button, id, size);
    button->SetToolTip(tip);
    AddTool(button);
}

void QvxToolbar::AddSeparator()
{
    AddTool(new kvwSeparator(this, wxID_ANY, wxDefaultPosition, wxSize(16, 32)));
}

// The flag only picks the tool id and flags_ is not consulted, so a bar with kUndo alone gets both
// 5007 and 5008. A flag outside these four adds nothing.
void QvxToolbar::AddFlagTool(std::uint32_t flag, const wxString& tip)
{
    int id = 0;
    switch (flag) {
        case kUndo: id = 5007; break;
        case kRedo: id = 5008; break;
        case kAddItem: id = 5033; break;
        case kRemoveItem: id = 5031; break;
        default: return;
    }
    AddButton(id, kWider, tip);
}

// The order of the blocks is the order of the tools on the bar. Meant to run once: a second call
// would append every tool again.
void QvxToolbar::Build()
{
    AddButton(5006, kDefaultTool, _("Save settings and close window"));
    if (flags_ & kSyncGroup) {
        AddSeparator();
        auto* box = new kvwRadioButtonBox(this, kSyncBox);
        AddRadio(1006, kNarrow, _("Autoscrolling current view"), box);
        AddRadio(1005, kWide, _("Lock current view"), box);
        AddRadio(1007, kNarrow, _("Synchronize current view with other clients"), box);
    }
    if (flags_ & kViewGroup) {
        AddSeparator();
        auto* box = new kvwRadioButtonBox(this, kViewBox);
        AddRadio(1001, kNarrow, _("View data of Input A"), box);
        AddRadio(1003, kWide, _("View data of Input A + B"), box);
        AddRadio(1002, kNarrow, _("View data of Input B"), box);
        box->Select(1003);
    }
    if (flags_ & kNewWindow) {
        AddSeparator();
        AddButton(5002, kWide, _("Open as new window"));
    }
    if (flags_ & kDefaults) {
        AddSeparator();
        AddButton(5105, kWide, _("Set settings as default"));
    }
    if (flags_ & kToolGroup) {
        AddSeparator();
        auto* box = new kvwRadioButtonBox(this, kToolBox);
        AddRadio(1009, kNarrow, _("Selection tool"), box);
        AddRadio(1010, kWide, _("Hand(moving) tool"), box);
        box->Select(1009);
    }
    if (flags_ & kZoom) {
        AddSeparator();
        AddButton(5138, kWider, _("Zoom out"));
        AddButton(5137, kWider, _("Zoom in"));
    }
    if (flags_ & kBackForward) {
        AddSeparator();
        AddButton(5107, kNarrow, _("Backward"));
        AddButton(5106, kWide, _("Forward"));
    }
    if (flags_ & (kUndo | kRedo)) {
        AddSeparator();
        AddFlagTool(kUndo, _("Undo last operation"));
        AddFlagTool(kRedo, _("Redo last undo"));
    }
    if (flags_ & (kAddItem | kRemoveItem)) {
        AddSeparator();
        AddFlagTool(kAddItem, _("Add item"));
        AddFlagTool(kRemoveItem, _("Remove item"));
    }
    if (flags_ & kFind) {
        AddSeparator();
        AddButton(5035, kWide, _("Open find dialog"));
    }
    if (flags_ & kGoto) {
        AddSeparator();
        AddButton(5125, kWide, _("Open goto dialog"));
    }
    if (flags_ & kInspect) {
        AddSeparator();
        AddButton(5042, kWide, _("Open inspect dialog"));
    }
    if (flags_ & kProperties) {
        AddSeparator();
        AddButton(5041, kDefaultTool, _("Open properties dialog"));
    }
    Redraw();
}

// The numbers are offsets from the first id of a group, not positions on the bar: syncMode 1
// selects 1006, which stands first, and view 2 selects 1003, which stands in the middle. Both must
// lie in 0 to 2. For a missing group FindWindow gives null, the cast stays null and the block is
// skipped.
void QvxToolbar::SetModes(int syncMode, int view)
{
    if (auto* sync = dynamic_cast<kvwRadioButtonBox*>(FindWindow(kSyncBox)))
        sync->Select(1005 + syncMode);
    if (auto* views = dynamic_cast<kvwRadioButtonBox*>(FindWindow(kViewBox)))
        views->Select(1001 + view);
}

bool QvxToolbar::SetToolTip(int id, const wxString& text)
{
    wxWindow* tool = FindWindow(id);
    // FindWindow also matches the window it is called on, so the bar's own id must not count as a
    // tool.
    if (tool == nullptr || tool == this)
        return false;
    tool->SetToolTip(text);
    return true;
}

// Examples: 1002 sends a view event with 1, 1007 a sync event with 2, 1010 a tool event with 1.
// The incoming command is not skipped, so it ends here and parents see only the new event.
void QvxToolbar::OnRadio(wxCommandEvent& event)
{
    const int id = event.GetId();
    wxQvxToolbarEvent sent;
    if (id >= 1001 && id <= 1003) {
        sent.SetEventType(wxEVT_TOOLBAR_VIEW);
        sent.viewNumber = id - 1001;
        sent.SetInt(sent.viewNumber);
    } else if (id >= 1005 && id <= 1007) {
        sent.SetEventType(wxEVT_TOOLBAR_SYNC);
        sent.syncNumber = id - 1005;
        sent.SetInt(sent.syncNumber);
    } else {
        sent.SetEventType(wxEVT_TOOLBAR_TOOL);
        sent.SetInt(id - 1009);
    }
    // The event keeps id 0, so listeners tell the groups apart by event type and the bar by this
    // object.
    sent.SetEventObject(this);
    ProcessWindowEvent(sent);
}

} // namespace qvx::app
