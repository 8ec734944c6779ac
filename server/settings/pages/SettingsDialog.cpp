/*
 * Assembles the settings dialog from the pages that fit the analyzer's model, and runs it. The
 * entries and the book's pages are built in the same order, so an index into one finds the other.
 * Both transfers are handed to shared helpers together with the remembered page, which outlives
 * the dialog. While a recording runs or the analyzer is a slave, the pages before the last are
 * disabled, and link state notices update this while the dialog is open. Help requests go to the
 * parent window as a menu command.
 */
#include "server/settings/pages/SettingsDialog.h"

#include "server/settings/AnalyzerSettings.h"
#include "server/settings/gui/AnalyzerBitmap.h"
#include "libqvxcommon/gui/SettingsBook.h"
#include "server/settings/gui/SettingsEvents.h"
#include "server/settings/pages/AutoSavePage.h"
#include "server/settings/pages/BusWirePage.h"
#include "server/settings/pages/ConnectionPage.h"
#include "server/settings/pages/DialogState.h"
#include "server/settings/pages/GeneralPage.h"
#include "server/settings/pages/PageLayout.h"
#include "server/settings/pages/RecordPage.h"
#include "server/settings/pages/SignalsPage.h"

#include <wx/accel.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/toolbook.h>

#include <algorithm>
#include <memory>

namespace qvx::app::settings {

SettingsDialog::SettingsDialog(wxWindow* parent, wxWindowID id, AnalyzerSettings* settings, int recordState,
                               int linkState, std::uint32_t recordStartTime, bool showTuning)
    : wxDialog(parent, id, _("Settings")), settings_(settings), recordState_(recordState)
{
    // The F1 key arrives as a menu event and the help button as a button event; they share IdHelp,
    // and both are bound to OnHelp below.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, IdHelp);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    book_ = new wxToolbook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBK_TOP);
    auto* images = new wxImageList(AnalyzerBitmapSize, AnalyzerBitmapSize, true);
    for (int i = 0; i < AnalyzerBitmapCount; ++i)
        images->Add(GetAnalyzerBitmap(i));
    // AssignImageList gives the list to the book, which deletes it; the entries' icons are indices
    // into it.
    book_->AssignImageList(images);

    entries_ = SettingsPagesFor(settings_->Model(), showTuning);
    for (const SettingsPageEntry& entry : entries_) {
        wxWindow* page = nullptr;
        // A new kind of page needs a case here, or page would still be null at AddPage.
        switch (entry.kind) {
            case SettingsPageKind::Transmission: page = new ConnectionPage(book_, settings_); break;
            case SettingsPageKind::Wiring: page = new BusWirePage(book_, settings_); break;
            case SettingsPageKind::Wiring232: page = new BusWirePage232(book_, settings_); break;
            case SettingsPageKind::Signals: page = new SignalsPage(book_, settings_); break;
            case SettingsPageKind::Record: page = new RecordPage(book_, settings_, linkState, recordStartTime); break;
            case SettingsPageKind::Autosave: page = new AutoSavePage(book_, settings_); break;
            case SettingsPageKind::Tuning: page = new TuningPage(book_, settings_); break;
            case SettingsPageKind::General: page = new GeneralPage(book_, settings_); break;
        }
        book_->AddPage(page, wxGetTranslation(entry.label), false, entry.icon);
    }
    EnablePages(recordState == RecordStopped && linkState != LinkSlave);

    // Wide enough for every tool of the page bar: a narrower bar hides the
    // last pages behind its overflow arrow.
    int barWidth = 0;
    // Each tool counts as the wider of icon and label plus 56 pixels, so a label of 90 that is
    // wider than the icon adds 146.
    for (std::size_t i = 0; i < book_->GetPageCount(); ++i)
        barWidth += std::max(AnalyzerBitmapSize, book_->GetTextExtent(book_->GetPageText(i)).x) + 56;
    book_->SetMinSize(wxSize(barWidth, -1));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book_, 1, wxEXPAND);
    column->Add(CreateHelpCloseRow(this, IdHelp, IdClose), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    Centre(wxBOTH);

    // Escape and the title-bar box cancel. Left to the toolkit, with no Cancel
    // button, they would press Close and store every page.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, &SettingsDialog::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &SettingsDialog::OnCloseWindow, this);
    Bind(wxEVT_BUTTON, &SettingsDialog::OnHelp, this, IdHelp);
    Bind(wxEVT_MENU, &SettingsDialog::OnHelp, this, IdHelp);
    Bind(wxEVT_SETTINGS_NOTIFY, &SettingsDialog::OnSettingsNotify, this);
    // Keys reach the dialog (Escape) only from a window of its own.
    wxWindow* close = FindWindow(IdClose);
    // Skip lets the default handler run, which calls TransferDataToWindow; CallAfter puts the
    // focus off until that is done.
    Bind(wxEVT_INIT_DIALOG, [this, close](wxInitDialogEvent& event) {
        event.Skip();
        CallAfter([this, close] { FocusShownPage(*book_, *close); });
    });
    KeepFocusOnPages(*book_, *close);
}

void SettingsDialog::SetRecordStateSource(std::function<int()> source)
{
    // With an empty function, OnSettingsNotify falls back to the record state given at
    // construction.
    recordStateSource_ = std::move(source);
}

bool SettingsDialog::Validate()
{
    auto* connection = dynamic_cast<ConnectionPage*>(Page(SettingsPageKind::Transmission));
    // A disabled page is passed over, because the user could not correct its fields.
    if (connection != nullptr && connection->IsEnabled() && connection->FirstRefusedBitRate() >= 0) {
        const int at = book_->FindPage(connection);
        if (at != wxNOT_FOUND && book_->GetSelection() != at)
            book_->SetSelection(static_cast<std::size_t>(at));
        // Called once the page is selected, so that the message and the refused field appear on
        // the page in view.
        connection->CheckBitRates();
        return false;
    }
    return wxDialog::Validate();
}

bool SettingsDialog::TransferDataToWindow()
{
    return TransferPagesToWindow(*book_, DialogState().page);
}

bool SettingsDialog::TransferDataFromWindow()
{
    return TransferPagesFromWindow(*book_, DialogState().page);
}

void SettingsDialog::EnablePages(bool enable)
{
    const std::size_t count = book_->GetPageCount();
    // The bound leaves out the last page, which stays usable: of 6 pages, 0 to 4 change. Adding 1
    // to i instead of taking 1 from count keeps an empty book from wrapping to a huge unsigned
    // bound.
    for (std::size_t i = 0; i + 1 < count; ++i)
        book_->GetPage(i)->Enable(enable);
}

// Gives null when the model has no such page. Asking for Wiring also finds a Wiring232 page, so a
// caller need not know which of the two was built.
wxWindow* SettingsDialog::Page(SettingsPageKind kind) const
{
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].kind == kind ||
            (kind == SettingsPageKind::Wiring && entries_[i].kind == SettingsPageKind::Wiring232))
            return book_->GetPage(i);
    return nullptr;
}

void SettingsDialog::OnHelp(wxCommandEvent&)
{
    const int selected = book_->GetSelection();
    if (selected == wxNOT_FOUND || !GetParent())
        return;
    const wxString label = book_->GetPageText(static_cast<std::size_t>(selected));
    for (const SettingsPageEntry& entry : entries_) {
        // Both sides of the comparison are translated texts, as AddPage was given the translated
        // label. A page without a help topic sends nothing.
        if (*entry.helpTopic == '\0' || label != wxGetTranslation(entry.label))
            continue;
        wxCommandEvent show(wxEVT_MENU, CommandShowManual);
        show.SetString(wxString("\"") + entry.helpTopic + "\"");
        show.SetEventObject(this);
        // Handed to the parent directly, because command events do not travel up past a dialog by
        // default.
        GetParent()->GetEventHandler()->ProcessEvent(show);
        return;
    }
}

void SettingsDialog::OnSettingsNotify(wxCommandEvent& event)
{
    if (event.GetId() != SettingsNotifyLinkState)
        return;
    // Judged by the record state now: a slave's recording may have started
    // since the dialog opened, and a recording keeps the pages disabled.
    const int recordState = recordStateSource_ ? recordStateSource_() : recordState_;
    EnablePages(event.GetInt() != LinkSlave && recordState == RecordStopped);
}

void SettingsDialog::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
        // Ends the dialog without validating or transferring the pages; those that store in their
        // destructors still do so.
        EndDialogOf(this, wxID_CANCEL);
        return;
    }
    event.Skip();
}

void SettingsDialog::OnCloseWindow(wxCloseEvent&)
{
    // The event is not skipped, so the toolkit's own close handling does not run as well.
    EndDialogOf(this, wxID_CANCEL);
}

int RunSettingsDialog(wxWindow* parent, AnalyzerSettings& settings, const SettingsDialogContext& context)
{
    // Declared outside the block so that the dialog is gone before the return. Some pages store
    // when destroyed, so the record can change up to the end of the block, even with wxID_CANCEL.
    int result = wxID_CANCEL;
    {
        SettingsDialog dialog(parent, SettingsDialogWindowId, &settings, context.recordState, context.linkState,
                              context.recordStartTime, context.showTuning);
        if (context.recordStateSource)
            dialog.SetRecordStateSource(context.recordStateSource);
        dialog.CentreOnScreen();
        result = dialog.ShowModal();
    }
    return result;
}

} // namespace qvx::app::settings
