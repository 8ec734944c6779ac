#pragma once

#include <wx/dialog.h>
#include <wx/font.h>

#include <map>
#include <string>

class wxGrid;

namespace qvx::app::dataview {

// The "Lua Output Window": the rows of the data view script's last result, a name and
// a value each, in the order of the names' bytes. A name's part up to its first tab
// orders the rows and is not shown. Texts are read as UTF-8, other bytes as Latin-1.
// The window fits its rows when it opens, at least as wide as its title needs; once
// shown it grows when they need more room and otherwise keeps its size. Closing it sends kCloseWatchWindow to the parent, which
// destroys it.
class WatchWindow : public wxDialog {
public:
    using Results = std::map<std::string, std::string>;

    WatchWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~WatchWindow() override;

    void SetResults(const Results& results);
    wxGrid* Grid() const { return grid_; }

    // The text shown for a name: after its first tab, else all of it.
    static std::string ShownName(const std::string& name);

private:
    void OnClose(wxCloseEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void RequestClose();
    // Sizes the window for the rows: fitted before it shows, only ever larger after.
    void FitToResults();
    // The client width that shows the whole title in the window manager's title bar.
    int FirstWidth() const;

    wxGrid* grid_ = nullptr;
    wxFont nameFont_;
    static wxPoint lastPosition_;
};

} // namespace qvx::app::dataview
