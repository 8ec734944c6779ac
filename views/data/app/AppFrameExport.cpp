// The frame's CSV export of the selection: the columns and the file from the
// CSV dialog, the lines written by an export job on a worker thread.
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/files/FileChoice.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "viewer/frame/gui/wxCSVDialog.h"
#include "views/data/app/AppFrame.h"
#include "views/data/core/ExportThread.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

namespace qvx::app::dataview {

using qvx::common::FileChoice;

namespace {

// The file of the last export, for the whole process.
wxString& ExportFile()
{
    static wxString file;
    if (file.empty())
        file = wxFileName(qvx::common::GetDesktopFolder(), "data.csv").GetFullPath();
    return file;
}

} // namespace

CsvRowFormat AppFrame::MakeCsvRowFormat() const
{
    const qvx::common::LogInfo& info = *Info()->Get();
    std::vector<std::string> signalNames;
    for (int line = 0; line < 8; ++line)
        signalNames.push_back(info.GetSignalName(line).utf8_string());
    CsvRowFormat format(static_cast<std::int32_t>(info.GetRecordStartTime()), view_, signalNames);
    format.SetAddressFormat(AddressFormat(settings_.addressFormat == DumpOptions::AddressDecimal));
    format.SetDataFormat(settings_.dataFormat);
    return format;
}

void AppFrame::OnExportCsv(wxCommandEvent&)
{
    if (worker_ || copying_ || !selection_.IsComplete())
        return;
    CsvRowFormat format = MakeCsvRowFormat();
    std::vector<wxString> available;
    for (const std::string& name : format.GetColumnNames())
        available.push_back(wxString::FromUTF8(name));
    wxCSVDialog dialog(this, CsvDialogKind::DataView);
    dialog.SetFileName(ExportFile());
    dialog.SetAvailableItems(available);
    if (!csvColumns_.empty())
        dialog.SetExportItems(csvColumns_);
    dialog.CentreOnParent(wxBOTH);
    if (dialog.ShowModal() != wxID_OK || dialog.GetFileName().empty())
        return;
    const wxString typed = dialog.GetFileName();
    ExportFile() = typed;
    // The dialog asked about the name as typed; the file written has the
    // extension forced, and is asked about once when that is another one.
    const FileChoice choice(FileChoice::Mode::Save, "csv");
    const wxString path = wxString::FromUTF8(choice.ForcedPath(typed.utf8_string()));
    const wxString title = _("Export selection as CSV");
    std::string reason;
    if (!choice.IsUsable(path.utf8_string(), &reason)) {
        wxMessageBox(wxString::Format(_("Cannot save the file: %s"), wxString::FromUTF8(reason)), title,
                     wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    if (path != typed && wxFileName::FileExists(path) && !qvx::common::ConfirmReplaceFile(path, title, this))
        return;
    csvColumns_ = dialog.GetExportItems();
    std::vector<std::string> exported;
    for (const wxString& name : csvColumns_)
        exported.push_back(name.utf8_string());
    format.MapExportList(exported);
    StartJob(std::make_unique<ExportThread>(path.utf8_string(), *Events(), selection_.Start(), selection_.End(), view_,
                                            std::move(format), nextJob_++, JobPoster()));
}

} // namespace qvx::app::dataview
