#pragma once

#include <wx/dialog.h>
#include <wx/scrolwin.h>

#include <cstdint>

namespace qvx::server {

// What the about box shows of the running server, filled by the main window.
struct AboutInformation {
    wxString board;
    wxString cacheFile;
    std::uint32_t fifoSize = 0;
    wxString firmware;
    wxString installationFolder;
    wxString osVersion;
    wxString port;
    std::int32_t processId = 0;
    wxString product;
    std::int64_t maxRecordSize = 0;
    wxString serialNumber;
    std::int32_t socketPort = 0;
    wxString version;
    wxString workingDirectory;
};

// The about box: the product picture and name, the device, folders and
// process facts in three groups, the maker's notice and Close. The groups
// and the notice lie in a scrolled area, so the box fits a small display
// and every word stays within reach.
class AboutDialog : public wxDialog {
public:
    AboutDialog(wxWindow* parent, wxWindowID id, const wxString& title);

    AboutInformation& Information() { return info_; }
    // Copies the information into the value labels and lays the box out for
    // them: long paths widen it, up to what the display has room for; the
    // notice is wrapped to the width it is shown at.
    void FillInformation();

    // The value label of an id 10002..10016.
    wxString ValueText(int id) const;

private:
    // What the display leaves for the scrolled area: its client area less
    // the box's frame, picture and button.
    wxSize BodyRoom();
    // Wraps the notice to `width` and makes it keep room for its lines.
    void WrapNotice(int width);
    void GrowToContent();

    AboutInformation info_;
    wxScrolledWindow* body_ = nullptr;
    wxString noticeText_;
};

// The version text for the about box: the long version and the build's real
// word width, e.g. " (64bit)".
wxString AboutVersionText(const std::string& longVersion);

} // namespace qvx::server
