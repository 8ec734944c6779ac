#pragma once

#include <wx/dialog.h>

#include <memory>

class wxGauge;

namespace qvx::server {

// A modeless progress window with a gauge and "Abort". Abort (also the close
// box and Escape) only notes the request: the owner ends the job and
// destroys the window.
class qvxProgressDialog : public wxDialog {
public:
    qvxProgressDialog(const wxString& title, const wxString& message, int range);
    ~qvxProgressDialog() override;

    // Sets the gauge when 0 <= value <= range; false once aborted.
    bool Update(int value);
    bool WasAborted() const { return aborted_; }
    int Value() const;

private:
    void OnAbort(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    int range_;
    bool aborted_ = false;
    wxGauge* gauge_ = nullptr;
};

// The confirmation before a view's arguments become its defaults. With the
// countdown it accepts by itself after 100 ticks of 10 ms unless cancelled.
class ViewDefaultDialog : public wxDialog {
public:
    ViewDefaultDialog(wxWindow* parent, wxWindowID id, const wxString& title, bool countdown);
    ~ViewDefaultDialog() override;

    int Countdown() const { return countdown_; }
    // One timer tick (also what the timer calls).
    void Tick();

private:
    class Timer;
    std::unique_ptr<Timer> timer_;
    wxGauge* gauge_ = nullptr;
    int countdown_ = 100;
};

} // namespace qvx::server
