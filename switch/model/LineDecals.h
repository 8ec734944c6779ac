#pragma once

#include "switch/model/PartDecal.h"

namespace qvx::app::sw {

// A constant level ("+5V", "-5V" or "Off") that drives a line.
class wxPD_Input : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "INPUT";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Input(Point position, std::string name, std::string value, std::string text);

    Rgb GetFillColour() const override;
    std::string GetNetlistText() const override;
    std::string SaveRecord() const override;
    bool LoadRecord(const RecordLine& record, std::string& problem) override;
    wxPartDecal* GetUpstreamDecal() const override { return nullptr; }
    void LayoutConnectors(int orientation) override;

    const std::string& GetValue() const { return value_; }
    // The text shown in the body.
    virtual std::string GetDisplayValue() const { return value_; }
    // The pin digit printed beside an RS-232 line; empty for other parts.
    const std::string& GetPinText() const { return pinText_; }

protected:
    wxPD_Input(Point position, std::string name, std::string value, std::string text, const char* keyword,
               ConnectorDirection direction);
    // Checks a value read from a record; the levels for INPUT.
    virtual bool AcceptsValue(const std::string& value) const;
    virtual void ValueLoaded() {}

    std::string value_;
    std::string pinText_;
};

// A generic output; it ends no netlist line.
class wxPD_Output : public wxPD_Input {
public:
    static constexpr const char* kKeyword = "OUTPUT";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_Output(Point position, std::string name, std::string value, std::string text);

    wxPartDecal* GetUpstreamDecal() const override { return PartnerOwner(0); }
    void LayoutConnectors(int orientation) override;

protected:
    wxPD_Output(Point position, std::string name, std::string value, std::string text, const char* keyword);
    bool AcceptsValue(const std::string&) const override { return true; }
};

// Which RS-232 line a line part stands for, kept as the line's use flag in the
// line table from construction to destruction (a flag, not a count), with the
// line's colours and pin digit on this side of the matrix.
class wxRS232IO {
public:
    virtual ~wxRS232IO();
    wxRS232IO(const wxRS232IO&) = delete;
    wxRS232IO& operator=(const wxRS232IO&) = delete;

    const std::string& GetRegisteredName() const { return registeredName_; }

protected:
    explicit wxRS232IO(bool forOutput) : forOutput_(forOutput) {}
    void RegisterLine(const std::string& line);
    // RxD, DSR and CTS are yellow on input parts and blue on output parts, the
    // other lines the other way round.
    void PickLineColours(const std::string& line);
    Rgb LineFillColour(bool selected) const { return selected ? selectedColour_ : normalColour_; }
    // The pin digit of the line's label (" [B:2]" gives "2"); empty for an unknown line.
    std::string PinDigit(const std::string& line) const;

private:
    bool forOutput_;
    std::string registeredName_;
    Rgb normalColour_;
    Rgb selectedColour_;
};

class wxRS232IO_Input : public wxRS232IO {
protected:
    wxRS232IO_Input() : wxRS232IO(false) {}
};

class wxRS232IO_Output : public wxRS232IO {
protected:
    wxRS232IO_Output() : wxRS232IO(true) {}
};

// What both RS-232 line parts add to their side (wxPD_Input or wxPD_Output): the
// value is one of the eight line names, shown by its alias.
template <class Side, class Registration>
class RS232LinePart : public Side, public Registration {
public:
    Rgb GetFillColour() const override { return this->LineFillColour(this->IsSelected()); }
    // The line's alias (the record's signal name).
    std::string GetDisplayValue() const override;
    virtual void SetLineColours(const std::string& line) { this->PickLineColours(line); }
    virtual void UpdatePinText() { this->pinText_ = this->PinDigit(this->value_); }

protected:
    template <class... SideArguments>
    explicit RS232LinePart(SideArguments&&... arguments) : Side(std::forward<SideArguments>(arguments)...)
    {
        ValueLoaded();
    }
    bool AcceptsValue(const std::string& value) const override;
    void ValueLoaded() override
    {
        this->RegisterLine(this->value_);
        SetLineColours(this->value_);
        UpdatePinText();
    }
};

// An RS-232 line entering the matrix from the connected device.
class wxPD_RS232Input : public RS232LinePart<wxPD_Input, wxRS232IO_Input> {
public:
    static constexpr const char* kKeyword = "RS232INPUT";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_RS232Input(Point position, std::string name, std::string line);
};

// An RS-232 line leaving the matrix towards a device; a netlist line starts here.
class wxPD_RS232Output : public RS232LinePart<wxPD_Output, wxRS232IO_Output> {
public:
    static constexpr const char* kKeyword = "RS232OUTPUT";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_RS232Output(Point position, std::string name, std::string line);

    bool IsSink() const override { return true; }
};

} // namespace qvx::app::sw
