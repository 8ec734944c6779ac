// The protocol view's template: choosing, loading, reloading on a change of its file,
// importing a dropped file, its filters and its error button.
#include "views/protocol/gui/ProtocolFrame.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/TextEncoding.h"
#include "viewer/frame/core/ScriptError.h"
#include "viewer/frame/gui/ViewScripts.h"
#include "viewer/lua/ScriptText.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/gui/ProtocolDialogs.h"
#include "views/protocol/gui/wxProtocolSelector.h"
#include "views/protocol/gui/wxTelegramWindow.h"
#include "views/protocol/view/ProtocolViewOptions.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdio>

namespace qvx::protocol {

namespace {

// The chunk name the engine and the renderer give a template's code.
constexpr const char* kTemplateChunk = "template";

} // namespace

// The name shown in the selector, which differs from loadedTemplate_ between the user's choice and
// its loading. It is empty when nothing is selected.
wxString ProtocolFrame::GetSelectedTemplate() const
{
    return selector_->GetStringSelection();
}

// Does not check the name; LoadTemplate does that with IsPlainTemplateName before it asks for the
// path.
wxString ProtocolFrame::BuildTemplatePath(const wxString& name) const
{
    return scripts_->GetScriptFilePath(name);
}

// Reads the named file and makes it the current template. The name and the text are checked first,
// so a failure leaves the loaded template, its watch and the start arguments as they were. True
// means that the file was read, not that its code is free of errors.
bool ProtocolFrame::LoadTemplate(const wxString& name)
{
    if (!IsPlainTemplateName(name))
        return false;
    const wxString path = BuildTemplatePath(name);
    const qvx::app::ScriptFile file = qvx::app::ReadScriptText(path.utf8_string());
    templateReadError_ = file.error;
    if (!file.ok)
        return false;
    UpdateLuaSettingsPath();
    loadedTemplate_ = name;
    Startup()->arguments.Set("-t", name);
    templateWatch_.Watch(path.utf8_string());
    // The file may be newer than the selector's list, so the list is read again before the second
    // attempt.
    if (!selector_->SetStringSelection(name)) {
        selector_->Reload();
        selector_->SetStringSelection(name);
    }
    // The result is ignored on purpose of the return value above: a template with a script error
    // stays loaded and watched, so a corrected file is picked up by CheckTemplateFile.
    LoadTemplateText(file.text);
    return true;
}

// Loads the text into the splitter's engines and then into the renderer. A renderer error is shown
// and ends the load; otherwise the engines' error is shown, or cleared by an empty text. Then
// either the record is split again or the window is redrawn.
bool ProtocolFrame::LoadTemplateText(const std::string& text)
{
    std::string source = text;
    // Drops carriage returns, so files with CRLF and LF line ends give the same source to the
    // engines, the renderer and the split watch.
    source.erase(std::remove(source.begin(), source.end(), '\r'), source.end());
    templateText_ = source;
    const bool engines = splitter_->Load(source);
    if (engines)
        SetFilterChoices(splitter_->Filters());
    // Returning here also skips splitWatch_, so a changed split function is still seen as changed
    // by the next load that gets past the renderer.
    if (renderer_.Load(source) != TemplateRenderer::kLoaded) {
        ShowScriptError(renderer_.GetError());
        return false;
    }
    telegrams_->SetFilter(filterBox_->GetValue().utf8_string());
    ShowScriptError(engines ? std::string() : splitter_->EngineError());
    // A load from inside a load (a restart that reads the template again) never
    // restarts once more: the split function it sees is the one just remembered.
    const bool changed = splitWatch_.Changed(source);
    if (changed && !loading_) {
        // Set around the restart because OnNewEvents can lead back into a load; the nested one
        // then only redraws.
        loading_ = true;
        ResetSplitting();
        OnNewEvents();
        loading_ = false;
    } else {
        telegrams_->Update();
    }
    return true;
}

void ProtocolFrame::CheckTemplateFile()
{
    // Spaces out the file checks. With a ticker interval of 100 the limit is 5: five calls return
    // at once, the sixth checks the file and resets the count.
    if (++ticks_ <= 500 / GetTickerInterval())
        return;
    ticks_ = 0;
    if (!loadedTemplate_.empty() && templateWatch_.TakeChange())
        LoadTemplate(loadedTemplate_);
}

// Copies a script into the template folder, asking before an existing file is overwritten, and
// loads it. Only a failed import is logged; a declined one or a file that is no script just
// returns false.
bool ProtocolFrame::ImportTemplate(const wxString& path)
{
    const auto confirm = [this](const std::string& fileName) {
        const wxString question = wxString::Format(_("File '%s' already exists, do you really want to overwrite it?"),
                                                   wxString::FromUTF8(fileName));
        return wxMessageBox(question, _("Confirm"), wxYES_NO | wxICON_QUESTION, this) == wxYES;
    };
    const qvx::app::ScriptImport import =
        qvx::app::ImportScriptFile(path.utf8_string(), scripts_->GetScriptFolder().utf8_string(), confirm);
    switch (import.result) {
        case qvx::app::ScriptImportResult::Imported:
            selector_->Reload();
            return LoadTemplate(wxString::FromUTF8(import.name));
        case qvx::app::ScriptImportResult::Failed: wxLogError("%s", wxString::FromUTF8(import.error)); return false;
        case qvx::app::ScriptImportResult::NotAScript:
        case qvx::app::ScriptImportResult::Declined: return false;
    }
    return false;
}

// Shows an error on the button, or resets the button when the text is empty. shownError_ starts
// without a value, so even a first empty text sets the button up; after that, repeating the same
// text changes nothing.
void ProtocolFrame::ShowScriptError(const std::string& text)
{
    if (errorButton_ == nullptr || shownError_ == text)
        return;
    shownError_ = text;
    if (text.empty()) {
        errorButton_->SetLabel(_("No error"));
        errorButton_->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        errorButton_->Disable();
        scriptError_.clear();
        return;
    }
    // "template:12: message", also behind a prefix ("Error in split_complete: ...").
    const std::size_t at = text.find(std::string(kTemplateChunk) + ":");
    // For "Error in split_complete: template:12: message" the chunk name is found at 25, so
    // parsing starts at "template:12:" and the 25 characters before it return as a prefix in the
    // details.
    const std::string_view located =
        at == std::string::npos ? std::string_view(text) : std::string_view(text).substr(at);
    const qvx::app::ScriptErrorParts parts = qvx::app::ParseScriptError(located, kTemplateChunk);
    if (parts.hasLine) {
        errorButton_->SetLabel(_("Error at line: ") + parts.line);
        scriptError_ = _("Line: ") + parts.line + "\n" + qvx::common::Utf8OrLatin1ToWx(text.substr(0, at)) +
            qvx::common::Utf8OrLatin1ToWx(parts.chunk) + "\n" + qvx::common::Utf8OrLatin1ToWx(parts.message);
    } else {
        errorButton_->SetLabel(_("Unknown Lua error!"));
        scriptError_ = qvx::common::Utf8OrLatin1ToWx(text);
    }
    errorButton_->SetForegroundColour(wxColour(255, 0, 0));
    errorButton_->Enable();
}

// Replaces the choices with the template's comma-separated filters and makes the first one
// current, or the empty filter when there are none.
void ProtocolFrame::SetFilterChoices(const std::string& filters)
{
    filterBox_->Clear();
    wxStringTokenizer pieces(qvx::common::Utf8OrLatin1ToWx(filters), ",");
    while (pieces.HasMoreTokens()) {
        const wxString piece = pieces.GetNextToken();
        // Empty pieces are skipped: "A,,B" gives the two choices A and B.
        if (!piece.empty())
            filterBox_->Append(piece);
    }
    if (filterBox_->GetCount() > 0)
        filterBox_->SetSelection(0);
    else
        filterBox_->SetValue(wxEmptyString);
    // Selecting an entry from code raises no selection event, so the splitter is told here.
    SetFilter(filterBox_->GetValue().utf8_string());
}

// Only tells the splitter. To apply the filter to events already split, the caller has to reset
// the splitting as OnFilterChosen does.
void ProtocolFrame::SetFilter(const std::string& filter)
{
    splitter_->SetFilter(filter);
}

void ProtocolFrame::OnFilterChosen(wxCommandEvent& event)
{
    const wxString text = event.GetString();
    // The comparison is case-sensitive, so "rx" is added beside an existing "RX".
    if (filterBox_->FindString(text, true) == wxNOT_FOUND)
        filterBox_->Append(text);
    SetFilter(text.utf8_string());
    // The new filter has to be in the splitter before the reset, since OnNewEvents starts feeding
    // the record again from the beginning.
    ResetSplitting();
    OnNewEvents();
    telegrams_->SetFilter(text.utf8_string());
    telegrams_->Update();
}

void ProtocolFrame::OnTemplateChosen(wxCommandEvent&)
{
    const wxString chosen = GetSelectedTemplate();
    if (chosen.empty() || chosen == loadedTemplate_)
        return;
    if (!LoadTemplate(chosen)) {
        ReportUnreadTemplate(chosen);
        // The old template is still the loaded one, so the selector goes back to its name.
        selector_->SetStringSelection(loadedTemplate_);
    }
}

void ProtocolFrame::ReportUnreadTemplate(const wxString& name)
{
    const wxString why = templateReadError_.empty() ? _("not a template of the view's folder")
                                                    : wxString::FromUTF8(templateReadError_);
    const wxString text = wxString::Format(_("The template '%s' could not be read: %s"), name, why);
    std::fprintf(stderr, "%s: %s\n", GetProgramName().utf8_string().c_str(), text.utf8_string().c_str());
    // The text goes through "%s" because a percent sign in a name or reason would otherwise be
    // read as a format.
    wxLogError("%s", text);
}

void ProtocolFrame::OnDropCommand(wxCommandEvent& event)
{
    ImportTemplate(event.GetString());
}

void ProtocolFrame::OnEditTemplate(wxCommandEvent&)
{
    const wxString selected = GetSelectedTemplate();
    // Without a selection the editor opens the loaded template.
    scripts_->OpenScriptInEditor(selected.empty() ? loadedTemplate_ : selected);
}

void ProtocolFrame::OnShowScriptError(wxCommandEvent&)
{
    scripts_->ShowScriptError(scriptError_);
    if (scriptError_.empty())
        ShowScriptError("");
}

void ProtocolFrame::OnTemplateSetup(wxCommandEvent&)
{
    // The frame takes no user input until the dialog call returns, so Enable must follow on every
    // way out.
    Disable();
    ShowLuaProtocolDialog(this, _("Template setup"), templateText_, GetLuaModulePath().utf8_string());
    Enable();
}

void ProtocolFrame::OnLuaDialog(wxCommandEvent& event)
{
    if (event.GetInt() != 0)
        OnInfoChanged();
    else
        telegrams_->Update();
}

} // namespace qvx::protocol
