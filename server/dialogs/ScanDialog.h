#pragma once

#include "server/core/ProtocolScanner.h"

#include <wx/dialog.h>
#include <wx/event.h>
#include <wx/timer.h>

#include <memory>

class wxButton;
class wxGauge;
class wxGrid;

namespace qvx::server {

// The exchange between a scanner dialog and the main window, both ways: the
// event's identifier is the kind (ScanRequestKind to the window,
// ScanResultKind to the dialog), its integer the value.
wxDECLARE_EVENT(wxEVT_SCAN_EVENT, wxCommandEvent);

// A protocol scanner dialog: Start/Stop with its time-out gauge, the result
// grid, Help, "Use scan" and Close, over a headless ProtocolScanner. Requests
// reach the parent at once (ProcessEvent); the parent delivers results to the
// window with identifier 6007 while it exists.
class ScanDialogBase : public wxDialog {
public:
    ScanDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, std::unique_ptr<ProtocolScanner> scanner,
                   const wxString& name);
    ~ScanDialogBase() override;

    ProtocolScanner& Scanner() { return *scanner_; }
    wxButton* StartButton() const { return start_; }
    wxButton* UseButton() const { return use_; }
    wxGauge* Gauge() const { return gauge_; }
    wxGrid* Grid() const { return grid_; }

    void Start();
    void Stop();

private:
    void PostRequest(int kind, int value);
    void ShowState();
    void OnStartStop(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnResult(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    std::unique_ptr<ProtocolScanner> scanner_;
    wxButton* start_ = nullptr;
    wxButton* use_ = nullptr;
    wxGauge* gauge_ = nullptr;
    wxGrid* grid_ = nullptr;
    wxTimer timer_;
};

class ScanDialogAsync : public ScanDialogBase {
public:
    ScanDialogAsync(wxWindow* parent, wxWindowID id, const wxString& title, const common::UartParameters& current);
    bool GetResult(int transmission, common::UartParameters& out);
};

class ScanDialogSSI : public ScanDialogBase {
public:
    ScanDialogSSI(wxWindow* parent, wxWindowID id, const wxString& title, const common::SsiParameters& current);
    bool GetResult(int transmission, common::SsiParameters& out);
};

class ScanDialogManchester : public ScanDialogBase {
public:
    ScanDialogManchester(wxWindow* parent, wxWindowID id, const wxString& title,
                         const common::ManchesterParameters& current);
    bool GetResult(int transmission, common::ManchesterParameters& out);
};

} // namespace qvx::server
