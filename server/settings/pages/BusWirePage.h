#pragma once

#include <wx/panel.h>

#include <array>

class wxBookCtrlEvent;
class wxCheckBox;
class wxChoice;
class wxNotebook;
class wxStaticBitmap;
class wxStaticBoxSizer;
class wxStaticText;

namespace qvx::app {
class AnalyzerSettings;
}

namespace qvx::app::settings {

// "Wiring" of the RS-485 models: how the channels sit on the bus for UART and
// for Manchester (one notebook per kind; SSI has one fixed wiring), what each
// recorded line carries, the two auxiliary channels, the terminations (PLUS
// only) and the channel inversion. Both notebooks show their kind's stored
// wiring and both are stored, so storing never changes the wiring of the kind
// that is not current. Stores on Close, on every wiring change and when the
// dialog is destroyed.
class BusWirePage : public wxPanel {
public:
    enum {
        IdDataA = 10001,
        IdDataB = 10002,
        IdFirstChannelText = 10003, // 10003..10010
        IdFirstTermination = 10014, // 10014..10017
        IdFirstInverting = 10018, // 10018..10021
    };

    BusWirePage(wxWindow* book, AnalyzerSettings* settings);
    ~BusWirePage() override;

    bool Show(bool show = true) override;
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    struct AuxiliaryGroup {
        wxStaticBoxSizer* box = nullptr;
        std::array<wxChoice*, 2> choices{};
    };

    wxNotebook* CreateWiringNotebook(int id, int codes);
    AuxiliaryGroup CreateAuxiliaryIoGroup(bool synchronous);
    void ArrangeForTransmission();
    void UpdateChannelTexts(int wiring);
    void FillControls();
    void StoreValues();
    void OnWiringPageChanged(wxBookCtrlEvent& event);

    AnalyzerSettings* settings_;
    bool handlersBound_ = false;
    wxNotebook* uartBook_ = nullptr;
    wxNotebook* manchesterBook_ = nullptr;
    wxStaticBitmap* ssiPicture_ = nullptr;
    std::array<wxStaticText*, 10> channelTexts_{}; // data A, data B, lines 1..8
    AuxiliaryGroup asynchronous_;
    AuxiliaryGroup synchronous_;
    std::array<wxCheckBox*, 4> terminations_{};
    std::array<wxCheckBox*, 4> inverting_{};
};

// "Wiring" of the RS-232 PLUS model: nothing to edit, the picture and the
// meaning of the two data inputs for the current transmission.
class BusWirePage232 : public wxPanel {
public:
    enum { IdDataA = 10001, IdDataB = 10002 };

    BusWirePage232(wxWindow* book, AnalyzerSettings* settings);

    bool Show(bool show = true) override;

private:
    // The picture and texts of the current transmission.
    void Arrange();

    AnalyzerSettings* settings_;
    wxStaticBitmap* asyncPicture_ = nullptr;
    wxStaticBitmap* ssiPicture_ = nullptr;
    wxStaticText* dataA_ = nullptr;
    wxStaticText* dataB_ = nullptr;
};

} // namespace qvx::app::settings
