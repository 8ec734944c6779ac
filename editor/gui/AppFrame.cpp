/*
 * Builds the script editor's main window and ties its pages, menus, output window, runner and
 * server messages together. Pages are edit controls in a notebook and are found by their path; the
 * ways of opening a script end in AddPageWithText, and page saves that may show an error go
 * through SavePageTo. Menu, toolbar and shortcut commands meet in OnCommand, while a timer polls
 * for file names and for a pending question about closing. The closing paths save the sketch
 * first, then ask about or keep the unsaved pages, and write the file list while the pages still
 * exist.
 */
#include "editor/gui/AppFrame.h"

#include "editor/core/EditorKeys.h"
#include "editor/core/EditorKeywords.h"
#include "editor/core/FileList.h"
#include "editor/core/OutputText.h"
#include "editor/core/PageLabel.h"
#include "editor/core/PathText.h"
#include "editor/core/RecoveryCopies.h"
#include "editor/core/ScriptFile.h"
#include "editor/core/ScriptPaths.h"
#include "editor/gui/DisplayLoss.h"
#include "editor/gui/EditorPictures.h"
#include "editor/gui/NewFileDialog.h"
#include "editor/gui/SettingsDialog.h"
#include "editor/gui/VetoDialogs.h"
#include "editor/gui/ctEditCtrl.h"
#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "libqvxcommon/gui/ColourPrompt.h"
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/gui/ModalDialogs.h"
#include "viewer/frame/core/ViewMessages.h"
#include "viewer/frame/gui/AboutBox.h"
#include "viewer/frame/gui/SettingsPage.h"
#include "viewer/lua/RecordValueSource.h"

#include <wx/accel.h>
#include <wx/colordlg.h>
#include <wx/display.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace qvx::editor {

namespace {

// The same filter serves the open and the save dialog, so both offer scripts only.
const char* const kFilter = "Lua script (*.qvxtml)|*.qvxtml";

wxBitmap TabSquare(const std::string& path)
{
    const unsigned rgb = TabColourValue(TabColourOf(path));
    wxImage image(16, 16);
    // The casts keep the low byte of each shifted value: 0x112233 gives 0x11, 0x22 and 0x33, in
    // the order red, green, blue.
    image.SetRGB(wxRect(0, 0, 16, 16), static_cast<unsigned char>(rgb >> 16), static_cast<unsigned char>(rgb >> 8),
                 static_cast<unsigned char>(rgb));
    return wxBitmap(image);
}

// The enabled menu entry whose shortcut the key is, or wxID_NONE.
int MenuCommandForKey(const wxMenu& menu, const wxKeyEvent& key)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSubMenu()) {
            if (const int id = MenuCommandForKey(*item->GetSubMenu(), key); id != wxID_NONE)
                return id;
            continue;
        }
        // GetAccel makes a new entry that the caller has to delete, hence the unique_ptr, and
        // gives null for an item without a shortcut. A disabled item does not match either, so its
        // key goes on to the focused control.
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (accel && item->IsEnabled() &&
            ShortcutMatches(accel->GetKeyCode(), accel->GetFlags(), key.GetKeyCode(), key.GetModifiers()))
            return item->GetId();
    }
    return wxID_NONE;
}

// With the error code the call reports no file system failure by exception; a folder, a missing
// file or one that cannot be examined all count as "no file".
bool FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The key of the open pages in the editor's state.
const char* const kFilesKey = "--files=";

} // namespace

AppFrame::AppFrame(qvx::app::ViewStartup* startup, const wxString& title, const std::string& startFile,
                   FileChannel channel, const wxPoint& pos, const wxSize& size, long style)
    : QvxFrame(nullptr, wxID_ANY, startup, title, pos, size, style), channel_(std::move(channel)),
      runner_([this](const std::string& line) { AppendOutput(line); })
{
    // Without the attachment no window part is built. PageCount, CurrentPage, StatusText and the
    // destructor test their pointers for null because of this.
    if (!IsAttached())
        return;
    qvx::app::LuaSetSharedInfo(Info());
    SetIcons(qvx::common::CreateAppIconBundle());

    BuildMenus();
    BuildToolBar();
    notebook_ = new wxAuiNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  wxAUI_NB_DEFAULT_STYLE | wxAUI_NB_MIDDLE_CLICK_CLOSE);
    status_ = new wxStatusBar(this, wxID_ANY, wxSTB_DEFAULT_STYLE, "statusBar");
    auto* rows = new wxBoxSizer(wxVERTICAL);
    rows->Add(toolbar_, 0, wxEXPAND);
    rows->Add(notebook_, 1, wxEXPAND);
    rows->Add(status_, 0, wxEXPAND);
    SetSizer(rows);
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    log_ = new wxLogWindow(this, _("Lua output window"), false, false);
    // Below the editor when the screen has room there, so it hides no text.
    const wxRect screen = wxGetClientDisplayRect();
    // The window starts one pixel under the frame. If the frame's last row is 799, it covers rows
    // 800 to 999 and is placed there only when the usable screen area contains all of them.
    const wxRect below(GetPosition().x, GetRect().GetBottom() + 1, GetSize().x, 200);
    if (screen.Contains(below))
        log_->GetFrame()->SetSize(below);
    previousLog_ = wxLog::SetActiveTarget(log_);
    log_->GetFrame()->Bind(wxEVT_SIZE, &AppFrame::OnOutputFrameSize, this);
    wxLog::DisableTimestamp();
    // AppendOutput logs at the verbose level, which wxLog drops unless it is switched on; without
    // this line no script output would appear.
    wxLog::SetVerbose(true);

    Bind(wxEVT_MENU, &AppFrame::OnCommand, this);
    Bind(wxEVT_CHAR_HOOK, &AppFrame::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &AppFrame::OnCloseWindow, this);
    notebook_->Bind(wxEVT_AUINOTEBOOK_PAGE_CLOSE, &AppFrame::OnPageClose, this);
    // The edit controls' events are command events and travel up to the frame, so one binding here
    // serves the pages opened later too.
    Bind(wxEVT_STC_UPDATEUI, [this](wxStyledTextEvent& event) {
        UpdateStatus();
        event.Skip();
    });
    Bind(qvx::app::wxEVT_SETTINGS_MODIFIED, &AppFrame::OnSettingsModified, this);
    channelTimer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollFileChannel(); });

    SetReady();
    SetHelpTopic("\"Editor\"");
    channelTimer_.Start(kChannelInterval, wxTIMER_CONTINUOUS);
    // Each newly opened page is selected, and so the order matters: the start file comes after the
    // file list and the session's pages, to end up in front of them.
    ReopenFileList();
    // The pages of the state the editor reported last (a session), then the start file.
    // As many as the file list reopens at most.
    const std::vector<std::string> names = DecodePathList(startup->arguments.Get(kFilesKey).utf8_string());
    // The names come from outside, so each goes through ResolveScriptName, and one that it refuses
    // is skipped. A page already opened from the file list is only brought to the front.
    for (std::size_t i = 0; i < names.size() && i < kReopenedFiles; ++i)
        if (const auto path = ResolveScriptName(TemplatesFolder(), names[i]))
            OpenDocument(*path);
    if (!startFile.empty())
        if (const auto path = ResolveScriptName(TemplatesFolder(), startFile))
            OpenDocument(*path);
    RestoreRecoveryCopies();
    // The end of the desktop session may take the display first.
    RunBeforeDisplayLoss([this] { KeepWithoutDisplay(); });
}

AppFrame::~AppFrame()
{
    // The registered handler holds a pointer to this frame, so it is withdrawn before anything is
    // torn down.
    RunBeforeDisplayLoss(nullptr);
    channelTimer_.Stop();
    if (log_ != nullptr) {
        wxLog::SetActiveTarget(previousLog_);
        delete log_;
    }
}

// The part of a label after the tab is the shortcut itself. OnCharHook reads the shortcuts back
// from these items, so a new entry needs no second table, and a translation has to keep that part
// intact.
void AppFrame::BuildMenus()
{
    auto* file = new wxMenu;
    file->Append(kNew, _("&New\tCtrl+N"));
    file->Append(kOpen, _("&Open\tCtrl+O"));
    file->Append(kSave, _("&Save\tCtrl+S"));
    file->Append(kSaveAs, _("Save &As...\tCtrl+Shift+S"));
    file->Append(kSaveCopy, _("Save a &Copy..."));
    file->AppendSeparator();
    file->Append(kCloseCommand, _("&Quit\tCtrl+Q"));
    auto* edit = new wxMenu;
    edit->Append(kUndo, _("&Undo\tCtrl+Z"));
    edit->Append(kRedo, _("&Redo\tCtrl+Y"));
    edit->Append(kCut, _("&Cut\tCtrl+X"));
    edit->Append(kPaste, _("&Paste\tCtrl+V"));
    edit->Append(kCopy, _("&Copy\tCtrl+C"));
    edit->AppendSeparator();
    edit->Append(kFind, _("&Find\tCtrl+F"));
    edit->Append(kReplace, _("&Replace\tCtrl+H"));
    edit->AppendSeparator();
    edit->Append(kFold, _("&Toggle code block folding\tAlt+T"));
    auto* settings = new wxMenu;
    settings->Append(kConfigure, _("&Configure Editor..."));
    auto* tools = new wxMenu;
    tools->Append(kColour, _("Insert Colour\tCtrl+Alt+C"));
    auto* lua = new wxMenu;
    lua->Append(kSketch, _("Open sketch buffer"));
    lua->Append(kExecuteRegion, _("Execute region\tShift+F5"));
    lua->Append(kExecuteBuffer, _("Execute buffer\tF5"));
    auto* windows = new wxMenu;
    windows->Append(kClosePage, _("Close current window\tCtrl+W"));
    windows->Append(kCloseAll, _("Close all windows\tCtrl+Shift+W"));
    auto* help = new wxMenu;
    help->Append(kAbout, _("&About Editor..."));
    help->Append(kHelpCommand, _("&Contents\tF1"));
    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(settings, _("&Settings"));
    bar->Append(tools, _("&Tools"));
    bar->Append(lua, _("&Lua"));
    bar->Append(windows, _("&Windows"));
    bar->Append(help, _("&Help"));
    SetMenuBar(bar);
}

void AppFrame::BuildToolBar()
{
    toolbar_ = new wxToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTB_HORIZONTAL, "toolbar");
    toolbar_->SetToolBitmapSize(wxSize(24, 24));
    struct Tool {
        int id;
        const char* label;
        const char* tip;
    };
    // The ids are those of the menu items, so a tool arrives in OnCommand as the same command. A
    // row without a label makes a separator. wxTRANSLATE only marks the text for the catalogue;
    // the loop below does the translating.
    const Tool tools[] = {
        {kNew, wxTRANSLATE("New"), wxTRANSLATE("Create a new script file (Ctrl+N)")},
        {kOpen, wxTRANSLATE("Open"), wxTRANSLATE("Open a script file (Ctrl+O)")},
        {kSave, wxTRANSLATE("Save"), wxTRANSLATE("Save the current script (Ctrl+S)")},
        {kSaveAs, wxTRANSLATE("Save as"), wxTRANSLATE("Save selected script under another name")},
        {0, nullptr, nullptr},
        {kUndo, wxTRANSLATE("Undo"), wxTRANSLATE("Undo last modification (Ctrl+Z)")},
        {kRedo, wxTRANSLATE("Redo"), wxTRANSLATE("Redo last undo (Ctrl+Y)")},
        {0, nullptr, nullptr},
        {kCut, wxTRANSLATE("Cut"), wxTRANSLATE("Cut selected text (Ctrl+X)")},
        {kCopy, wxTRANSLATE("Copy"), wxTRANSLATE("Copy selected text (Ctrl+C)")},
        {kPaste, wxTRANSLATE("Paste"), wxTRANSLATE("Paste copied text (Ctrl+V)")},
        {0, nullptr, nullptr},
        {kFind, wxTRANSLATE("Find"), wxTRANSLATE("Find text (Ctrl+F)")},
        {kReplace, wxTRANSLATE("Replace"), wxTRANSLATE("Find and replace text (Ctrl+H)")},
        {0, nullptr, nullptr},
        {kFold, wxTRANSLATE("Fold"), wxTRANSLATE("Toggle code block folding (Ctrl+T)")},
        {0, nullptr, nullptr},
        {kColour, wxTRANSLATE("Colour"), wxTRANSLATE("Insert colour code")},
    };
    for (const Tool& tool : tools) {
        if (tool.label == nullptr)
            toolbar_->AddSeparator();
        else
            toolbar_->AddTool(tool.id, wxGetTranslation(tool.label), EditorToolPicture(tool.id),
                              wxGetTranslation(tool.tip));
    }
    // The toolbar shows its tools only after Realize, which therefore has to follow the last one
    // added.
    toolbar_->Realize();
}

// ---- folders

std::string AppFrame::TemplatesFolder() const
{
    return qvx::common::ToUtf8(GetTemplatesFolder());
}

// Empty without shared info or without a data folder. ReopenFileList and WriteFileList take that
// as a sign to do nothing, rather than work on a path such as "/editor.ini".
std::string AppFrame::DefaultsFolder() const
{
    if (Info() == nullptr)
        return {};
    const std::string data = qvx::common::ToUtf8((*Info())->GetDataFolder());
    return data.empty() ? std::string() : data + "/Defaults";
}

std::string AppFrame::SketchFile() const
{
    return SketchPath(TemplatesFolder());
}

// ---- pages

std::size_t AppFrame::PageCount() const
{
    return notebook_ == nullptr ? 0 : notebook_->GetPageCount();
}

// The cast holds because AddPageWithText is where pages are added, and it adds only ctEditCtrl
// objects. Anything else put into the notebook would break it.
ctEditCtrl* AppFrame::PageAt(std::size_t index) const
{
    return index < PageCount() ? static_cast<ctEditCtrl*>(notebook_->GetPage(index)) : nullptr;
}

ctEditCtrl* AppFrame::CurrentPage() const
{
    const int selected = notebook_ == nullptr ? wxNOT_FOUND : notebook_->GetSelection();
    return selected == wxNOT_FOUND ? nullptr : PageAt(static_cast<std::size_t>(selected));
}

// Paths are compared byte by byte, so two spellings of one file would count as two pages. The
// first match wins.
ctEditCtrl* AppFrame::PageByPath(const std::string& path) const
{
    for (std::size_t i = 0; i < PageCount(); ++i)
        if (PageAt(i)->GetPath() == path)
            return PageAt(i);
    return nullptr;
}

wxString AppFrame::PageLabel(std::size_t index) const
{
    return index < PageCount() ? notebook_->GetPageText(index) : wxString();
}

// True only when a new page was opened: bringing an open page to the front and starting the script
// wizard for an empty path both give false.
bool AppFrame::ActivateOrOpen(const std::string& path)
{
    if (path.empty()) {
        OnNewScript();
        return false;
    }
    if (ctEditCtrl* page = PageByPath(path)) {
        notebook_->SetSelection(static_cast<std::size_t>(notebook_->GetPageIndex(page)));
        page->SetFocus();
        return false;
    }
    return OpenDocument(path);
}

bool AppFrame::OpenDocument(const std::string& path)
{
    // This cannot go round in circles with ActivateOrOpen, which calls back here only when no page
    // has the path.
    if (PageByPath(path) != nullptr)
        return ActivateOrOpen(path);
    const LoadedScript script = LoadScriptFile(path);
    if (!script.ok)
        return false;
    AddPageWithText(path, script.utf8);
    return true;
}

// The notebook is the page's parent and destroys it together with its tab, so the returned pointer
// is good only while the tab exists. The keywords are set before the settings are applied, the
// order that OnSave keeps as well.
ctEditCtrl* AppFrame::AddPageWithText(const std::string& path, const std::string& utf8)
{
    auto* page = new ctEditCtrl(notebook_, wxID_ANY, settings_);
    page->LoadBytes(utf8);
    page->SetPath(path);
    notebook_->AddPage(page, wxString::FromUTF8(FileNameOf(path)), true, TabSquare(path));
    ScanKeywords(page);
    ApplySettings();
    page->SetFocus(); // the caret is where the user types next
    return page;
}

// When the scan yields nothing, the page keeps the keywords it has.
void AppFrame::ScanKeywords(ctEditCtrl* page)
{
    if (const auto words = ScanEditorKeywords(page->TextBytes()))
        page->SetScriptKeywords(*words);
}

void AppFrame::MarkPageModified(std::size_t index, bool modified)
{
    if (index >= PageCount())
        return;
    const std::string label = notebook_->GetPageText(index).utf8_string();
    const std::string marked = MarkedLabel(label, modified);
    // UpdateStatus comes here on every update of a page, so the tab is touched only when its label
    // really changes.
    if (marked != label)
        notebook_->SetPageText(index, wxString::FromUTF8(marked));
}

void AppFrame::ShowError(const wxString& message)
{
    wxMessageBox(message, _("QVX Editor"), wxOK | wxICON_ERROR, this);
}

// Writes the text but leaves the page's save point alone. The caller sets it, because a saved copy
// must not make the page count as saved.
bool AppFrame::SavePageTo(ctEditCtrl* page, const std::string& path)
{
    std::string error;
    if (!SaveScriptFile(path, page->TextBytes(), error)) {
        ShowError(wxString::Format(_("The script could not be saved as %s: %s"), wxString::FromUTF8(path),
                                   wxString::FromUTF8(error)));
        return false;
    }
    return true;
}

bool AppFrame::AllPagesSaved() const
{
    for (std::size_t i = 0; i < PageCount(); ++i)
        if (PageAt(i)->IsModified())
            return false;
    return true;
}

// True means that the caller may go on. "No" gives up the changes; "Yes" saves the pages picked in
// the dialog, and a modified page left out does not hold anything up. Any other answer, or a
// single failed save, gives false, though the pages saved by then stay saved.
bool AppFrame::QuerySaveModified()
{
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < PageCount(); ++i)
        if (PageAt(i)->IsModified())
            paths.push_back(PageAt(i)->GetPath());
    ctEditVetoDialog dialog(this, wxID_ANY, _("QVX Editor"), paths);
    const int answer = dialog.ShowModal();
    if (answer == wxID_NO)
        return true;
    if (answer != wxID_YES)
        return false;
    bool allSaved = true;
    for (const std::string& path : dialog.GetSelections()) {
        ctEditCtrl* page = PageByPath(path);
        if (page == nullptr)
            continue;
        if (SavePageTo(page, path))
            page->SetSavePoint();
        else
            allSaved = false; // the page keeps its changes and stays
    }
    return allSaved;
}

// The sketch is saved without a question. Setting its save point also takes it out of the count in
// AllPagesSaved, so the closing paths call this before they look for unsaved pages. When the
// sketch is not open, nothing happens.
void AppFrame::SaveSketch()
{
    if (ctEditCtrl* page = PageByPath(SketchFile()))
        if (SavePageTo(page, page->GetPath()))
            page->SetSavePoint();
}

void AppFrame::ReopenFileList()
{
    const std::string defaults = DefaultsFolder();
    if (defaults.empty())
        return;
    // A listed file that can no longer be loaded is passed over without a message.
    for (const std::string& path : ReadFileList(defaults + "/editor.ini"))
        OpenDocument(path);
}

// Lists the full path of every open page, also of those outside the templates folder, which
// TemplateNamesOfPages leaves out. Errors go to stderr because KeepWithoutDisplay calls this when
// no window can be used.
void AppFrame::WriteFileList()
{
    const std::string defaults = DefaultsFolder();
    if (defaults.empty())
        return;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < PageCount(); ++i)
        paths.push_back(PageAt(i)->GetPath());
    std::string error;
    // The qualified name is needed: inside the class, plain WriteFileList would mean the member
    // function.
    if (!qvx::editor::WriteFileList(defaults + "/editor.ini", paths, error))
        std::fprintf(stderr, "qvx_editor: the file list could not be written: %s\n", error.c_str());
}

// ---- commands

void AppFrame::OnCommand(wxCommandEvent& event)
{
    ctEditCtrl* page = CurrentPage();
    // This first switch handles the commands that work without a page, and its cases return. What
    // is left goes on to the second switch, which needs a current page.
    switch (event.GetId()) {
        case kNew: OnNewScript(); return;
        case kOpen: OnOpen(); return;
        case kSave: OnSave(); return;
        case kSaveAs: OnSaveAs(false); return;
        case kSaveCopy: OnSaveAs(true); return;
        case kColour: OnInsertColour(); return;
        case kConfigure: OnConfigure(); return;
        case kSketch:
            // The header text is written only when there is no sketch file yet, so an existing
            // sketch is not overwritten.
            if (!FileExists(SketchFile())) {
                std::string error;
                if (!SaveScriptFile(SketchFile(), kSketchHeader, error))
                    ShowError(
                        wxString::Format(_("The sketch buffer could not be made: %s"), wxString::FromUTF8(error)));
            }
            ActivateOrOpen(SketchFile());
            return;
        case kExecuteBuffer:
        case kExecuteRegion: OnExecute(event.GetId() == kExecuteRegion); return;
        case kClosePage: OnClosePage(); return;
        case kCloseAll: OnCloseAll(); return;
        case kAbout: qvx::app::ShowViewAboutBox(this, _("Editor"), _("Script Editor for Lintavo QVX-")); return;
        default: break;
    }
    if (page == nullptr) {
        event.Skip(); // the framework's own commands (quit, help)
        return;
    }
    switch (event.GetId()) {
        case kUndo: page->Undo(); break;
        case kRedo: page->Redo(); break;
        case kCut: page->Cut(); break;
        case kCopy: page->Copy(); break;
        case kPaste: page->Paste(); break;
        case kFind:
        case kReplace: page->ShowFindDialog(event.GetId() == kReplace); break;
        case kFold: page->ToggleAllFolds(); break;
        default: event.Skip(); break;
    }
}

void AppFrame::OnCharHook(wxKeyEvent& event)
{
    // The toolkit offers a key to the focused text first: Ctrl+Alt+C would become
    // a character there and Alt+T would open the Tools menu, so the menu's own
    // shortcuts are looked up here.
    const wxMenuBar* bar = GetMenuBar();
    for (std::size_t i = 0; bar != nullptr && i < bar->GetMenuCount(); ++i) {
        const int id = MenuCommandForKey(*bar->GetMenu(i), event);
        if (id == wxID_NONE)
            continue;
        // The command is sent as if the menu item had been chosen. The key event is not skipped
        // afterwards, so the focused control does not act on the same key as well.
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(this);
        ProcessWindowEvent(command);
        return;
    }
    event.Skip();
}

void AppFrame::OnOpen()
{
    qvx::common::FileNameRequest request;
    request.parent = this;
    request.title = _("Open Template or Lua file");
    request.folder = wxString::FromUTF8(TemplatesFolder() + "/");
    request.wildcard = kFilter;
    request.save = false;
    const wxString path = qvx::common::PickFileName(request);
    // A cancelled dialog gives an empty path, which must not reach ActivateOrOpen: there it would
    // start the script wizard.
    if (!path.empty())
        ActivateOrOpen(path.utf8_string());
}

void AppFrame::OnSave()
{
    ctEditCtrl* page = CurrentPage();
    if (page == nullptr)
        return;
    // The keywords follow the text at each save, so words added since the page was opened take
    // effect now, even if the save then fails.
    if (const auto words = ScanEditorKeywords(page->TextBytes())) {
        page->SetScriptKeywords(*words);
        ApplySettings();
    }
    // The page's file may have gone since it was opened, or a recovered page may never have had
    // one in this run. The user then chooses where the text goes.
    if (!FileExists(page->GetPath())) {
        OnSaveAs(false);
        return;
    }
    if (SavePageTo(page, page->GetPath()))
        page->SetSavePoint();
    // The mark follows the control's own state, so it stays after a failed save.
    MarkPageModified(static_cast<std::size_t>(notebook_->GetPageIndex(page)), page->IsModified());
}

void AppFrame::OnSaveAs(bool copy)
{
    ctEditCtrl* page = CurrentPage();
    if (page == nullptr)
        return;
    qvx::common::FileNameRequest request;
    request.parent = this;
    request.title = copy ? _("Save file as copy") : _("Save file");
    request.folder = wxString::FromUTF8(TemplatesFolder());
    request.wildcard = kFilter;
    // The extension is forced first, so the one overwrite question names the
    // file that is written.
    const wxString chosen =
        qvx::common::ChooseSaveFile(request, qvx::common::FileChoice(qvx::common::FileChoice::Mode::Save, "qvxtml"));
    if (chosen.empty())
        return;
    const std::string path = chosen.utf8_string();
    if (!SavePageTo(page, path))
        return;
    if (copy)
        return; // the page's own file was not written: it keeps its mark
    // From here on the page belongs to the new file. The new label carries no modified mark, which
    // fits the save point just set, and the square is drawn again because the new folder may have
    // another colour.
    page->SetSavePoint();
    page->SetPath(path);
    const std::size_t index = static_cast<std::size_t>(notebook_->GetPageIndex(page));
    notebook_->SetPageText(index, wxString::FromUTF8(FileNameOf(path)));
    notebook_->SetPageBitmap(index, TabSquare(path));
}

// Gives the starting text for a kind of script from the defaults folder. If that file cannot be
// loaded, the new script starts empty.
std::string AppFrame::LoadFrameworkText(const std::string& kind) const
{
    const LoadedScript text = LoadScriptFile(DefaultsFolder() + "/" + kind + ".qvxtml");
    return text.ok ? text.utf8 : std::string();
}

void AppFrame::OnNewScript()
{
    NewFileDialog dialog(this, wxID_ANY, _("Script Wizard"), wxString::FromUTF8(TemplatesFolder()));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const std::string path = dialog.GetFileName();
    // An existing script is left alone and not opened; the wizard only makes new ones.
    if (path.empty() || FileExists(path))
        return;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    // The result is not looked at here: without the folder the save below fails, and that is the
    // error the user sees.
    std::error_code made;
    std::filesystem::create_directories(folder, made); // a kind's folder that is missing
    std::string error;
    if (!SaveScriptFile(path, LoadFrameworkText(dialog.GetKind().utf8_string()), error)) {
        ShowError(wxString::Format(_("The script %s could not be created: %s"), wxString::FromUTF8(path),
                                   wxString::FromUTF8(error)));
        return;
    }
    ActivateOrOpen(path);
}

void AppFrame::OnInsertColour()
{
    const wxColour colour = qvx::common::PickColour(this, *wxWHITE, _("Choose a colour"));
    ctEditCtrl* page = CurrentPage();
    if (!colour.IsOk() || page == nullptr)
        return;
    // The HTML form "#ff8000" loses its first character and becomes "0xFF8000", a number that Lua
    // can read.
    const wxString text = "0x" + colour.GetAsString(wxC2S_HTML_SYNTAX).Mid(1).Upper();
    const int at = page->GetCurrentPos();
    page->InsertText(at, text);
    page->SetFirstVisibleLine(page->LineFromPosition(at));
}

void AppFrame::OnConfigure()
{
    {
        SettingsDialog dialog(this, wxID_ANY, &settings_);
        // The dialog gets settings_ itself and its answer is not examined, so the pages are
        // refreshed and the state is reported however it was closed.
        dialog.ShowModal();
    }
    ApplySettings();
    ReportState(3);
}

void AppFrame::OnSettingsModified(wxCommandEvent&)
{
    ApplySettings();
}

// Every page gets the same settings. With no notebook PageCount is 0, so this may be called before
// there are pages.
void AppFrame::ApplySettings()
{
    for (std::size_t i = 0; i < PageCount(); ++i)
        PageAt(i)->ApplySettings(settings_);
}

// ---- closing

void AppFrame::OnClosePage()
{
    ctEditCtrl* page = CurrentPage();
    if (page == nullptr)
        return;
    // DeletePage sends no page-close event, so OnPageClose does not run for this command and the
    // question has to be asked here. The dialog lists all modified pages, not just the current
    // one.
    if (page->IsModified() && !QuerySaveModified())
        return;
    notebook_->DeletePage(static_cast<std::size_t>(notebook_->GetPageIndex(page)));
}

void AppFrame::OnCloseAll()
{
    if (!AllPagesSaved() && !QuerySaveModified())
        return;
    // Going from the last page to the first leaves the indexes of the remaining pages unchanged.
    while (PageCount() > 0)
        notebook_->DeletePage(PageCount() - 1);
    UpdateStatus();
}

// Runs when the user closes a tab with the mouse, and the notebook removes the page itself unless
// the event is vetoed. "Cancel" and a failed save veto it; "No" lets the page go with its changes.
void AppFrame::OnPageClose(wxAuiNotebookEvent& event)
{
    SaveSketch();
    // The page being closed, which a middle click may name without selecting it.
    const int index = event.GetSelection() != wxNOT_FOUND ? event.GetSelection() : notebook_->GetSelection();
    ctEditCtrl* page = index == wxNOT_FOUND ? nullptr : PageAt(static_cast<std::size_t>(index));
    if (page == nullptr || !page->IsModified())
        return;
    ctEditVetoPageCloseDialog dialog(this, wxID_ANY, _("QVX Editor"), wxString::FromUTF8(FileNameOf(page->GetPath())));
    const int answer = dialog.ShowModal();
    if (answer == wxID_CANCEL || (answer == wxID_YES && !SavePageTo(page, page->GetPath())))
        event.Veto();
}

// With nothing unsaved the close goes ahead at once. Otherwise the server is told to wait, the
// open dialogs are ended, and PollFileChannel asks the question through AskServerClose when they
// have returned.
void AppFrame::OnServerClose()
{
    // The question is open already, or a stop signal's close (which asks
    // nothing and keeps the copies) is on its way.
    if (IsAskingServerClose() || IsClosing())
        return;
    SaveSketch();
    if (AllPagesSaved()) {
        RequestClose();
        return;
    }
    // The server waits for the answer while it is told that one is asked.
    SendToServer(qvx::app::kCloseQuestion, qvx::app::kCloseAsking);
    // Asking right here would put the question on top of dialogs whose ShowModal calls are still
    // on the stack. The flag leaves it to the next timer tick that finds no dialog open.
    serverClosePending_ = true;
    // A question of the user's own (a close, a file name) ends as "Cancel"
    // first: the server's question takes its place.
    qvx::common::ModalDialogs::Instance().EndAll();
}

void AppFrame::AskServerClose()
{
    serverClosePending_ = false;
    if (IsClosing())
        return; // as above, the stop signal came while the dialogs ended
    // Held for as long as the question is open, since the dialog runs an event loop of its own and
    // other events can arrive meanwhile.
    askingServerClose_ = true;
    // A minimised or covered window would hide the question from the user while the server waits.
    Iconize(false);
    Raise();
    SaveSketch();
    const bool close = AllPagesSaved() || QuerySaveModified();
    askingServerClose_ = false;
    if (!close) {
        SendToServer(qvx::app::kCloseQuestion, qvx::app::kCloseKept);
        return;
    }
    // Tells OnCloseWindow that the user has decided about the unsaved text, so that no recovery
    // copies are written for changes given up on purpose.
    closeAnswered_ = true;
    RequestClose();
}

// Collects the text of the modified pages under their paths, for RestoreRecoveryCopies to find at
// the next start. The sketch is left out because its callers save it to its own file. With nothing
// modified, nothing is written.
void AppFrame::KeepRecoveryCopies()
{
    const std::string sketch = SketchFile();
    std::vector<RecoveryCopy> copies;
    for (std::size_t i = 0; i < PageCount(); ++i)
        if (PageAt(i)->IsModified() && PageAt(i)->GetPath() != sketch)
            copies.push_back({PageAt(i)->GetPath(), PageAt(i)->TextBytes()});
    std::string error;
    if (!copies.empty() && !WriteRecoveryCopies(TemplatesFolder(), copies, error))
        std::fprintf(stderr, "qvx_editor: unsaved text could not be kept: %s\n", error.c_str());
}

void AppFrame::KeepWithoutDisplay()
{
    // Only text and files: no window may be asked for anything now.
    if (ctEditCtrl* sketch = PageByPath(SketchFile())) {
        // SavePageTo would show a message box on failure, which is impossible here, so the file is
        // written directly and the error stays unreported.
        std::string error;
        SaveScriptFile(sketch->GetPath(), sketch->TextBytes(), error);
    }
    KeepRecoveryCopies();
    WriteFileList();
}

void AppFrame::RestoreRecoveryCopies()
{
    const std::string templates = TemplatesFolder();
    if (templates.empty())
        return;
    const FoundCopies found = FindRecoveryCopies(templates);
    for (const std::string& refused : found.refused)
        std::fprintf(stderr, "qvx_editor: a recovery copy was not opened: %s\n", refused.c_str());
    // The two lists run in parallel: files[i] is the file that copies[i] came from, and it is
    // removed once its text is in a page.
    for (std::size_t i = 0; i < found.copies.size(); ++i) {
        const RecoveryCopy& copy = found.copies[i];
        ctEditCtrl* page = PageByPath(copy.path);
        if (page == nullptr && OpenDocument(copy.path))
            page = PageByPath(copy.path);
        if (page == nullptr) // the file has gone: the copy is all there is
            page = AddPageWithText(copy.path, std::string());
        // One step to undo back to the file's text.
        page->ReplaceAllBytes(copy.utf8);
        // Only a page that now differs from its file is announced, and a path found in several
        // copies is listed once.
        if (page->IsModified() && std::find(recovered_.begin(), recovered_.end(), copy.path) == recovered_.end())
            recovered_.push_back(copy.path);
        std::error_code removed;
        std::filesystem::remove(found.files[i], removed);
    }
    UpdateStatus();
}

wxString AppFrame::RecoveryNotice()
{
    // Pages that were saved or closed since are dropped from the list for good, so later edits do
    // not bring them back. With a.qvxtml and b.qvxtml recovered, saving the first leaves only the
    // second in the notice.
    recovered_.erase(std::remove_if(recovered_.begin(), recovered_.end(),
                                    [this](const std::string& path) {
                                        const ctEditCtrl* page = PageByPath(path);
                                        return page == nullptr || !page->IsModified();
                                    }),
                     recovered_.end());
    if (recovered_.empty())
        return {};
    wxString names;
    for (const std::string& path : recovered_)
        names << (names.empty() ? "" : ", ") << wxString::FromUTF8(FileNameOf(path));
    return wxString::Format(_("Recovered from the last run, not saved yet: %s"), names);
}

// A close that cannot be vetoed asks nothing and keeps unsaved text as recovery copies, unless the
// user has already answered. A close of the user's own asks first and can be called off; only that
// path reports the state from here.
void AppFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (!event.CanVeto()) {
        // The server's close after the user's answer, or an end that cannot
        // ask (a stop signal, the session's end): what is not saved is kept.
        channelTimer_.Stop();
        SaveSketch();
        if (!closeAnswered_)
            KeepRecoveryCopies();
        WriteFileList();
        event.Skip();
        return;
    }
    SaveSketch();
    if (!AllPagesSaved() && !QuerySaveModified()) {
        event.Veto();
        return;
    }
    // Stopped only after the veto is out of the question, because a window that stays open still
    // needs the polling.
    channelTimer_.Stop();
    ReportState(3);
    WriteFileList();
    event.Skip(); // the framework reports the close and destroys the window
}

// ---- status, runner, channel

wxString AppFrame::StatusText(int field) const
{
    return status_ == nullptr || field >= status_->GetFieldsCount() ? wxString() : status_->GetStatusText(field);
}

void AppFrame::UpdateStatus()
{
    // A second field tells of recovered text while there is any.
    const wxString notice = RecoveryNotice();
    const int fields = notice.empty() ? 1 : 2;
    if (status_->GetFieldsCount() != fields) {
        // The first field is 220 pixels wide, and the negative width gives the second one all the
        // remaining space.
        const int widths[] = {220, -1};
        status_->SetFieldsCount(fields, fields == 2 ? widths : nullptr);
    }
    // Runs on every update of a page, so the field is set only when the notice has changed.
    if (fields == 2 && status_->GetStatusText(1) != notice)
        status_->SetStatusText(notice, 1);
    ctEditCtrl* page = CurrentPage();
    if (page == nullptr) {
        status_->SetStatusText(wxEmptyString);
        return;
    }
    const int caret = page->GetCurrentPos();
    const int line = page->LineFromPosition(caret);
    // The column is counted in bytes from the start of the line: a caret at 25 in a line that
    // starts at 20 gives 5, shown as 6. A character of two bytes counts as two.
    const int column = caret - page->PositionFromLine(line);
    status_->SetStatusText(wxString::Format(_("Line % -6d, Col % -6d"), line + 1, column + 1) +
                           (page->GetOvertype() ? _("OVER") : _("INS")));
    MarkPageModified(static_cast<std::size_t>(notebook_->GetSelection()), page->IsModified());
}

void AppFrame::AppendOutput(const std::string& bytes)
{
    // The text is passed as an argument, not as the format, so a "%" printed by a script is shown
    // as it is.
    wxLogVerbose("%s", LuaOutputText(bytes));
}

void AppFrame::OnOutputFrameSize(wxSizeEvent& event)
{
    // While the toolkit first shows the window it gives it a size of a pixel
    // or two; text laid out at that size keeps a view scrolled for it (the
    // newest line at the top, everything above out of sight) until the next
    // resize. So the text keeps the size it had until the window has a real one.
    const wxTextCtrl* output = OutputControl();
    // Skipping the event lets the frame lay out its text control as usual; without it the control
    // keeps its previous size.
    if (output == nullptr || log_->GetFrame()->GetClientSize().y >= output->GetCharHeight())
        event.Skip();
}

void AppFrame::ShowOutputWindow()
{
    wxFrame* frame = log_->GetFrame();
    if (frame->IsIconized())
        frame->Iconize(false);
    if (!frame->IsShown()) {
        // The caret stays in the page, so the next F5 runs again.
        frame->ShowWithoutActivating();
        return;
    }
    // Above the editor, without taking the keys from it.
#ifdef __WXGTK__
    if (GdkWindow* window = gtk_widget_get_window(frame->GetHandle()))
        gdk_window_raise(window);
#else
    frame->Raise();
#endif
}

// wxLogWindow gives access to its frame but not to its text control, so the control is looked up
// among the frame's children.
wxTextCtrl* AppFrame::OutputControl() const
{
    for (wxWindow* child : log_->GetFrame()->GetChildren())
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            return text;
    return nullptr;
}

wxString AppFrame::OutputText() const
{
    // wxLog may still hold messages back; flushing moves them into the control before it is read.
    wxLog::FlushActive();
    const wxTextCtrl* text = OutputControl();
    return text != nullptr ? text->GetValue() : wxString();
}

// Gives the error message, or an empty text both after a successful run and when there was nothing
// to run. In the latter case the earlier output stays on show.
std::string AppFrame::RunScript(const std::string& text)
{
    if (text.empty())
        return {};
    // Lines still waiting from before are written out first, so that they are cleared too and do
    // not turn up among the new output.
    wxLog::FlushActive();
    if (wxTextCtrl* output = OutputControl())
        output->Clear();
    ShowOutputWindow();
    runner_.SetPackagePath(qvx::common::ToUtf8(GetLuaModulePath()));
    return runner_.Run(text, Info()) ? std::string() : runner_.GetErrorText();
}

void AppFrame::OnExecute(bool region)
{
    ctEditCtrl* page = CurrentPage();
    if (page == nullptr)
        return;
    // A region run without a selection passes no text, so nothing is executed.
    const std::string error = RunScript(region ? page->SelectionBytes() : page->TextBytes());
    AppendOutput(error);
    // Shows the output and the error right away instead of at the next idle moment.
    wxLog::FlushActive();
}

void AppFrame::PollFileChannel()
{
    // The server's question once the dialogs its close ended have returned.
    if (serverClosePending_ && qvx::common::ModalDialogs::Instance().OpenCount() == 0)
        AskServerClose();
    bool opened = false;
    for (const std::string& name : channel_.Poll()) {
        // A refused name is dropped without a message. One that resolves is not empty, so the call
        // below cannot start the wizard.
        if (const auto path = ResolveScriptName(TemplatesFolder(), name)) {
            ActivateOrOpen(*path);
            opened = true;
        }
    }
    if (opened)
        Raise();
}

// ---- arguments

void AppFrame::SaveArguments(qvx::app::ArgumentMap& map)
{
    QvxFrame::SaveArguments(map);
    SettingsToArguments(settings_, map);
    const std::vector<std::string> names = TemplateNamesOfPages();
    if (names.empty())
        map.Remove(kFilesKey);
    else
        map.Set(kFilesKey, wxString::FromUTF8(EncodePathList(names)));
}

// Kind 1 takes the framework's own way. Any other kind stores the arguments as defaults on the
// server.
void AppFrame::ReportState(int kind)
{
    if (kind == 1) {
        QvxFrame::ReportState(kind);
        return;
    }
    UpdateArgumentMap();
    // A copy, so that taking out the open pages does not touch the frame's own arguments. The
    // pages belong to one session, not to the defaults.
    qvx::app::ArgumentMap defaults = Startup()->arguments;
    defaults.Remove(kFilesKey);
    SendToServer(qvx::app::kStoreDefaults, defaults.ToString());
}

std::vector<std::string> AppFrame::TemplateNamesOfPages() const
{
    const std::string templates = TemplatesFolder();
    std::vector<std::string> names;
    for (std::size_t i = 0; i < PageCount() && !templates.empty(); ++i) {
        const std::string& path = PageAt(i)->GetPath();
        // The slash is part of the comparison, so a sibling folder does not count as being below.
        // With "/t" as the templates folder, "/t/a.qvxtml" gives the name "a.qvxtml", while
        // "/t2/a.qvxtml" is passed over.
        if (path.size() <= templates.size() + 1 || path.compare(0, templates.size() + 1, templates + "/") != 0)
            continue;
        const std::string name = path.substr(templates.size() + 1);
        // Only a name that the next start takes back.
        if (ResolveScriptName(templates, name) == path)
            names.push_back(name);
    }
    return names;
}

void AppFrame::LoadArguments(qvx::app::ArgumentMap& map)
{
    QvxFrame::LoadArguments(map);
    ArgumentsToSettings(map, settings_);
    ApplySettings();
}

} // namespace qvx::editor
