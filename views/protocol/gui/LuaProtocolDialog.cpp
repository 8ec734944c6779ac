/*
 * Runs a template's Lua text in a state owned by a modal dialog and connects the controls it
 * creates with its callbacks. Construction lays out the frame, runs the script and calls its
 * dialog function, which fills the grid through AddWidget. Afterwards control events travel from
 * the panel through CallCallback into CallFunction, while a timer and the Apply button call
 * CallFunction directly. Controls that are replaced or cleared are first retired and destroyed
 * later, because the event being handled may come from one of them. The panel has to forget the
 * dialog before the state is closed.
 */
#include "views/protocol/gui/LuaProtocolDialog.h"

#include "views/protocol/gui/ProtocolDialogs.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "viewer/frame/gui/QvxFrame.h"
#include "viewer/lua/LuaHost.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/gui/LuaWidgets.h"

#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statline.h>
#include <wx/textentry.h>

#include <algorithm>
#include <cstdio>

namespace qvx::protocol {

wxIMPLEMENT_DYNAMIC_CLASS(wxLuaEvent, wxCommandEvent);

namespace {

// The length comes from the buffer, so a zero byte inside the text does not cut it short.
std::string Bytes(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// Runs inside LuaRunProtected because pushing a string allocates and may raise a Lua error. The
// context is the caller's string, which must outlive the call.
int PushArgument(lua_State* L, void* context)
{
    const auto* argument = static_cast<const std::string*>(context);
    lua_pushlstring(L, argument->data(), argument->size());
    return 1;
}

// The template's main chunk runs here as in the view, so its top-level box calls must
// find their table; without settings behind it they change nothing the view shows.
void OpenWidgetsAndBox(lua_State* L)
{
    LuaOpenWidgets(L);
    LuaOpenBox(L);
}

int OpenState(lua_State* L)
{
    return qvx::app::LuaOpenProtocolDialogHost(
        L, qvx::app::ProtocolDialogModules(OpenWidgetsAndBox, qvx::app::LuaOpenDebug));
}

} // namespace

// Command events climb from a control to its parent, so one set of handlers here serves all
// controls the script creates, including those added later by a callback.
luaPanel::luaPanel(wxLuaDialog* dialog)
    : wxPanel(dialog, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel"),
      dialog_(dialog)
{
    Bind(wxEVT_BUTTON, &luaPanel::OnButton, this);
    Bind(wxEVT_CHECKBOX, &luaPanel::OnCheckBox, this);
    Bind(wxEVT_CHOICE, &luaPanel::OnChoice, this);
    Bind(wxEVT_RADIOBOX, &luaPanel::OnRadioBox, this);
    Bind(wxEVT_SPINCTRL, &luaPanel::OnSpinCtrl, this);
    Bind(wxEVT_TEXT, &luaPanel::OnText, this);
}

wxWindow* luaPanel::Sender(const wxCommandEvent& event) const
{
    // Only direct children of the panel count. The text editor a grid opens inside a cell has
    // another parent, so its events are passed on instead of calling the template. Retired
    // controls are refused too: they still exist, but the template has already given them up.
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (dialog_ == nullptr || window == nullptr || window->GetParent() != this || dialog_->IsRetired(window))
        return nullptr;
    return window;
}

void luaPanel::OnButton(wxCommandEvent& event)
{
    wxWindow* sender = Sender(event);
    if (sender == nullptr)
        return event.Skip();
    // Copies: the first callback may take the button away.
    const wxString name = sender->GetName();
    const wxString label = sender->GetLabel();
    wxLuaDialog* dialog = dialog_;
    // A button named send with the label Go calls callback_send("Go") and then
    // callback_all_buttons("Go"). Each of the two goes through CallCallback, so each may be
    // followed by callback_all and each tells the parent to repaint.
    dialog->CallCallback(name, label);
    dialog->CallCallback("all_buttons", label);
}

void luaPanel::OnCheckBox(wxCommandEvent& event)
{
    wxWindow* sender = Sender(event);
    if (sender == nullptr)
        return event.Skip();
    // The state travels as text, not as a Lua boolean. In Lua the string "false" counts as true in
    // a condition, so a template has to compare it with a string.
    dialog_->CallCallback(sender->GetName(), event.IsChecked() ? "true" : "false");
}

void luaPanel::OnChoice(wxCommandEvent& event)
{
    wxWindow* sender = Sender(event);
    if (sender == nullptr)
        return event.Skip();
    dialog_->CallCallback(sender->GetName(), event.GetString());
}

void luaPanel::OnRadioBox(wxCommandEvent& event)
{
    wxWindow* sender = Sender(event);
    if (sender == nullptr)
        return event.Skip();
    dialog_->CallCallback(sender->GetName(), event.GetString());
}

void luaPanel::OnSpinCtrl(wxCommandEvent& event)
{
    wxWindow* sender = Sender(event);
    // Casting a null sender gives null again, so the one check below covers both a foreign control
    // and one that is no spin control.
    auto* spin = dynamic_cast<wxSpinCtrl*>(sender);
    if (spin == nullptr)
        return event.Skip();
    dialog_->CallCallback(spin->GetName(), wxString::Format("%d", spin->GetValue()));
}

void luaPanel::OnText(wxCommandEvent& event)
{
    wxWindow* sender = Sender(event);
    if (sender == nullptr)
        return event.Skip();
    // Typing in a spin control can arrive as a text event as well. It is tested first so that the
    // callback gets the control's number, as in OnSpinCtrl, and not the raw text.
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(sender))
        dialog_->CallCallback(spin->GetName(), wxString::Format("%d", spin->GetValue()));
    else if (auto* entry = dynamic_cast<wxTextEntry*>(sender))
        dialog_->CallCallback(sender->GetName(), entry->GetValue());
}

void luaPanel::ForgetDialog()
{
    dialog_ = nullptr;
}

wxLuaDialog::wxLuaDialog(wxWindow* parent, wxWindowID id, const wxString& title, const std::string& templateText,
                         const std::string& modulePath)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxRESIZE_BORDER, "dialog"),
      templateText_(templateText), modulePath_(modulePath)
{
    panel_ = new luaPanel(this);
    grid_ = new wxGridBagSizer(4, 4);
    panel_->SetSizer(grid_);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(panel_, 1, wxEXPAND | wxALL, 8);
    error_ = new wxStaticText(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, "errorText");
    error_->SetForegroundColour(wxColour(176, 0, 0));
    error_->Hide();
    column->Add(error_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL, "staticLine"), 0,
                wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(
        new wxButton(this, wxID_CANCEL, _("Close"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button"));
    apply_ =
        new wxButton(this, wxID_APPLY, _("Apply"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    buttons->Add(apply_);
    column->Add(buttons, 0, wxEXPAND | wxALL, 10);
    SetSizer(column);
    column->SetSizeHints(this);

    Bind(wxEVT_BUTTON, &wxLuaDialog::OnApply, this, wxID_APPLY);
    Bind(wxEVT_HYPERLINK, &wxLuaDialog::OnManualLink, this);

    // Runs the script, so the panel, grid, error text and Apply button must all exist by now:
    // AddWidget, ShowError and RunScript use them.
    Build();
    // No control was placed, either because the template has no dialog function or because it
    // failed. A hint and a link to the manual fill the grid; an error message stays visible below
    // them.
    if (grid_->GetChildren().empty()) {
        auto* text = new wxStaticText(panel_, wxID_ANY,
                                      _("Your own protocol dialog could be here!\nWritten in Lua as part of your "
                                        "template.\nThe manual describes all you have to know."));
        grid_->Add(text, wxGBPosition(0, 0), wxGBSpan(1, 4), wxEXPAND);
        auto* link = new wxHyperlinkCtrl(panel_, wxID_ANY, _("Open the manual"), wxEmptyString);
        grid_->Add(link, wxGBPosition(1, 0), wxGBSpan(1, 4), wxEXPAND);
        apply_->Hide();
        panel_->SetMinSize(grid_->GetMinSize());
        column->Layout();
        Fit();
    }

    timer_.SetOwner(this);
    Bind(wxEVT_TIMER, &wxLuaDialog::OnTimer, this, timer_.GetId());
    // Ten ticks a second, started after the script has run so that callback_refresh finds the
    // controls in place.
    timer_.Start(100);
}

wxLuaDialog::~wxLuaDialog()
{
    // No tick may reach CallFunction once the state is closed.
    timer_.Stop();
    // The controls go after this object: their last events find no dialog.
    panel_->ForgetDialog();
    if (L_ != nullptr) {
        lua_close(L_);
        L_ = nullptr;
    }
}

void wxLuaDialog::Build()
{
    panel_->DestroyChildren();
    RunScript(templateText_, "dialog", std::string());
}

// Starts over with a fresh state: runs the text as a chunk, which defines the template's
// functions, then calls the entry function and returns its result. If a setup step fails, the
// error is shown and L_ stays null, which makes each later CallFunction return at once.
std::string wxLuaDialog::RunScript(const std::string& text, const char* entry, const std::string& argument)
{
    std::string script = text;
    // Removes carriage returns everywhere, so a template with Windows line ends also has plain
    // line feeds inside its long strings.
    script.erase(std::remove(script.begin(), script.end(), '\r'), script.end());
    if (L_ != nullptr) {
        lua_close(L_);
        L_ = nullptr;
    }
    lua_State* L = qvx::app::LuaNewState();
    if (L == nullptr) {
        ShowError("Cannot create a Lua state");
        return std::string();
    }
    // The dialog must be registered before the chunk runs, because the widgets functions do
    // nothing until they find it.
    if (OpenState(L) != LUA_OK || !SetWidgetsDialog(L, this)) {
        ShowError(qvx::app::LuaErrorText(L));
        lua_close(L);
        return std::string();
    }
    std::string error;
    if (!modulePath_.empty() && !SetPackagePath(L, modulePath_, error)) {
        ShowError(error);
        lua_close(L);
        return std::string();
    }
    // Published before the chunk runs, since CallFunction works on L_. From here on the destructor
    // or the next RunScript closes the state.
    L_ = L;
    std::string result;
    const int top = lua_gettop(L);
    if (qvx::app::LuaRunText(L, script, LUA_MULTRET, "=template") != LUA_OK)
        ShowError(qvx::app::LuaErrorText(L));
    else
        result = CallFunction(entry, argument);
    // Touches the state only if it is still the current one. The stack is reset because the chunk
    // may have returned any number of values.
    if (L_ == L) {
        lua_settop(L, top);
        // Looked up after the entry function, so a template may define apply inside its dialog
        // function. Without one the button is hidden.
        const bool hasApply = qvx::app::LuaGetGlobalRaw(L, "apply") == LUA_TFUNCTION;
        lua_pop(L, 1);
        apply_->Show(hasApply);
        GetSizer()->Layout();
    }
    return result;
}

// Looks the function up, pushes the argument above it and calls it under the host's budget, so
// that a callback which never returns cannot hold the window for good. The stack height is
// restored on every way out; otherwise the refresh timer would make it grow ten times a second.
std::string wxLuaDialog::CallFunction(const char* name, const std::string& argument)
{
    lua_State* L = L_;
    if (L == nullptr)
        return std::string();
    const int top = lua_gettop(L);
    std::string result;
    if (qvx::app::LuaGetGlobalRaw(L, name) != LUA_TFUNCTION) {
        lua_settop(L, top); // a function the template does not define is no error
        return result;
    }
    if (qvx::app::LuaRunProtected(L, PushArgument, const_cast<std::string*>(&argument), 0, 1) != LUA_OK ||
        qvx::app::LuaCallWithBudget(L, 1, 1) != LUA_OK) {
        ShowError(qvx::app::LuaErrorText(L));
        lua_settop(L, top);
        return result;
    }
    // The type is tested first so that other results, such as a boolean or nil, give an empty
    // text. The string is copied before the stack is reset, because Lua may free it after that.
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        result.assign(text, length);
    } else if (lua_type(L, -1) == LUA_TNUMBER) {
        char buffer[64];
        const int n = lua_isinteger(L, -1)
            ? std::snprintf(buffer, sizeof buffer, LUA_INTEGER_FMT, static_cast<LUAI_UACINT>(lua_tointeger(L, -1)))
            : std::snprintf(buffer, sizeof buffer, LUA_NUMBER_FMT, static_cast<LUAI_UACNUMBER>(lua_tonumber(L, -1)));
        result.assign(buffer, static_cast<std::size_t>(std::max(0, n)));
    }
    lua_settop(L, top);
    return result;
}

void wxLuaDialog::CallCallback(const wxString& name, const wxString& value)
{
    const std::string bytes = Bytes(name);
    // A missing or failing callback gives an empty result, which differs from the skip text, so
    // callback_all still runs.
    const std::string result = CallFunction(("callback_" + bytes).c_str(), Bytes(value));
    if (result != "skip.callback_all")
        CallFunction("callback_all", bytes);
    NotifyParent(0);
}

void wxLuaDialog::NotifyParent(int reload)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    wxLuaEvent news(EVT_LUA_DIALOG, 0);
    news.SetInt(reload);
    // The event is handled before this returns, which is why it can live on the stack.
    parent->GetEventHandler()->ProcessEvent(news);
}

void wxLuaDialog::ShowError(const std::string& error)
{
    const wxString text = qvx::common::Utf8OrLatin1ToWx(error);
    // A callback_refresh that fails on every tick would otherwise lay out the dialog ten times a
    // second. Since only failures come here, a message stays until a different one replaces it.
    if (text == lastError_)
        return;
    lastError_ = text;
    error_->SetLabel(text);
    // The 16 pixels are the borders of 8 on both sides: a client width of 500 wraps at 484, and a
    // narrow dialog wraps at 320.
    error_->Wrap(std::max(320, GetClientSize().GetWidth() - 16));
    error_->Show(!text.empty());
    GetSizer()->Layout();
}

bool wxLuaDialog::AddWidget(wxWindow* window, const wxGBPosition& position, const wxGBSpan& span, int flags, int border)
{
    // Only the control covering the first cell of the new one makes way. Retire detaches it at
    // once, so the cell is free for Add below. A control further along the span is not replaced
    // and makes Add refuse.
    if (wxGBSizerItem* item = grid_->FindItemAtPosition(position))
        if (item->IsWindow() && item->GetWindow() != window)
            Retire(item->GetWindow());
    if (grid_->Add(window, position, span, flags, border) == nullptr) {
        // Overlaps another control's span: it stays out of sight.
        window->Hide();
        return false;
    }
    // From the inside out: the panel's minimum size follows the grid, and the dialog then fits
    // around it. Fit runs for each added control, so it overrides a size the script set earlier.
    grid_->Layout();
    panel_->SetMinSize(grid_->GetMinSize());
    GetSizer()->Layout();
    Fit();
    return true;
}

void wxLuaDialog::ClearWidgets()
{
    const wxWindowList children = panel_->GetChildren();
    for (wxWindow* child : children)
        if (!IsRetired(child))
            Retire(child);
}

// Takes the control out of the grid now and leaves its destruction to the event loop. However many
// controls go during one event, a single DestroyRetired call is queued. If the dialog goes first,
// the queued call is dropped and the controls are destroyed as children of the panel.
void wxLuaDialog::Retire(wxWindow* window)
{
    grid_->Detach(window);
    window->Hide();
    retired_.insert(window);
    if (!destroyPending_) {
        destroyPending_ = true;
        CallAfter(&wxLuaDialog::DestroyRetired);
    }
}

void wxLuaDialog::DestroyRetired()
{
    // The flag and the set are reset before anything is destroyed, so a control retired meanwhile
    // queues a new call and does not change the set being walked.
    destroyPending_ = false;
    const std::set<const wxWindow*> retired = std::move(retired_);
    retired_.clear();
    for (const wxWindow* window : retired)
        const_cast<wxWindow*>(window)->Destroy();
}

wxWindow* wxLuaDialog::FindWidget(const wxString& name) const
{
    // Names are searched through all controls before any label. If one control is labelled Port
    // and a later one is named Port, the later one is found.
    for (wxWindow* child : panel_->GetChildren())
        if (!IsRetired(child) && child->GetName() == name)
            return child;
    for (wxWindow* child : panel_->GetChildren())
        if (!IsRetired(child) && child->GetLabel() == name)
            return child;
    return nullptr;
}

wxGBPosition wxLuaDialog::GetWidgetPosition(const wxString& name) const
{
    wxWindow* window = FindWidget(name);
    if (window == nullptr)
        return wxGBPosition(-1, -1);
    // A control the grid refused is still a child of the panel, so it can be found without having
    // a cell.
    if (wxGBSizerItem* item = grid_->FindItem(window))
        return item->GetPos();
    return wxGBPosition(-1, -1);
}

void wxLuaDialog::OnApply(wxCommandEvent&)
{
    // The result must be exactly RELOAD to have the record processed again. A missing apply, an
    // error or any other text asks for a repaint only.
    NotifyParent(CallFunction("apply", std::string()) == "RELOAD" ? 1 : 0);
}

void wxLuaDialog::OnManualLink(wxHyperlinkEvent&)
{
    wxWindow* parent = GetParent();
    if (parent == nullptr)
        return;
    // Sent to the parent as the menu command for help, with the page title in quotes as its text.
    // The event is not skipped, so the link control does not open a browser itself.
    wxCommandEvent help(wxEVT_MENU, qvx::app::QvxFrame::kHelpCommand);
    help.SetString("\"Lua Protocol dialogs\"");
    help.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(help);
}

void wxLuaDialog::OnTimer(wxTimerEvent&)
{
    // Calls the function directly and not through CallCallback, so the ticks cause neither
    // callback_all nor a repaint of the parent.
    CallFunction("callback_refresh", std::string());
}


void ShowLuaProtocolDialog(wxWindow* parent, const wxString& title, const std::string& templateText,
                           const std::string& modulePath)
{
    // The template has already run when the constructor returns. The modal result is not needed,
    // because the parent is told of changes by events while the dialog is open.
    wxLuaDialog dialog(parent, wxID_ANY, title, templateText, modulePath);
    dialog.ShowModal();
}

} // namespace qvx::protocol
