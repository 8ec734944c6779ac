/*
 * Shows a short report on a LogInfo block and, on Save, dumps the block's raw bytes into a file.
 * The text is built once in the constructor, while the dump takes the bytes as they are when the
 * button is pressed, so the two can differ if the block changes meanwhile. The dialog holds only a
 * reference, so the block must outlive it.
 */
#include "server/dialogs/ErrorDialog.h"

#include "libqvxcommon/core/LogInfo.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace qvx::server {

ErrorDialog::ErrorDialog(wxWindow* parent, wxWindowID id, const common::LogInfo& info, const std::string& dumpFolder)
    : wxDialog(parent, id, _("Report an error"), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE, "dialog"),
      info_(info), dumpFolder_(dumpFolder)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxTextCtrl(this, wxID_ANY, wxString::FromUTF8(BuildReport(info)), wxDefaultPosition,
                                wxSize(460, 160), wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text");
    sizer->Add(text, 1, wxEXPAND | wxALL, 0);
    sizer->Add(new wxButton(this, wxID_SAVE, _("Save report"), wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            "button"),
               0, wxEXPAND | wxALL, 0);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &ErrorDialog::OnSave, this, wxID_SAVE);
}

std::string ErrorDialog::BuildReport(const common::LogInfo& info)
{
    // A 64-bit address needs 16 digits and the terminating zero, which 32 bytes hold with room to
    // spare. An address 0x7F12AB is shown as 00000000007F12AB.
    char address[32];
    std::snprintf(address, sizeof address, "%016" PRIXPTR, reinterpret_cast<std::uintptr_t>(&info));
    std::ostringstream out;
    out << "Common Information\n";
    out << "Record start time: " << info.GetRecordStartTime() << "\n";
    out << "Record run time (us): " << info.GetRunTimeUs() << "\n";
    out << "Start time offset: " << info.GetStartTimeOffset() << "\n";
    out << "SharedInfo Address: " << address << "\n";
    out << "SharedInfo Size: " << sizeof(common::LogInfo) << "\n";
    out << "Shared Memory file: " << info.GetArrayFileName().utf8_string() << "\n";
    return out.str();
}

bool ErrorDialog::SaveReport(const common::LogInfo& info, const std::string& folder, std::string& text)
{
    const std::string path = folder + "/qvx-error-log.bin";
    // An earlier dump in the same folder is overwritten, and O_CLOEXEC keeps the descriptor out of
    // programs started meanwhile.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    if (ok) {
        const char* bytes = reinterpret_cast<const char*>(&info);
        std::size_t done = 0;
        // write may take only part of the block, so the loop goes on from the bytes done. An
        // interrupted call is repeated; a result of 0 counts as failure, as it would otherwise
        // loop forever.
        while (ok && done < sizeof(common::LogInfo)) {
            const ssize_t n = ::write(fd, bytes + done, sizeof(common::LogInfo) - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += static_cast<std::size_t>(n);
        }
        // Some file systems report a failed write only at close, so an error here makes the whole
        // dump a failure.
        if (::close(fd) != 0)
            ok = false;
    }
    text = ok ? "The report was written to " + path
              : "The report could not be written to " + path + ": " + std::strerror(errno);
    return ok;
}

void ErrorDialog::OnSave(wxCommandEvent&)
{
    std::string text;
    const bool ok = SaveReport(info_, dumpFolder_, text);
    wxMessageBox(wxString::FromUTF8(text), GetTitle(), wxOK | (ok ? wxICON_INFORMATION : wxICON_ERROR), this);
}

} // namespace qvx::server
