#pragma once

#include "server/core/PumpCore.h"

#include <wx/panel.h>

class wxButton;
class wxStaticText;

namespace qvx::server {

// The main window's bar: the record buttons and the status figures. A small
// stand-in with the interfaces that the full tool bar (its pictures, the view
// buttons, the switch button) and the status panel (LEDs, gauges, the bit-rate
// meter) will keep: the record buttons follow UpdateRecordButtons, the figures
// the setters below.
class ServerToolbar : public wxPanel {
public:
    ServerToolbar(wxWindow* parent, const wxString& serialNumber);

    // Start, Pause and Stop for the record state and the link state: a slave
    // (or an analyzer that does not answer) takes no record commands.
    void UpdateRecordButtons(int recordState, int linkState);
    // View buttons: off while a tape loop runs.
    void EnableViewLaunch(bool on);

    void SetLinkState(int linkState);
    void SetRecordState(int recordState);
    void SetCounts(std::int32_t dataA, std::int32_t dataB, std::int32_t events);
    void SetGapsFifo(std::int64_t gaps, std::uint32_t fifo);
    void SetRecordLength(std::uint64_t seconds);
    void SetFillLevel(double level);
    void SetMeasuredBitRate(int bitRate);

    wxButton* StartButton() const { return start_; }
    wxButton* PauseButton() const { return pause_; }
    wxButton* StopButton() const { return stop_; }
    // The figures as shown, for tests and the screen.
    wxString CountsText() const;
    wxString StateText() const;

private:
    void ShowState();
    void ShowLength();

    wxButton* start_;
    wxButton* pause_;
    wxButton* stop_;
    wxStaticText* state_;
    wxStaticText* counts_;
    wxStaticText* length_;
    int recordState_ = 1;
    int linkState_ = 0;
    bool viewsEnabled_ = true;
    std::uint64_t recordSeconds_ = 0;
    double fillLevel_ = 0;
    int bitRate_ = 0;
};

// The record buttons' enable rule: {start, pause, stop}.
struct RecordButtonRule {
    bool start = false;
    bool pause = false;
    bool stop = false;
};
RecordButtonRule RecordButtonsFor(int recordState, int linkState);

} // namespace qvx::server
