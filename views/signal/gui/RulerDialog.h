#pragma once
// The frame ruler dialog (modeless, kept hidden by the frame): the bit rate,
// data bits and parity of the frame that the canvas lays over a line from
// cursor 1. It edits the frame's live settings in place and tells the parent
// of every change at once (wxRulerNotifyEvent); "Default" brings back the
// record's settings.

#include "views/signal/core/FrameRuler.h"

#include <wx/dialog.h>

class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

namespace qvx::app::signal {

class RulerDialog : public wxDialog {
public:
    enum Ids {
        kBitRate = 10001,
        kMin = 10002,
        kMax = 10003,
        kDataBitsLabel = 10004,
        kDataBits = 10005,
        kParityLabel = 10006,
        kParity = 10007,
        kDefault = 10009,
    };

    RulerDialog(wxWindow* parent, wxWindowID id, const wxString& title, const FrameRulerSettings* record,
                FrameRulerSettings* live);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override { return true; }

private:
    void FitFields();
    void ShowSettings(const FrameRulerSettings& s);
    void ReadFields();
    void Notify();
    void OnMin(wxCommandEvent& event);
    void OnMax(wxCommandEvent& event);
    void OnDefault(wxCommandEvent& event);
    void OnDataBits(wxSpinEvent& event);
    void OnBitRate(wxSpinEvent& event);
    void OnParity(wxCommandEvent& event);
    void OnClose(wxCommandEvent& event);

    const FrameRulerSettings* record_;
    FrameRulerSettings* live_;
    wxSpinCtrl* bitRate_ = nullptr;
    wxSpinCtrl* dataBits_ = nullptr;
    wxChoice* parity_ = nullptr;
    wxStaticText* dataBitsLabel_ = nullptr;
    wxStaticText* parityLabel_ = nullptr;
};

} // namespace qvx::app::signal
