// The selection, the region commands and the clipboard copy.
#include "views/data/app/AppFrame.h"

#include "viewer/frame/core/EventNavigator.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "views/data/app/Clipboard.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/core/CopyJob.h"
#include "views/data/core/SelectionRegion.h"
#include "views/data/dump/wxDump.h"

#include <wx/app.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <memory>

namespace qvx::app::dataview {

using qvx::common::LogEvent;

// Publishes the new position first, whatever keys are held, then acts on them: Ctrl wins over
// Shift and clears a complete selection or starts one, Shift moves the end of a complete
// selection, and a plain move leaves the selection alone. The script runs in all cases.
void AppFrame::OnDumpCursor(wxDumpEvent& event)
{
    const auto cell = static_cast<std::uint32_t>(dump_->GetCursorIndex());
    // A gap marker is no byte: the selection's ends and the publication take
    // the byte it stands for.
    const LogEvent byte = page_->DataByteOfCell(cell);
    if (byte.IsValid())
        PublishSync(byte, EventNavigator::None(), false);
    if (event.ctrlDown) {
        if (selection_.IsComplete())
            selection_.Clear();
        else if (byte.IsValid())
            selection_.SetStart(byte);
        UpdateCommandStates();
        RequestRedraw();
    } else if (event.shiftDown) {
        if (selection_.IsComplete() && byte.IsValid())
            selection_.SetEnd(byte);
        RequestRedraw();
    } else {
        // A plain move changes no cell's content, so the dump is only painted, not refilled.
        UpdateScrollBars();
        UpdateInspector(GetCursorEvent());
        UpdateStatus();
        dump_->PaintNow();
    }
    RunScript();
}

void AppFrame::OnDumpContext(wxDumpEvent& event)
{
    // PopupMenu returns once the menu is closed, so the menu can be owned here and freed on
    // return.
    std::unique_ptr<wxMenu> menu(CreateSelectionMenu(selection_.IsComplete()));
    dump_->PopupMenu(menu.get(), event.pointerX, event.pointerY);
}

void AppFrame::OnSelectionMenu(wxCommandEvent& event)
{
    // The commands work on the cell of the dump's cursor, not on the pointer's position.
    const LogEvent byte = page_->DataByteOfCell(static_cast<std::uint32_t>(dump_->GetCursorIndex()));
    if (!byte.IsValid())
        return;
    switch (event.GetId()) {
        case kSelectionAbort: selection_.Clear(); break;
        case kSelectionEnd:
            if (selection_.IsComplete())
                selection_.SetEnd(byte);
            break;
        case kSelectionStart: selection_.SetStart(byte); break;
        default: return;
    }
    UpdateCommandStates();
    RequestRedraw();
    RunScript();
}

// Changes nothing in a view without bytes, where the first and last byte are invalid.
void AppFrame::OnSelectAll(wxCommandEvent&)
{
    // From the view's first byte to its newest byte (never a line state after it).
    const LogEvent first = page_->FirstByte();
    const LogEvent last = page_->LastByte();
    if (!first.IsValid() || !last.IsValid())
        return;
    selection_.SetStart(first);
    selection_.SetEnd(last);
    UpdateCommandStates();
    FillDump();
    RunScript();
}

void AppFrame::OnUnselectAll(wxCommandEvent&)
{
    selection_.Clear();
    UpdateCommandStates();
    FillDump();
    RunScript();
}

void AppFrame::OnCopyToRegion(wxCommandEvent& event)
{
    const qvx::common::LogInfo& info = *Info()->Get();
    // The command's id decides between the two kinds of region; the bitrate and character time
    // come from the record's info. Without a resulting region nothing is sent.
    const auto region =
        SelectionRegion(selection_, event.GetId() == kCopyFrameToRegion, info.GetBitrate(), info.GetCharacterTime());
    if (region)
        SendRegion(region->start, region->end);
}

void AppFrame::OnCopy(wxCommandEvent&)
{
    CopySelectionToClipboard();
}

// Builds the text in steps on this thread and handles events between them. Refuses to start during
// another copy, beside a worker or without a complete selection. True only when the whole text
// reached the clipboard.
bool AppFrame::CopySelectionToClipboard()
{
    if (copying_ || worker_ || !selection_.IsComplete())
        return false;
    // The range is fixed before the loop, as events handled between the steps can change
    // selection_ or view_.
    const CopyRange range = SnapshotCopyRange(selection_, view_);
    CopyJob job(*Events(), *Info()->Get(), range, static_cast<std::uint32_t>(settings_.columns),
                settings_.addressFormat == DumpOptions::AddressDecimal ? 10 : 16,
                settings_.dataFormat == DumpOptions::DataDecimal ? 10 : 16);
    // Checked before copying_ is set, so this return has no state to undo. The shift by 20 turns
    // bytes into MiB: 67108864 bytes give 64.
    if (job.TooLarge()) {
        wxMessageBox(wxString::Format(_("The selection of %llu bytes is too large for the clipboard: its text would "
                                        "take more than %llu MiB."),
                                      static_cast<unsigned long long>(range.count),
                                      static_cast<unsigned long long>(CopyJob::kMaxTextBytes >> 20)),
                     _("Copy"), wxOK | wxICON_INFORMATION, this);
        return false;
    }
    // Must be set before the first yield: it keeps a second copy from starting inside this one and
    // makes OnCloseWindow wait.
    copying_ = true;
    UpdateCommandStates();
    statusBar_->TakeAborted(); // a press before this copy is not its stop
    statusBar_->ShowProgress(true);
    statusBar_->SetProgress(0);
    bool stopped = false;
    while (job.Step()) {
        statusBar_->SetProgress(job.Percent());
        // Keeps the window alive (the stop button, a close) while every
        // other window waits.
        wxSafeYield(this, true);
        if (statusBar_->TakeAborted() || closeAfterCopy_) {
            stopped = true;
            break;
        }
    }
    statusBar_->ShowProgress(false);
    // A stopped copy still hands over the text made so far, but returns false.
    const bool copied = PutTextAndRtfOnClipboard(job.PlainText(), job.RichText());
    copying_ = false;
    UpdateCommandStates();
    // The close is queued, not called, so that this method and its callers return before the
    // window goes. With copying_ false again, OnCloseWindow then takes its normal path.
    if (closeAfterCopy_)
        CallAfter([this] { Close(forceCloseAfterCopy_); });
    return copied && !stopped;
}

void AppFrame::OnCloseWindow(wxCloseEvent& event)
{
    if (copying_) {
        // The copy's loop runs over this window: it closes once the copy has returned.
        closeAfterCopy_ = true;
        // Once a close that cannot be vetoed has come, the later close stays forced, even if a
        // vetoable one follows.
        forceCloseAfterCopy_ = forceCloseAfterCopy_ || !event.CanVeto();
        if (event.CanVeto())
            event.Veto();
        return;
    }
    // The jobs end before Skip lets the default handling destroy the frame they post to.
    StopJobs();
    event.Skip();
}

} // namespace qvx::app::dataview
