#pragma once

#include <wx/panel.h>

#include <memory>
#include <vector>

class wxBookCtrlEvent;
class wxCheckBox;
class wxChoice;
class wxChoicebook;
class wxMenu;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticBoxSizer;

namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::app::settings {

class TypedNumber;

// "Transmission": the transmission kind (one panel per kind in a choice book),
// the parameters of each kind, the bit-rate meter's source and the RS-232
// connection level. Fills from the record when the dialog transfers to its
// pages, stores on Close; a change of panel stores the kind at once and tells
// the main window. "Autodetect Parameters" stores the page and ends the dialog
// with CommandProtocolScan, so the scan runs on what the user just set.
class ConnectionPage : public wxPanel {
public:
    enum {
        IdSsiBits = 10001,
        IdSsiBitRate = 10002,
        IdSsiDelay = 10003,
        IdSsiDouble = 10004,
        IdAutodetect = 10005,
        IdUartBitRate = 10006,
        IdStandardRates = 10007,
        IdDataBits = 10008,
        IdParity = 10009,
        IdInvert = 10010,
        IdRevert = 10011,
        IdTransmissionBook = 10012,
        IdMeterSource = 10013,
        IdRs232Level = 10014,
        IdLogicLevel = 10015,
        IdManchesterType = 10017,
        IdManchesterBitRate = 10018,
        IdMsbFirst = 10019,
    };

    ConnectionPage(wxWindow* book, AnalyzerSettings* settings);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The standard-rate menu the bit-rate button pops up, for the panel shown now.
    std::unique_ptr<wxMenu> BuildStandardRateMenu() const;

    // False, after a message that gives the field's range, when a bit-rate
    // field holds a text the analyzer cannot take; that field is shown again
    // with the text as typed.
    bool CheckBitRates();
    // The panel (UART 0, SSI 1, Manchester 2) of the first refused field, or -1.
    int FirstRefusedBitRate() const;

private:
    wxWindow* CreateUartPanel(wxWindow* parent);
    wxWindow* CreateSsiPanel(wxWindow* parent);
    wxWindow* CreateManchesterPanel(wxWindow* parent);
    void CreateTransmissionPageLayout();
    void FillControls();
    void StoreValues();
    void UpdateParity(int dataBits);
    int BitRateMax(const TypedNumber& typed) const;

    void OnStandardRates(wxCommandEvent& event);
    void OnStandardRateChosen(wxCommandEvent& event);
    void OnAutodetect(wxCommandEvent& event);
    void OnDataBits(wxCommandEvent& event);
    void OnTransmissionChanged(wxBookCtrlEvent& event);

    AnalyzerSettings* settings_;
    bool handlersBound_ = false;
    wxStaticBoxSizer* transmissionBox_ = nullptr;
    wxChoicebook* book_ = nullptr;
    wxSpinCtrl* uartBitRate_ = nullptr;
    wxChoice* dataBits_ = nullptr;
    wxChoice* parity_ = nullptr;
    wxCheckBox* invert_ = nullptr;
    wxCheckBox* revert_ = nullptr;
    wxSpinCtrl* ssiBits_ = nullptr;
    wxSpinCtrl* ssiBitRate_ = nullptr;
    wxCheckBox* ssiDelay_ = nullptr;
    wxCheckBox* ssiDouble_ = nullptr;
    wxChoice* manchesterType_ = nullptr;
    wxSpinCtrl* manchesterBitRate_ = nullptr;
    wxCheckBox* msbFirst_ = nullptr;
    wxChoice* meterSource_ = nullptr;
    wxRadioButton* rs232Level_ = nullptr;
    wxRadioButton* logicLevel_ = nullptr;
    // The bit-rate fields as typed: UART, SSI and (RS-485 PLUS) Manchester.
    std::vector<std::unique_ptr<TypedNumber>> typedRates_;
};

} // namespace qvx::app::settings
