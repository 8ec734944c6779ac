#pragma once

#include "switch/model/PartDecal.h"

namespace qvx::app::sw {

// An inverter.
class wxPD_Driver : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "DRIVER";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Driver(Point position, std::string name, std::string text);

    std::string GetNetlistText() const override { return "INVERS()"; }
    wxPartDecal* GetUpstreamDecal() const override { return PartnerOwner(0); }
    void LayoutConnectors(int orientation) override;
};

// A fan-out: one input handed out to three outputs.
class wxPD_Hub : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "HUB";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Hub(Point position, std::string name, std::string text);

    wxPartDecal* GetUpstreamDecal() const override { return PartnerOwner(0); }
    void LayoutConnectors(int orientation) override;
};

// A junction or a bend of a wire: input 0 and outputs 1 to 3, all on the anchor.
class wxPD_Node : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "NODE";
    static constexpr int kDotSize = 4;
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Node(Point position, std::string name, std::string text);

    wxPartDecal* GetUpstreamDecal() const override { return PartnerOwner(0); }
    // Fewer than two of its connectors have a wire.
    virtual bool IsLoose() const;

protected:
    int FlipOrientation() const override { return 2; }
};

// A changeover switch: state 0 passes input 0, state 1 input 1; a left press in
// execute mode toggles it.
class wxPD_Toggle : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "TOGGLE";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Toggle(Point position, std::string name, std::string text);

    wxPartDecal* GetUpstreamDecal() const override { return PartnerOwner(state_ ? 1 : 0); }
    DecalAction OnMouse(DecalMouse event) override;
    std::string SaveRecord() const override;
    bool LoadRecord(const RecordLine& record, std::string& problem) override;
    void LayoutConnectors(int orientation) override;

    bool GetState() const { return state_; }
    void SetState(bool state) { state_ = state; }

protected:
    wxPD_Toggle(Point position, std::string name, std::string text, const char* keyword);

private:
    bool state_ = false;
};

// A push button: like the switch, but every mouse event it is given toggles it.
class wxPD_ToggleBack : public wxPD_Toggle {
public:
    static constexpr const char* kKeyword = "TOGGLEBACK";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_ToggleBack(Point position, std::string name, std::string text);

    DecalAction OnMouse(DecalMouse event) override;
};

} // namespace qvx::app::sw
