/*
 * Runs the switch editor's main window and turns menu, toolbar, key and palette commands into
 * changes of one circuit. The constructor builds the controls and binds the handlers; these work
 * through the canvas's editor or the circuit session, then redraw and write a numbered log line.
 * Commands leave through SendCommands, either built from the whole circuit, typed in one of two
 * send dialogs or fixed for the factory state. OnTick brings hint, title and enabled commands in
 * line with the editor. A frame that is not attached stays empty, so the handlers rely on controls
 * that exist only after a complete construction.
 */
#include "switch/gui/AppFrame.h"

#include "libqvxcommon/core/ControlMessage.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwRadioButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "switch/core/PaletteRules.h"
#include "switch/gui/SendDialog.h"
#include "switch/gui/SettingsDialog.h"
#include "switch/gui/SwitchDialogs.h"
#include "switch/gui/SwitchPictures.h"
#include "switch/gui/wxSchematic.h"
#include "switch/model/DataDecals.h"
#include "switch/model/DecalHandlers.h"
#include "switch/model/LineDecals.h"
#include "switch/model/LineLabelTable.h"
#include "switch/model/NetlistCompiler.h"
#include "switch/model/TextDecals.h"
#include "viewer/frame/gui/AboutBox.h"
#include "viewer/frame/gui/QvxToolbar.h"
#include "viewer/frame/gui/ToolPictures.h"
#include "libqvxcommon/gui/wxOutBar.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>

#include <unistd.h>

namespace qvx::app::sw {

namespace {

// Used for the size check and for the sending itself, so that the length tested is that of the
// message sent.
constexpr int kServerCommandCode = 10;

// The size is passed along, so a zero byte inside the text does not cut it short. Bytes that are
// not valid UTF-8 give an empty string.
wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

std::string ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString CircuitFilter()
{
    const wxString extension = kCircuitExtension;
    // Follows wxWidgets' filter form, description before the bar and pattern after it. Only the
    // description is translated.
    return _("QVX circuit files (*.") + extension + ")|*." + extension;
}

// The folders of the file dialogs, once per process.
wxString& OpenFolder()
{
    // Handed out by reference, so ChooseCircuitFile assigns to it directly. Empty means that no
    // folder has been set in this process yet.
    static wxString folder;
    return folder;
}

wxString& SaveFolder()
{
    static wxString folder;
    return folder;
}

} // namespace

AppFrame::AppFrame(ViewStartup* startup, const wxPoint& position, const wxSize& size)
    : QvxFrame(nullptr, wxID_ANY, startup, "", position, size, wxDEFAULT_FRAME_STYLE | wxWANTS_CHARS)
{
    // Nothing is built or bound without the attachment: canvas_ and session_ stay unset, which the
    // destructor and EnableAutosave test for.
    if (!IsAttached())
        return;
    SetIcons(qvx::common::CreateAppIconBundle());
    BuildMenus();
    wxStatusBar* status = CreateStatusBar(1, wxSTB_DEFAULT_STYLE, 0, "status_line");
    status->SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)));

    auto* main = new wxBoxSizer(wxVERTICAL);
    BuildToolbar();
    main->Add(toolbar_, 0, wxEXPAND);

    canvas_ = new wxSchematic(this, kCanvasId);
    canvas_->SetCommandId(kDecalCommandId);
    canvas_->SetUndoStateId(kUndoStateId);
    // The canvas sends the same ids as the menu entries, so a key pressed there and a menu choice
    // end in the same handler.
    canvas_->SetKeyCommand(WXK_DELETE, kDeleteId);
    canvas_->SetKeyCommand('h', kFlipId);
    canvas_->SetKeyCommand('H', kFlipId);
    canvas_->SetKeyCommand('#', kShowGridId);
    AddStandardHandlers(canvas_->GetCircuit());
    canvas_->Editor().SetSnap(10);
    // The session works on the editor inside canvas_, so the canvas has to exist first and must
    // outlive it.
    session_ = std::make_unique<CircuitSession>(canvas_->Editor());

    const wxSize display = wxGetDisplaySize();
    // The drawing area is the display less 100 in both directions, 1820 x 980 on a 1920 x 1080
    // screen. A display that does not exceed 640 x 480 both ways is used in full, so the area does
    // not shrink further.
    const wxSize virtualSize = display.x > 640 && display.y > 480 ? display - wxSize(100, 100) : display;
    vertical_ = new wxScrollBar(this, kVerticalBarId, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL,
                                wxDefaultValidator, "scrollBar");
    horizontal_ = new wxScrollBar(this, kHorizontalBarId, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                  wxDefaultValidator, "scrollBar");
    // A thumb and a page of 1 are placeholders; OnSize sets the real ones once the frame has a
    // size.
    vertical_->SetScrollbar(0, 1, virtualSize.y, 1);
    horizontal_->SetScrollbar(0, 1, virtualSize.x, 1);
    canvas_->SetVirtualSize(virtualSize);
    auto* corner = new wxButton(this, kCornerId, "", wxDefaultPosition, wxSize(16, 16), wxBORDER_NONE,
                                wxDefaultValidator, "button");
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(0);
    grid->AddGrowableRow(0);
    grid->Add(canvas_, 1, wxEXPAND);
    grid->Add(vertical_, 0, wxEXPAND);
    grid->Add(horizontal_, 0, wxEXPAND);
    grid->Add(corner, 0);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    BuildPalette();
    row->Add(palette_, 0, wxEXPAND);
    log_ = new wxTextCtrl(this, kLogId, "", wxDefaultPosition, wxSize(-1, 50),
                          wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL, wxDefaultValidator, "text");
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(grid, 1, wxEXPAND);
    right->Add(log_, 0, wxEXPAND);
    row->Add(right, 1, wxEXPAND);
    main->Add(row, 1, wxEXPAND);
    SetSizer(main);
    SetAutoLayout(true);

    const int toolbarWidth = toolbar_->GetBestSize().x;
    // A size below 100 either way, which includes wxDefaultSize with its -1, counts as no usable
    // size: the frame fits itself to its contents with a minimum height of 500. Otherwise the
    // given size stays and the minimum height drops to 200.
    if (size.x < 100 || size.y < 100) {
        SetMinSize(wxSize(toolbarWidth + 10, 500));
        Fit();
    } else {
        SetMinSize(wxSize(toolbarWidth + 10, 200));
    }
    // From here on OnSize may touch the scroll bars and the canvas, which now exist.
    layoutComplete_ = true;

    // The last argument is the channel, 0 for A and 1 for B. Both dialogs stay disabled until
    // SetMode enters execute mode.
    sendA_ = new SendDialog(this, wxID_ANY, _("Data Input 1"), wxDefaultPosition, wxDefaultSize, 0);
    sendB_ = new SendDialog(this, wxID_ANY, _("Data Input 2"), wxDefaultPosition, wxDefaultSize, 1);
    sendA_->Enable(false);
    sendB_->Enable(false);

    Bind(wxEVT_MENU, &AppFrame::OnNew, this, kNewId);
    Bind(wxEVT_MENU, &AppFrame::OnOpen, this, kOpenId);
    Bind(wxEVT_MENU, &AppFrame::OnSave, this, kSaveId);
    Bind(wxEVT_MENU, &AppFrame::OnSaveAs, this, kSaveAsId);
    // A range, so kDrawModeId is covered without a line of its own. The mode ids must stay
    // consecutive, because OnMode computes the mode from the distance to kEditModeId.
    Bind(wxEVT_MENU, &AppFrame::OnMode, this, kEditModeId, kExecuteModeId);
    Bind(wxEVT_MENU, &AppFrame::OnUndo, this, kUndoId);
    Bind(wxEVT_MENU, &AppFrame::OnRedo, this, kRedoId);
    Bind(wxEVT_MENU, &AppFrame::OnDelete, this, kDeleteId);
    Bind(wxEVT_MENU, &AppFrame::OnSelectAll, this, kSelectAllId);
    Bind(wxEVT_MENU, &AppFrame::OnClearSelection, this, kClearSelectionId);
    Bind(wxEVT_MENU, &AppFrame::OnShowLog, this, kShowLogId);
    Bind(wxEVT_MENU, &AppFrame::OnShowGrid, this, kShowGridId);
    Bind(wxEVT_MENU, &AppFrame::OnFlip, this, kFlipId);
    Bind(wxEVT_MENU, &AppFrame::OnSettings, this, kSettingsId);
    Bind(wxEVT_MENU, &AppFrame::OnAbout, this, kAboutId);
    Bind(wxEVT_MENU, &AppFrame::OnFactory, this, kFactoryId);
    for (const int id :
         {palette::kInput, palette::kOutput, palette::kDataIn, palette::kDataOut, palette::kInverter, palette::kText,
          palette::kSwitch, palette::kKey, palette::kHigh, palette::kLow, palette::kOff}) {
        // Both event types lead to the same handler, so a palette id works whichever of the two
        // arrives.
        Bind(wxEVT_MENU, &AppFrame::OnPalette, this, id);
        Bind(wxEVT_CHOICE, &AppFrame::OnPalette, this, id);
    }
    // One range for both kinds of line: eight input ids directly followed by eight output ids,
    // 6046 to 6061. OnLineEntry tells them apart by kFirstOutputLine.
    Bind(wxEVT_MENU, &AppFrame::OnLineEntry, this, palette::kFirstInputLine, palette::kFirstOutputLine + 7);
    Bind(wxEVT_MENU, &AppFrame::OnCircuitChanged, this, kUndoStateId);
    Bind(wxEVT_MENU, &AppFrame::OnDecalCommand, this, kDecalCommandId);
    Bind(wxEVT_MENU, &AppFrame::OnSendDialogCommand, this, SendDialog::kCommandId);
    Bind(wxEVT_MENU, &AppFrame::OnSendDialogClosed, this, SendDialog::kClosedId);
    Bind(wxEVT_DECAL, &AppFrame::OnEditDecal, this);
    Bind(wxEVT_SCROLL_LINEUP, &AppFrame::OnScroll, this);
    Bind(wxEVT_SCROLL_LINEDOWN, &AppFrame::OnScroll, this);
    Bind(wxEVT_SCROLL_PAGEUP, &AppFrame::OnScroll, this);
    Bind(wxEVT_SCROLL_PAGEDOWN, &AppFrame::OnScroll, this);
    Bind(wxEVT_SCROLL_THUMBTRACK, &AppFrame::OnScroll, this);
    Bind(wxEVT_SCROLL_CHANGED, &AppFrame::OnScroll, this);
    Bind(wxEVT_BUTTON, &AppFrame::OnCorner, this, kCornerId);
    Bind(wxEVT_MOUSEWHEEL, &AppFrame::OnWheel, this);
    Bind(wxEVT_SIZE, &AppFrame::OnSize, this);

    // Fills the line names at the start. It redraws the canvas, so it cannot move above the
    // canvas's creation.
    OnSignalNamesChanged();
    SetReady();
    SetHelpTopic("\"Switch Editor\"");
    LogLine(_("The log window gives you a feedback about your actions (Show/hide with Ctrl+L)"));
    UpdateTitle(true);
}

AppFrame::~AppFrame()
{
    // Only a frame that attached and passed the single-instance check owns the autosave.
    if (canvas_ != nullptr && !autosavePath_.empty()) {
        std::string error;
        session_->WriteAutosave(autosavePath_, error);
    }
}

// Keeps the path even when there is nothing to restore, so the destructor still writes there; an
// empty path switches the writing off. True means that a circuit was restored. False also covers a
// frame that was not attached.
bool AppFrame::EnableAutosave(const std::string& path)
{
    autosavePath_ = path;
    if (path.empty() || !session_ || !session_->RestoreAutosave(path))
        return false;
    UpdateTitle(true);
    return true;
}

void AppFrame::ShowDefaultCircuit()
{
    session_->StartWithDefaultCircuit();
    canvas_->Redraw();
    UpdateTitle(true);
}

// On failure the reason goes to the log and the title stays, and the caller learns from the result
// that it has no circuit from this path.
bool AppFrame::OpenAtStart(const std::string& path)
{
    std::string error;
    if (!session_->Open(path, error)) {
        LogLine(_("Cannot load circuit '") + FromUtf8(path) + "': " + FromUtf8(error));
        return false;
    }
    UpdateTitle(true);
    return true;
}

void AppFrame::BuildMenus()
{
    auto* file = new wxMenu;
    file->Append(kNewId, _("&New\tCtrl+N"));
    file->Append(kOpenId, _("&Open\tCtrl+O"));
    file->Append(kSaveId, _("&Save\tCtrl+S"));
    file->Append(kSaveAsId, _("Save &As...\tShift+Ctrl+S"));
    file->AppendSeparator();
    file->Append(kCloseCommand, _("Quit\tCtrl+Q"));
    auto* edit = new wxMenu;
    edit->Append(kEditModeId, _("&Edit Objects\tF2"));
    edit->Append(kDrawModeId, _("Draw Lines\tF3"));
    edit->Append(kExecuteModeId, _("Execute drawing\tF4"));
    edit->AppendSeparator();
    edit->Append(kUndoId, _("Undo\tCtrl+Z"));
    edit->Append(kRedoId, _("Redo\tCtrl+Shift+Z"));
    edit->AppendSeparator();
    edit->Append(kDeleteId, _("Delete Objects\tDEL"));
    edit->AppendSeparator();
    edit->Append(kSelectAllId, _("Select &all\tCtrl+A"));
    edit->Append(kClearSelectionId, _("Clear selection\tCtrl+Shift+A"));
    auto* view = new wxMenu;
    // The check mark sets nothing by itself: OnShowLog reads it from the event, while OnShowGrid
    // toggles the canvas and then writes the mark back.
    view->AppendCheckItem(kShowLogId, _("Show log window\tCtrl+L"))->Check(true);
    view->AppendCheckItem(kShowGridId, _("Show &grid\t#"))->Check(true);
    auto* object = new wxMenu;
    object->Append(kFlipId, _("Flip &Horizontal\tH"));
    auto* settings = new wxMenu;
    settings->Append(kSettingsId, _("&Configure Switch Editor..."));
    auto* help = new wxMenu;
    help->Append(kAboutId, _("&About Switch Editor..."));
    help->Append(kHelpCommand, _("&Contents\tF1"));
    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    bar->Append(object, _("&Object"));
    bar->Append(settings, _("&Settings"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
}

void AppFrame::BuildToolbar()
{
    toolbar_ = new QvxToolbar(this, wxID_ANY, QvxToolbar::kDefaults);
    auto separator = [this] {
        toolbar_->AddTool(new kvwSeparator(toolbar_, wxID_ANY, wxDefaultPosition, wxSize(16, 32)));
    };
    // The first and the last picture are the normal and the disabled one; the two between are left
    // empty.
    auto pictures = [](kvwButton* button, int id, const wxSize& size) {
        button->SetPictures(ToolPicture(id, size, true), wxBitmap(), wxBitmap(), ToolPicture(id, size, false));
    };
    separator();
    modeGroup_ = new kvwRadioButtonBox(toolbar_, kModeGroupId);
    // The box is not meant to be seen. It ties the three mode buttons together, so that selecting
    // one by id releases the others.
    modeGroup_->Hide();
    const std::tuple<int, wxSize, wxString> modes[] = {
        {kEditModeId, wxSize(26, 21), _("Edit or move the selected decal (F2)")},
        {kDrawModeId, wxSize(27, 21), _("Drawing wires (F3)")},
        {kExecuteModeId, wxSize(26, 21), _("Execute drawing... (F4) ")},
    };
    for (const auto& [id, size, tip] : modes) {
        auto* button =
            new kvwRadioButton(toolbar_, id, wxDefaultPosition, size, nullptr, nullptr, nullptr, nullptr, modeGroup_);
        pictures(button, id, size);
        button->SetToolTip(tip);
        toolbar_->AddTool(button);
    }
    modeGroup_->Select(kEditModeId);
    separator();
    auto* factory = new kvwButton(toolbar_, kFactoryId, wxDefaultPosition, wxSize(27, 21));
    pictures(factory, kFactoryId, wxSize(27, 21));
    factory->SetToolTip(_("Reset to factory settings"));
    toolbar_->AddTool(factory);
    separator();
    for (const auto& [id, tip] :
         {std::pair{kUndoId, _("Undo last operation")}, std::pair{kRedoId, _("Redo last operation")}}) {
        auto* button = new kvwButton(toolbar_, id, wxDefaultPosition, wxSize(27, 21));
        const ToolPictures framework = DrawToolPictures(id, wxSize(27, 21));
        button->SetPictures(framework.normal, wxBitmap(), wxBitmap(), framework.disabled);
        button->SetToolTip(tip);
        toolbar_->AddTool(button);
    }
    toolbar_->Redraw();
}

void AppFrame::BuildPalette()
{
    palette_ = new qvx::app::wxOutBar(this, wxID_ANY);
    struct Item {
        int id;
        const char* label;
        // wxTRANSLATE merely marks a text for the catalogue, so the table holds the untranslated
        // words and the loop below looks them up. The voltage labels and "Off" are shown as they
        // stand.
        bool translated;
        bool small;
    };
    const Item items[] = {
        {palette::kInput, wxTRANSLATE("Input"), true, false},
        {palette::kOutput, wxTRANSLATE("Output"), true, false},
        {palette::kDataIn, wxTRANSLATE("Data In"), true, false},
        {palette::kDataOut, wxTRANSLATE("Data Out"), true, false},
        {palette::kSwitch, wxTRANSLATE("Switch"), true, false},
        {palette::kKey, wxTRANSLATE("Key"), true, false},
        {palette::kText, wxTRANSLATE("Text"), true, true},
        {palette::kInverter, wxTRANSLATE("Inverter"), true, true},
        {palette::kHigh, "+5V:Log.0", false, false},
        {palette::kLow, "-5V:Log.1", false, false},
        {palette::kOff, "Off", false, false},
    };
    for (const Item& item : items) {
        const wxString label = item.translated ? wxGetTranslation(item.label) : wxString(item.label);
        // Hover style: every click places a part, also on the item clicked last.
        auto* entry = new qvx::app::wxOutBarItem(palette_, item.id, PalettePicture(item.id), label,
                                                 qvx::app::wxOutBarItem::kHoverStyle);
        if (item.small)
            entry->SetMinSize(wxSize(48, 48));
        palette_->AddItem(entry);
        // The pointer is usually over an item and not over the bar behind it, so the items route
        // the wheel to the same handler as the bar.
        entry->Bind(wxEVT_MOUSEWHEEL, &AppFrame::OnPaletteWheel, this);
    }
    palette_->Bind(wxEVT_MOUSEWHEEL, &AppFrame::OnPaletteWheel, this);
}

// Scrolls by whole items: a notch away from the user lowers the top by one item height, and the
// clamp stops at both ends. It has a counter of its own, so part of a notch turned here does not
// carry over to the canvas. The event is not skipped and ends here.
void AppFrame::OnPaletteWheel(wxMouseEvent& event)
{
    const int notches = paletteWheel_.AddNotches(event.GetWheelRotation(), event.GetWheelDelta());
    if (notches == 0)
        return;
    const int itemHeight = palette_->GetItemSize().y;
    const int shown = palette_->GetClientSize().y;
    const int total = palette_->GetVirtualSize().y;
    const int top = ClampScrollPosition(palette_->GetViewStart().y - notches * itemHeight, total, shown);
    palette_->Scroll(0, top);
}

void AppFrame::LogLine(const wxString& text)
{
    // The break goes before a line instead of after it, so the log does not end in an empty line.
    // The counter is raised first, which makes the first number 0001.
    if (!log_->IsEmpty())
        log_->AppendText("\n");
    log_->AppendText(FromUtf8(LogLineText(++logCounter_, ToUtf8(text))));
}

// With force the title is rebuilt from serial number and file name; without it the present title
// is kept and just its star is adjusted. SetTitle runs only on a difference, because OnTick comes
// here again and again.
void AppFrame::UpdateTitle(bool force)
{
    wxString title = GetTitle();
    if (force || title.empty())
        title =
            FromUtf8(BuildTitle(ToUtf8(GetSerialNumber()), ToUtf8(_(" - Switch Editor - ")), session_->FileTitle()));
    const wxString marked = FromUtf8(MarkModified(ToUtf8(title), canvas_->GetCircuit().IsModified()));
    if (marked != GetTitle())
        SetTitle(marked);
}

bool AppFrame::SendCommands(const std::string& text)
{
    const std::string program = ToUtf8(GetProgramName());
    // Checked before sending, with process id and program name, since the header counts toward the
    // limit. A text that is too long is refused whole and not cut.
    if (!FitsServerMessage(kServerCommandCode, static_cast<std::int32_t>(getpid()), program, text)) {
        const wxString message =
            wxString::Format(_("Not sent: %zu bytes of commands are more than the server takes"), text.size());
        LogLine(message);
        // Stays in the status line until the editor's state changes, because OnTick writes a hint
        // only then.
        SetStatusText(message, 0);
        return false;
    }
    if (SendToServer(kServerCommandCode, FromUtf8(text)) == 0) {
        LogLine(_("Not sent: no connection to the server"));
        return false;
    }
    return true;
}

std::string AppFrame::BuildSwitchCommands()
{
    // The qualification is needed: inside the class the plain name finds this member, which takes
    // no arguments.
    return qvx::app::sw::BuildSwitchCommands(canvas_->GetCircuit(), tapping_);
}

// Entering execute mode sends the whole circuit at once. The send dialogs follow the mode and not
// the result, so they are enabled even if the sending failed. The toolbar's buttons are left
// alone; callers select the matching one through modeGroup_.
void AppFrame::SetMode(int mode)
{
    canvas_->SetMode(mode);
    if (mode == SchematicEditor::kModeExecute)
        SendCommands(BuildSwitchCommands());
    const bool execute = mode == SchematicEditor::kModeExecute;
    sendA_->Enable(execute);
    sendB_->Enable(execute);
}

// Returns an empty string for a cancelled dialog and for an unusable choice, so callers have one
// case to test. The folder is remembered only after a valid choice, separately for opening and
// saving.
wxString AppFrame::ChooseCircuitFile(bool open)
{
    if (open) {
        if (OpenFolder().empty())
            OpenFolder() = GetTemplatesFolder() + "/SwitchEditor";
        const wxString path = Dialogs().ChooseFileToOpen(this, OpenFolder(), CircuitFilter());
        if (path.empty() || !wxFileName::FileExists(path))
            return "";
        OpenFolder() = wxFileName(path).GetPath();
        return wxFileName(path).GetFullPath();
    }
    if (SaveFolder().empty())
        SaveFolder() = wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Desktop);
    const wxString chosen =
        Dialogs().ChooseFileToSave(this, SaveFolder(), wxString("circuit.") + kCircuitExtension, CircuitFilter());
    if (chosen.empty())
        return "";
    // The extension is settled before the checks, so the path tested is the path returned. The
    // file need not exist yet, but its folder must.
    const wxFileName name(FromUtf8(WithCircuitExtension(ToUtf8(chosen))));
    if (!name.IsOk() || name.GetFullName().empty() || !wxFileName::DirExists(name.GetPath()))
        return "";
    SaveFolder() = name.GetPath();
    return name.GetFullPath();
}

void AppFrame::OnNew(wxCommandEvent&)
{
    if (!MayReplaceCircuit())
        return;
    session_->New();
    // Done after the session has emptied the circuit: there is then nothing to undo back into the
    // old drawing, and the new one starts without a star.
    canvas_->GetCircuit().ClearHistory();
    canvas_->GetCircuit().MarkSaved();
    canvas_->SetMode(SchematicEditor::kModeEdit);
    SetTitle("");
    UpdateTitle(true);
}

void AppFrame::OnOpen(wxCommandEvent&)
{
    // Asked before the file dialog, so unsaved work is settled before another file is chosen.
    if (!MayReplaceCircuit())
        return;
    const wxString path = ChooseCircuitFile(true);
    if (path.empty())
        return;
    std::string error;
    if (!session_->Open(ToUtf8(path), error)) {
        LogLine(_("Cannot load circuit '") + path + "': " + FromUtf8(error));
        return;
    }
    // Edit mode sends nothing, so the analyzer keeps its present switching until the user executes
    // the loaded circuit, as the log line says.
    modeGroup_->Select(kEditModeId);
    SetMode(SchematicEditor::kModeEdit);
    LogLine(_("Load circuit '") + wxFileName(path).GetFullName() + _("' (Press F4 to apply)"));
    UpdateTitle(true);
}

bool AppFrame::SaveCircuit(const wxString& path)
{
    std::string error;
    if (session_->Save(ToUtf8(path), error)) {
        // Forced, because saving may have given the circuit a new name as well as taken away its
        // star.
        UpdateTitle(true);
        return true;
    }
    LogLine(_("Cannot save circuit '") + path + "': " + FromUtf8(error));
    return false;
}

bool AppFrame::MayReplaceCircuit()
{
    // The session decides and this frame supplies the dialogs: one callback asks about the
    // changes, one picks a path (empty if cancelled), one reports a failed save. They capture this
    // and live just for the call below.
    CircuitSession::Questions questions{
        [this] { return Dialogs().AskUnsavedChanges(this); },
        [this] { return ToUtf8(ChooseCircuitFile(false)); },
        [this](const std::string& path, const std::string& error) {
            LogLine(_("Cannot save circuit '") + FromUtf8(path) + "': " + FromUtf8(error));
        },
    };
    return session_->MayReplaceCircuit(questions);
}

void AppFrame::OnSave(wxCommandEvent&)
{
    wxString path = FromUtf8(session_->FileName());
    if (path.empty())
        path = ChooseCircuitFile(false);
    // SaveCircuit logs a failure itself, so nothing is added here when it returns false.
    if (!path.empty() && SaveCircuit(path))
        LogLine(_("Save circuit '") + path + "'");
}

void AppFrame::OnSaveAs(wxCommandEvent&)
{
    const wxString path = ChooseCircuitFile(false);
    if (!path.empty() && SaveCircuit(path))
        LogLine(_("Save circuit as '") + path + "'");
}

void AppFrame::OnMode(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == kEditModeId)
        LogLine(_("Enter edit decals mode"));
    else if (id == kDrawModeId)
        LogLine(_("Enter drawing lines mode"));
    else
        LogLine(_("Transmit/Execute circuit => Analyzer"));
    // The difference is the mode: kEditModeId gives 0. The log line comes first, so a "Not sent"
    // from the transmission appears below the announcement.
    SetMode(id - kEditModeId);
    // Needed for the menu and the function keys, which come here without a toolbar button having
    // been pressed.
    modeGroup_->Select(id);
}

void AppFrame::OnUndo(wxCommandEvent&)
{
    // OnTick disables the command in execute mode, but not before its next run; this test covers
    // the time until then.
    if (canvas_->Editor().GetMode() == SchematicEditor::kModeExecute)
        return;
    LogLine(_("Undo last changes"));
    canvas_->Editor().Undo();
}

void AppFrame::OnRedo(wxCommandEvent&)
{
    if (canvas_->Editor().GetMode() == SchematicEditor::kModeExecute)
        return;
    LogLine(_("Redo last undo"));
    canvas_->Editor().Redo();
}

void AppFrame::OnDelete(wxCommandEvent&)
{
    canvas_->Editor().DeleteSelection();
    LogLine(_("Delete selected decal(s)"));
}

void AppFrame::OnSelectAll(wxCommandEvent&)
{
    canvas_->Editor().SelectAll();
    canvas_->Redraw();
}

void AppFrame::OnClearSelection(wxCommandEvent&)
{
    canvas_->Editor().ClearSelection();
    canvas_->Redraw();
}

void AppFrame::OnShowLog(wxCommandEvent& event)
{
    log_->Show(event.IsChecked());
    // Hiding a control does not by itself move its neighbours; the layout gives the freed space to
    // the canvas or takes it back.
    Layout();
}

void AppFrame::OnShowGrid(wxCommandEvent&)
{
    canvas_->SetGridShown(!canvas_->IsGridShown());
    // The # key toggles too: the check mark follows the grid.
    GetMenuBar()->Check(kShowGridId, canvas_->IsGridShown());
    canvas_->Redraw();
}

void AppFrame::OnFlip(wxCommandEvent&)
{
    canvas_->Editor().FlipSelected();
    canvas_->Redraw();
}

void AppFrame::OnSettings(wxCommandEvent&)
{
    // The dialog gets the address of tapping_, and no commands are sent here. A changed value
    // takes effect when BuildSwitchCommands next runs.
    SettingsDialog dialog(this, wxID_ANY, &tapping_);
    dialog.ShowModal();
}

void AppFrame::OnAbout(wxCommandEvent&)
{
    ShowViewAboutBox(this, _("Switch Editor"), _("Switch Editor for Lintavo QVX-"));
}

void AppFrame::OnFactory(wxCommandEvent&)
{
    if (canvas_->Editor().GetMode() == SchematicEditor::kModeExecute)
        return;
    canvas_->Editor().LoadDefaultCircuit();
    // The analyzer gets the fixed factory commands and not a text built from the circuit just
    // loaded.
    SendCommands(kFactoryCommands);
    LogLine(_("Restore the factory 1:1 circuit (Press F4 to apply)"));
}

void AppFrame::AddDecal(std::unique_ptr<wxPartDecal> part, const wxString& log)
{
    canvas_->Editor().AddDecalWithUndo(std::move(part));
    canvas_->Redraw();
    LogLine(log);
}

void AppFrame::OnPalette(wxCommandEvent& event)
{
    const int id = event.GetId();
    // These two need a line first: they open a menu, and OnLineEntry places the part once an entry
    // is chosen.
    if (id == palette::kInput || id == palette::kOutput) {
        ShowLineMenu(id == palette::kOutput, FindWindow(id));
        return;
    }
    const Point position = NewDecalPosition(canvas_->Editor().GetOrigin(), canvas_->Editor().GetPlacementSpacing());
    std::unique_ptr<wxPartDecal> part;
    if (id == palette::kText) {
        TextDecalChoice text;
        if (!Dialogs().EditTextDecal(this, _("Add Text"), text))
            return;
        // Note the order: background goes before foreground here, while EditText in OnEditDecal
        // gets them the other way round.
        part = std::make_unique<wxPD_Text>(position, canvas_->GetCircuit().NewDecalName(), ToUtf8(text.lines),
                                           text.sizeIndex, text.background, text.foreground);
    } else {
        part = MakePalettePart(id, canvas_->GetCircuit(), position);
    }
    // No part is a normal outcome: a third data part of one direction gets none, because channels
    // A and B are both taken.
    if (!part)
        return;
    // Taken now, because the move in the next line gives the part to the editor and leaves the
    // pointer empty.
    const wxString log = FromUtf8(AddPartLogText(*part));
    canvas_->Editor().AddDecalWithUndo(std::move(part));
    canvas_->Redraw();
    SetMode(SchematicEditor::kModeEdit);
    modeGroup_->Select(kEditModeId);
    LogLine(log);
}

void AppFrame::ShowLineMenu(bool forOutput, wxWindow* item)
{
    const std::vector<LineMenuEntry> entries = LineMenuEntries(forOutput);
    // With its eight lines in use a direction has no entries, and the click does nothing.
    if (entries.empty())
        return;
    wxMenu menu;
    for (const LineMenuEntry& entry : entries)
        menu.Append(entry.id, FromUtf8(entry.label));
    // The menu opens below the item; the pointer is left where it is (no warping).
    wxPoint where = item != nullptr ? ScreenToClient(item->GetScreenPosition()) : wxPoint(0, 0);
    // PopupMenu expects coordinates of this frame, hence the conversion above. It returns once the
    // menu is closed, so the local menu lives long enough; the choice arrives in OnLineEntry.
    PopupMenu(&menu, where.x, where.y + 32);
}

void AppFrame::OnLineEntry(wxCommandEvent& event)
{
    const Point position = NewDecalPosition(canvas_->Editor().GetOrigin(), canvas_->Editor().GetPlacementSpacing());
    auto part = MakeLinePart(event.GetId(), canvas_->GetCircuit(), position);
    if (!part)
        return;
    const bool output = event.GetId() >= palette::kFirstOutputLine;
    // Input and output parts are both read as wxPD_Input, so whatever MakeLinePart returns must
    // derive from it. The name is copied before the part is moved away.
    const wxString line = FromUtf8(static_cast<const wxPD_Input&>(*part).GetValue());
    AddDecal(std::move(part), (output ? _("Add output decal ") : _("Add input decal ")) + line);
}

void AppFrame::OnCircuitChanged(wxCommandEvent&)
{
    // Items are found by their shown label, so the texts passed below must translate exactly as in
    // BuildPalette; a changed word there would silently leave the item as it is.
    const auto enableItem = [this](const wxString& label, bool enable) {
        for (wxWindow* child : palette_->GetChildren())
            if (auto* item = dynamic_cast<qvx::app::wxOutBarItem*>(child); item && item->GetItemLabel() == label) {
                item->Enable(enable);
                item->Refresh(false);
            }
    };
    enableItem(_("Data Out"), DataOutOffered());
    enableItem(_("Data In"), DataInOffered());
    // A dialog has no use without its part, so it disappears when the part is deleted or its
    // creation undone.
    if (sendA_->IsShown() && canvas_->GetCircuit().FindDecalByType(wxPD_Data::kKeyword) == nullptr)
        sendA_->Hide();
    if (sendB_->IsShown() && canvas_->GetCircuit().FindDecalByType(wxPD_Datb::kKeyword) == nullptr)
        sendB_->Hide();
}

void AppFrame::ToggleSendDialog(const wxString& keyword)
{
    // Channel A's keyword leads to the first dialog and channel B's to the second. Keywords of
    // other parts give null and show no dialog.
    SendDialog* dialog = keyword == wxPD_Data::kKeyword ? sendA_ : (keyword == wxPD_Datb::kKeyword ? sendB_ : nullptr);
    if (dialog == nullptr)
        return;
    dialog->Show(!dialog->IsShown());
}

void AppFrame::OnDecalCommand(wxCommandEvent& event)
{
    const wxString keyword = event.GetString();
    // Sends the commands of the whole circuit, not just those of the part that was clicked. A
    // failure is logged in SendCommands and does not keep the dialog from toggling.
    SendCommands(BuildSwitchCommands());
    ToggleSendDialog(keyword);
    LogLine(_("Apply action ") + keyword + " => Analyzer");
}

void AppFrame::OnSendDialogCommand(wxCommandEvent& event)
{
    if (event.GetInt() == 1) { // the dialog refused the input
        LogLine(_("Not sent: ") + event.GetString());
        return;
    }
    SendCommands(ToUtf8(event.GetString()));
}

void AppFrame::OnSendDialogClosed(wxCommandEvent&)
{
    // Makes the part show whether its dialog is open. If the circuit has no such part, the cast of
    // the null pointer gives null again and the step is passed over.
    if (auto* a = dynamic_cast<wxPD_Data*>(canvas_->GetCircuit().FindDecalByType(wxPD_Data::kKeyword)))
        a->SetState(sendA_->IsShown());
    if (auto* b = dynamic_cast<wxPD_Data*>(canvas_->GetCircuit().FindDecalByType(wxPD_Datb::kKeyword)))
        b->SetState(sendB_->IsShown());
    canvas_->Redraw();
}

void AppFrame::OnEditDecal(wxDecalEvent& event)
{
    auto* text = dynamic_cast<wxPD_Text*>(event.GetDecal());
    if (text == nullptr || !canvas_->GetCircuit().Contains(text))
        return;
    // Filled by position, so the order must match the fields of TextDecalChoice: text, size,
    // foreground, background.
    TextDecalChoice choice{FromUtf8(text->GetText()), text->GetSizeIndex(), text->GetForeground(),
                           text->GetBackground()};
    if (!Dialogs().EditTextDecal(this, _("Modify Text"), choice))
        return;
    // The dialog ran its own loop: the part must still be there.
    if (!canvas_->GetCircuit().Contains(text))
        return;
    canvas_->GetCircuit().EditText(*text, ToUtf8(choice.lines), choice.sizeIndex, choice.foreground, choice.background);
    canvas_->Redraw();
}

void AppFrame::OnScroll(wxScrollEvent& event)
{
    // A bar changes one coordinate; the other is taken from the present origin so that it does not
    // jump.
    const wxPoint origin = canvas_->GetOrigin();
    if (event.GetId() == kHorizontalBarId)
        canvas_->SetOrigin(wxPoint(event.GetPosition(), origin.y));
    else if (event.GetId() == kVerticalBarId)
        canvas_->SetOrigin(wxPoint(origin.x, event.GetPosition()));
}

void AppFrame::OnCorner(wxCommandEvent&)
{
    canvas_->SetOrigin(wxPoint(0, 0));
    // Moving a thumb from code raises no scroll event, so origin and bars have to be set
    // separately.
    horizontal_->SetThumbPosition(0);
    vertical_->SetThumbPosition(0);
}

void AppFrame::OnWheel(wxMouseEvent& event)
{
    const int step = wheel_.Add(event.GetWheelRotation(), event.GetWheelDelta());
    if (step == 0)
        return;
    wxScrollBar* bar = event.ShiftDown() ? horizontal_ : vertical_;
    // A turn away from the user is positive and moves toward the start: from 50, one notch worth
    // 10 pixels gives 40. The clamp keeps the thumb within range minus thumb size.
    const int position = ClampScrollPosition(bar->GetThumbPosition() - step, bar->GetRange(), bar->GetThumbSize());
    bar->SetThumbPosition(position);
    const wxPoint origin = canvas_->GetOrigin();
    canvas_->SetOrigin(event.ShiftDown() ? wxPoint(position, origin.y) : wxPoint(origin.x, position));
}

void AppFrame::OnSize(wxSizeEvent& event)
{
    if (layoutComplete_) {
        const wxSize size = event.GetSize();
        // The thumb and the page are as long as the frame's new size, measured against the full
        // drawing area.
        horizontal_->SetScrollbar(0, size.x, canvas_->GetVirtualSize().x, size.x);
        vertical_->SetScrollbar(0, size.y, canvas_->GetVirtualSize().y, size.y);
    }
    // Lets the frame's own size handling run too; without it the sizer would not lay out the
    // controls.
    event.Skip();
}

void AppFrame::OnTick(bool)
{
    const int state = canvas_->Editor().GetState();
    // Hint and hot spots are touched on a change of state only, which spares a redraw at every
    // tick.
    if (state != lastState_) {
        lastState_ = state;
        SetStatusText(wxGetTranslation(StatusHintFor(state)), 0);
        if (const auto spots = HotSpotsFor(state)) {
            DisplayFlags().showOutputHotSpots = spots->outputs;
            DisplayFlags().showInputHotSpots = spots->inputs;
            canvas_->Redraw();
        }
    }
    UpdateTitle(false);
    const bool execute = canvas_->Editor().GetMode() == SchematicEditor::kModeExecute;
    // Undo and redo need a recorded step and are off in execute mode, as is the factory button.
    // The handlers test the mode again themselves.
    const bool undo = !execute && canvas_->GetCircuit().UndoDepth() > 0;
    const bool redo = !execute && canvas_->GetCircuit().RedoDepth() > 0;
    GetMenuBar()->Enable(kUndoId, undo);
    GetMenuBar()->Enable(kRedoId, redo);
    toolbar_->EnableTool(kUndoId, undo);
    toolbar_->EnableTool(kRedoId, redo);
    toolbar_->EnableTool(kFactoryId, !execute);
}

void AppFrame::OnSyncSelection(const qvx::common::LogEvent&, const qvx::common::LogEvent&) {}

void AppFrame::SaveArguments(ArgumentMap& map)
{
    QvxFrame::SaveArguments(map);
    // Stored under the name of the command line option, so LoadArguments finds it under the same
    // key; a missing entry there gives 0.
    map.Set("-t", wxString::Format("%d", tapping_));
}

void AppFrame::LoadArguments(ArgumentMap& map)
{
    QvxFrame::LoadArguments(map);
    tapping_ = static_cast<std::int32_t>(map.GetNumber("-t", 0));
}

void AppFrame::OnSignalNamesChanged()
{
    LineLabelTable& table = LineLabelTable::Instance();
    for (int i = 0; i < LineLabelTable::kLineCount; ++i) {
        const std::string name = ToUtf8((*Info())->GetSignalName(i));
        // A signal without a name gets the line's own name as alias, which also clears an alias
        // set earlier.
        table.SetAlias(table.NameAt(i), name.empty() ? table.NameAt(i) : name);
    }
    canvas_->Redraw();
}

} // namespace qvx::app::sw
