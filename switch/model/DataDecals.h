#pragma once

#include "switch/model/PartDecal.h"

namespace qvx::app::sw {

// How many transmitter parts (RS232DATA, RS232DATB) and receiver parts (RS232DINA,
// RS232DINB) exist per channel (0 or 1); the palette offers a part while a channel is free.
int DataOutCount(int channel);
int DataInCount(int channel);
// Both counts of both channels back to 0 (between tests, with no data part alive).
void ResetDataPartCounts();

// The analyzer's data transmitter A, a source; its state shows whether the send
// dialog of its channel is open.
class wxPD_Data : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "RS232DATA";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Data(Point position, std::string name, std::string text);
    ~wxPD_Data() override;

    std::string GetNetlistText() const override { return GetTypeKeyword() + "()"; }
    wxPartDecal* GetUpstreamDecal() const override { return nullptr; }
    // A left press toggles the state and reports the part.
    DecalAction OnMouse(DecalMouse event) override;
    void LayoutConnectors(int orientation) override;

    int GetChannel() const { return channel_; }
    bool GetState() const { return state_; }
    void SetState(bool state) { state_ = state; }

protected:
    wxPD_Data(Point position, std::string name, std::string text, const char* keyword, int channel);
    int FlipOrientation() const override { return 0; }

private:
    int channel_;
    bool state_ = false;
};

// Data transmitter B.
class wxPD_Datb : public wxPD_Data {
public:
    static constexpr const char* kKeyword = "RS232DATB";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Datb(Point position, std::string name, std::string text);
};

// The analyzer's receiver A, which taps a line for the recording; a netlist line starts here.
class wxPD_DataInA : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "RS232DINA";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_DataInA(Point position, std::string name, std::string text);
    ~wxPD_DataInA() override;

    std::string GetNetlistText() const override { return GetTypeKeyword() + "()"; }
    wxPartDecal* GetUpstreamDecal() const override { return PartnerOwner(0); }
    bool IsSink() const override { return true; }
    void LayoutConnectors(int orientation) override;

    int GetChannel() const { return channel_; }

protected:
    wxPD_DataInA(Point position, std::string name, std::string text, const char* keyword, int channel);
    int FlipOrientation() const override { return 0; }

private:
    int channel_;
};

// Receiver B.
class wxPD_DataInB : public wxPD_DataInA {
public:
    static constexpr const char* kKeyword = "RS232DINB";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_DataInB(Point position, std::string name, std::string text);
};

} // namespace qvx::app::sw
