// The protocol view's commands: goto, copy to region, export, settings, about, new window.
#include "views/protocol/gui/ProtocolFrame.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "viewer/frame/gui/AboutBox.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "views/protocol/core/EventSource.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/gui/GotoDialog.h"
#include "views/protocol/gui/ProtocolDialogs.h"
#include "views/protocol/gui/ProtocolMenus.h"
#include "views/protocol/gui/TelegramExportDialog.h"
#include "views/protocol/gui/wxTelegramWindow.h"
#include "views/protocol/view/TelegramSelection.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace qvx::protocol {

namespace {

// Carries out commands that act on the split telegrams, the settings and the window, mostly as
// short calls into dialogs and the framework. Export is the long path: StartExport gathers the
// selection, template and settings into an ExportJob and hands it to export_ with a factory that
// opens a separate array. The report callbacks leave the window alone and queue a thread event
// whose extra long holds one of these kinds. OnExportReport receives it in the event loop, updates
// the status bar and reaps the finished export.
enum ExportReportKind { kProgress = 1, kDone = 2, kFailed = 3 };

} // namespace

void ProtocolFrame::OnGoto(wxCommandEvent&)
{
    // With no telegram split yet there is no target, so the dialog is not opened at all.
    if (splitter_->Sequences().entries.empty())
        return;
    GotoDialog dialog(this, wxID_ANY, _("Goto telegram"));
    if (dialog.ShowModal() != wxID_OK)
        return;
    const GotoTarget target = dialog.GetTarget();
    if (target.kind == GotoTarget::kNumber)
        GotoTelegramNumber(target.number);
    else if (target.kind == GotoTarget::kTime)
        GotoTelegramAt(static_cast<std::uint64_t>(target.ns));
}

// Turns the selected rows into a pair of region bounds, using the events and the splitter's
// sequences. When no region results, nothing is sent.
void ProtocolFrame::CopySelectionToRegion()
{
    const auto region = SelectionRegion(*events_, splitter_->Sequences(), telegrams_->SelectionAnchor(),
                                        telegrams_->SelectionEnd(), (*Info())->GetCharacterTime());
    if (region)
        SendRegion(region->first, region->second);
}

void ProtocolFrame::OnCopyToRegion(wxCommandEvent&)
{
    CopySelectionToRegion();
}

void ProtocolFrame::OnUpdateExport(wxUpdateUIEvent& event)
{
    // wx polls this handler, so the command becomes available again by itself once the export has
    // stopped running.
    event.Enable(!export_.IsRunning());
}

void ProtocolFrame::OnExport(wxCommandEvent&)
{
    // The disabled state follows only with the next update event, so a command can still arrive
    // while an export runs.
    if (export_.IsRunning())
        return;
    StartExport();
}

void ProtocolFrame::StartExport()
{
    const SequenceList& list = splitter_->Sequences();
    // The window's anchor and end are checked against the present list size; without usable rows
    // the export ends before any dialog.
    const std::optional<SelectedRows> rows =
        ClampSelection(telegrams_->SelectionAnchor(), telegrams_->SelectionEnd(), list.entries.size());
    if (!rows)
        return;
    TelegramExportChoice choice;
    if (!ShowTelegramExportDialog(this, ExportDialog::TitleFor(*rows), templateText_, telegrams_->GetPrefix(), choice))
        return;

    // Values held by controls, such as the filter text and the prefix, are read here because wx
    // controls must not be touched from a worker thread.
    ExportJob job;
    job.sequences = list;
    job.templateText = templateText_;
    job.modulePath = GetLuaModulePath().utf8_string();
    job.boxSettings = ProcessBoxSettings();
    job.characterTime = (*Info())->GetCharacterTime();
    job.recordStartTime = (*Info())->GetRecordStartTime();
    job.startTimeOffset = (*Info())->GetStartTimeOffset();
    job.prefix = telegrams_->GetPrefix();
    job.fields = choice.fields;
    job.format = choice.format;
    job.path = choice.path;
    job.first = static_cast<std::uint32_t>(rows->first);
    job.last = static_cast<std::uint32_t>(rows->last);
    job.excludeEmpty = choice.excludeEmpty;
    job.excludeIncomplete = choice.excludeIncomplete;
    job.legacy = settings_.legacy;
    job.filter = filterBox_->GetValue().utf8_string();

    // OnAbortExport stops an export without reaping it, so a leftover one is collected before the
    // next start.
    export_.Reap();
    // The thread reads the record through an array of its own.
    qvx::ipc::SharedArray<qvx::common::LogEvent>* shared = Events();
    auto factory = [shared](std::string& error) -> std::unique_ptr<EventSource> {
        // Keeps the array and the source reading it in one object, so that a single pointer owns
        // both.
        struct OwnArray : EventSource {
            explicit OwnArray(const qvx::ipc::SharedArray<qvx::common::LogEvent>& other) : array(other), source(array)
            {
            }
            std::uint32_t Count() override { return source.Count(); }
            bool Read(std::uint32_t i, qvx::common::LogEvent& e) override { return source.Read(i, e); }
            // Must stay declared before source: members are built in declaration order, and source
            // is constructed over this array.
            qvx::ipc::SharedArray<qvx::common::LogEvent> array;
            SharedArrayEventSource source;
        };
        auto own = std::make_unique<OwnArray>(*shared);
        if (!own->array.Open()) {
            error = "The record cannot be read: " + own->array.GetFileName().utf8_string();
            return nullptr;
        }
        return own;
    };
    // Queues a report for the frame. wxQueueEvent may be called from another thread and takes
    // ownership of the event, so it is not deleted here.
    const auto post = [this](int kind, int value, const std::string& text) {
        auto* event = new wxThreadEvent(wxEVT_THREAD, kAbortExport);
        event->SetExtraLong(kind);
        event->SetInt(value);
        event->SetString(qvx::common::Utf8OrLatin1ToWx(text));
        wxQueueEvent(this, event);
    };
    ExportReport report;
    // The callbacks hold post by value because they outlive this function's locals.
    report.progress = [post](int percent) { post(kProgress, percent, {}); };
    report.done = [post] { post(kDone, 0, {}); };
    report.error = [post](const std::string& text) { post(kFailed, 0, text); };
    statusBar_->SetProgress(0);
    statusBar_->ShowProgress(true);
    // The bar is already showing at this point, so it is hidden again when the export does not
    // start.
    if (!export_.Start(std::move(job), factory, report))
        statusBar_->ShowProgress(false);
}

void ProtocolFrame::OnExportReport(wxThreadEvent& event)
{
    switch (event.GetExtraLong()) {
        case kProgress: statusBar_->SetProgress(event.GetInt()); break;
        case kDone:
            statusBar_->ShowProgress(false);
            export_.Reap();
            break;
        case kFailed:
            statusBar_->ShowProgress(false);
            // Reaped before the message box, which would otherwise hold up the collecting until
            // the user closes it.
            export_.Reap();
            wxMessageBox(event.GetString(), _("Export error"), wxOK | wxICON_ERROR, this);
            break;
        default: break;
    }
}

void ProtocolFrame::OnAbortExport(wxCommandEvent&)
{
    export_.Stop();
    statusBar_->ShowProgress(false);
}

void ProtocolFrame::OnConfigure(wxCommandEvent&)
{
    // The argument map is updated after the dialog returns, so that it is taken from the settings
    // as the user left them.
    FontRule();
    ShowProtocolSettings(this, settings_);
    UpdateArgumentMap();
    ReportState(1);
}

void ProtocolFrame::OnAbout(wxCommandEvent&)
{
    qvx::app::ShowViewAboutBox(this, _("Davevera Zazidur"), _("Davevera Zazidur for Lintavo QVX-"));
}

void ProtocolFrame::OnNewWindow(wxCommandEvent&)
{
    // The arguments must be current before the new window is opened with them. The language is
    // added as an option, so a value of 49 gives " -l 49".
    UpdateArgumentMap();
    OpenAsNewWindow(wxString::Format(" -l %d", Startup()->language));
}

} // namespace qvx::protocol
