#pragma once

#include <wx/dialog.h>

#include <string>

namespace qvx::common {
class LogInfo;
}

namespace qvx::server {

// "Report an error": a short text about the record information and a button
// that dumps the whole information block into a file for support.
class ErrorDialog : public wxDialog {
public:
    ErrorDialog(wxWindow* parent, wxWindowID id, const common::LogInfo& info, const std::string& dumpFolder);

    // The seven lines of the report; the address as 16 upper-case hex digits.
    static std::string BuildReport(const common::LogInfo& info);
    // Writes the raw block to folder + "/qvx-error-log.bin"; the text says
    // where it went or why it could not be written.
    static bool SaveReport(const common::LogInfo& info, const std::string& folder, std::string& text);

private:
    void OnSave(wxCommandEvent& event);

    const common::LogInfo& info_;
    std::string dumpFolder_;
};

} // namespace qvx::server
