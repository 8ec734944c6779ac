/*
 * Runs a protocol scan in a dialog: a ProtocolScanner holds the state, and the dialog draws it and
 * feeds it. The scanner's requests leave through a sink to the parent as wxEVT_SCAN_EVENT, and
 * results come back to the dialog as events of the same type. A one-shot timer drives the
 * scanner's ticks in between. After starting, stopping, a result or a tick, ShowState redraws
 * everything from the scanner, so the widgets hold no state of their own. The three derived
 * dialogs supply the scanner and hand out its result.
 */
#include "server/dialogs/ScanDialog.h"

#include "libqvxcommon/gui/OwnButtonLabel.h"
#include "server/core/MenuRules.h"
#include "server/settings/gui/AnalyzerBitmap.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

namespace qvx::server {

wxDEFINE_EVENT(wxEVT_SCAN_EVENT, wxCommandEvent);

namespace {

const int kStartStopId = wxNewId();
const wxColour kWarning(192, 0, 0);
const wxColour kText(68, 68, 68);

// Labels and texts pass the catalogue; values with units and "<?>" do not.
wxString Translated(const std::string& text)
{
    // An empty text is not looked up, because a gettext catalogue keeps its header under the empty
    // key.
    return text.empty() ? wxString() : wxGetTranslation(wxString::FromUTF8(text));
}

} // namespace

ScanDialogBase::ScanDialogBase(wxWindow* parent, wxWindowID id, const wxString& title,
                               std::unique_ptr<ProtocolScanner> scanner, const wxString& name)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, name),
      scanner_(std::move(scanner)), timer_(this)
{
    // The sink captures this dialog, so the destructor has to take it away again.
    scanner_->SetRequestSink([this](int kind, int value) { PostRequest(kind, value); });

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* head = new wxBoxSizer(wxHORIZONTAL);
    head->Add(new wxStaticBitmap(this, wxID_ANY, app::GetAnalyzerBitmap(0)), 0, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    head->Add(new wxStaticText(this, wxID_ANY,
                               _("Please make sure, that there are valid\nvalid data transmissions on the line!")),
              1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(head, 0, wxEXPAND | wxALL, 4);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 4);

    auto* run = new wxBoxSizer(wxHORIZONTAL);
    start_ = new wxButton(this, kStartStopId, _("Start"));
    run->Add(start_, 0, wxALL, 2);
    gauge_ =
        new wxGauge(this, wxID_ANY, ProtocolScanner::kGaugeRange, wxDefaultPosition, wxSize(100, -1), wxGA_HORIZONTAL);
    gauge_->SetMinSize(wxSize(100, -1));
    run->Add(gauge_, 1, wxALL | wxALIGN_CENTER_VERTICAL, 4);
    top->Add(run, 0, wxEXPAND | wxALL, 4);

    grid_ = new wxGrid(this, wxID_ANY);
    // The size is only a start; ShowState fits the number of rows to the scanner's.
    grid_->CreateGrid(2, 2);
    grid_->SetRowLabelSize(0);
    grid_->SetColLabelSize(0);
    grid_->EnableGridLines(false);
    grid_->EnableEditing(false);
    grid_->SetDefaultCellTextColour(kText);
    top->Add(grid_, 1, wxEXPAND | wxALL, 4);
    top->Add(new wxStaticLine(this), 0, wxEXPAND | wxALL, 4);

    auto* buttons = new wxGridSizer(1, 3, 0, 0);
    buttons->Add(new wxButton(this, wxID_HELP, _("Help")), 0, wxALL, 4);
    use_ = new wxButton(this, wxID_OK, _("Use scan"));
    use_->Disable();
    buttons->Add(use_, 0, wxALL, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, _("Close")), 0, wxALL, 4);
    top->Add(buttons, 0, wxEXPAND | wxALL, 4);

    // An accelerator arrives as a menu event, so OnHelp is bound below for both the button and the
    // menu type.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    Bind(wxEVT_BUTTON, &ScanDialogBase::OnStartStop, this, kStartStopId);
    Bind(wxEVT_BUTTON, &ScanDialogBase::OnHelp, this, wxID_HELP);
    Bind(wxEVT_MENU, &ScanDialogBase::OnHelp, this, wxID_HELP);
    Bind(wxEVT_SCAN_EVENT, &ScanDialogBase::OnResult, this);
    Bind(wxEVT_TIMER, &ScanDialogBase::OnTimer, this, timer_.GetId());

    // The sizer is not set yet, so ShowState skips its own refit here and SetSizerAndFit does the
    // first layout with the rows already filled in.
    ShowState();
    qvx::app::ShowOwnLabels(this);
    SetSizerAndFit(top);
}

// Stops the ticks and then empties the sink, so that nothing the scanner does while it is
// destroyed calls into this dialog.
ScanDialogBase::~ScanDialogBase()
{
    timer_.Stop();
    // Destroyed without a stop request: the main window sends the whole
    // set-up after the dialog anyway.
    scanner_->SetRequestSink({});
}

void ScanDialogBase::PostRequest(int kind, int value)
{
    // The kind travels as the event id and the value as its integer, the same layout OnResult
    // reads. The event goes straight to the parent's handler, so the dialog's own binding for this
    // type does not see its requests.
    wxCommandEvent event(wxEVT_SCAN_EVENT, kind);
    event.SetInt(value);
    event.SetEventObject(this);
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(event);
}

void ScanDialogBase::ShowState()
{
    const auto& rows = scanner_->Rows();
    const int count = static_cast<int>(rows.size());
    // The window is resized only when the number of rows changes, not on every tick.
    bool refit = false;
    if (grid_->GetNumberRows() < count) {
        grid_->AppendRows(count - grid_->GetNumberRows());
        refit = true;
    } else if (grid_->GetNumberRows() > count) {
        // With 5 rows shown and 3 wanted, this removes 2 rows from index 3 on.
        grid_->DeleteRows(count, grid_->GetNumberRows() - count);
        refit = true;
    }
    for (int row = 0; row < count; ++row) {
        const ScanRow& r = rows[static_cast<std::size_t>(row)];
        // A value with a digit or "<" is taken for a measurement or a placeholder and shown as it
        // is; a value of plain words is translated. A warning is a sentence, so it is translated
        // even if it contains digits.
        const bool translateValue = r.value.find_first_of("0123456789<") == std::string::npos || r.warning;
        grid_->SetCellValue(row, 0, Translated(r.label));
        grid_->SetCellValue(row, 1, translateValue ? Translated(r.value) : wxString::FromUTF8(r.value));
        for (int col = 0; col < 2; ++col)
            grid_->SetCellTextColour(row, col, r.warning ? kWarning : kText);
    }
    grid_->AutoSizeColumns(true);
    start_->SetLabel(scanner_->IsRunning() ? _("Stop") : _("Start"));
    gauge_->SetValue(scanner_->Gauge());
    use_->Enable(scanner_->CanUseScan());
    if (refit && GetSizer() != nullptr) {
        grid_->SetMinSize(grid_->GetBestSize());
        GetSizer()->SetSizeHints(this);
    }
}

void ScanDialogBase::Start()
{
    // The timer fires once and OnTimer arms it again. Its event needs the event loop, so the first
    // tick comes after the scanner has started.
    timer_.StartOnce(ProtocolScanner::kTickMilliseconds);
    scanner_->Start();
    ShowState();
}

void ScanDialogBase::Stop()
{
    // The timer is left alone: a pending tick still arrives, and OnTimer arms it again only if the
    // scanner asks for more. Starting a running wxTimer restarts it, so a quick Stop and Start
    // does not leave two series of ticks.
    scanner_->Stop();
    ShowState();
}

void ScanDialogBase::OnStartStop(wxCommandEvent&)
{
    // The button's label follows the same IsRunning state in ShowState, so it names what a press
    // will do.
    if (scanner_->IsRunning())
        Stop();
    else
        Start();
}

void ScanDialogBase::OnHelp(wxCommandEvent&)
{
    wxCommandEvent help(wxEVT_MENU, wxID_HELP_CONTENTS);
    help.SetString(ProtocolScanner::HelpTopic());
    if (GetParent() != nullptr)
        GetParent()->GetEventHandler()->ProcessEvent(help);
}

void ScanDialogBase::OnResult(wxCommandEvent& event)
{
    scanner_->OnResult(event.GetId(), event.GetInt());
    ShowState();
}

void ScanDialogBase::OnTimer(wxTimerEvent&)
{
    // Armed only after Tick has returned, so ticks cannot pile up when one takes long.
    if (scanner_->Tick())
        timer_.StartOnce(ProtocolScanner::kTickMilliseconds);
    ShowState();
}

ScanDialogAsync::ScanDialogAsync(wxWindow* parent, wxWindowID id, const wxString& title,
                                 const common::UartParameters& current)
    : ScanDialogBase(parent, id, title, std::make_unique<AsyncScanner>(current), "ScanDialogAsync")
{
}

bool ScanDialogAsync::GetResult(int transmission, common::UartParameters& out)
{
    // For another transmission the output stays untouched and the caller gets false.
    if (transmission != common::TransmissionUart)
        return false;
    // The cast holds because this class's constructor passed an AsyncScanner to the base; changing
    // one means changing the other.
    out = static_cast<AsyncScanner&>(Scanner()).Result();
    return true;
}

ScanDialogSSI::ScanDialogSSI(wxWindow* parent, wxWindowID id, const wxString& title,
                             const common::SsiParameters& current)
    : ScanDialogBase(parent, id, title, std::make_unique<SsiScanner>(current), "ScanDialogSSI")
{
}

bool ScanDialogSSI::GetResult(int transmission, common::SsiParameters& out)
{
    // Checked first, so SSI settings are never handed out for a different kind of transmission.
    if (transmission != common::TransmissionSsi)
        return false;
    out = static_cast<SsiScanner&>(Scanner()).Result();
    return true;
}

ScanDialogManchester::ScanDialogManchester(wxWindow* parent, wxWindowID id, const wxString& title,
                                           const common::ManchesterParameters& current)
    : ScanDialogBase(parent, id, title, std::make_unique<ManchesterScanner>(current), "ScanDialogManchester")
{
}

bool ScanDialogManchester::GetResult(int transmission, common::ManchesterParameters& out)
{
    if (transmission != common::TransmissionManchester)
        return false;
    // As in the other two dialogs, the cast relies on the scanner type created in the constructor
    // above.
    out = static_cast<ManchesterScanner&>(Scanner()).Result();
    return true;
}

} // namespace qvx::server
