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
// line table from construction to destruction. The flag is a flag, not a count.
class wxRS232IO {
public:
    virtual ~wxRS232IO();
    wxRS232IO(const wxRS232IO&) = delete;
    wxRS232IO& operator=(const wxRS232IO&) = delete;

    const std::string& GetRegisteredName() const { return registeredName_; }

protected:
    explicit wxRS232IO(bool forOutput) : forOutput_(forOutput) {}
    void RegisterLine(const std::string& line);

private:
    bool forOutput_;
    std::string registeredName_;
};

class wxRS232IO_Input : public wxRS232IO {
protected:
    wxRS232IO_Input() : wxRS232IO(false) {}
};

class wxRS232IO_Output : public wxRS232IO {
protected:
    wxRS232IO_Output() : wxRS232IO(true) {}
};

// An RS-232 line entering the matrix from the connected device.
class wxPD_RS232Input : public wxPD_Input, public wxRS232IO_Input {
public:
    static constexpr const char* kKeyword = "RS232INPUT";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_RS232Input(Point position, std::string name, std::string line);

    Rgb GetFillColour() const override { return IsSelected() ? selectedColour_ : normalColour_; }
    // The line's alias (the record's signal name).
    std::string GetDisplayValue() const override;
    virtual void SetLineColours(const std::string& line);
    virtual void UpdatePinText();

protected:
    bool AcceptsValue(const std::string& value) const override;
    void ValueLoaded() override;

private:
    Rgb normalColour_;
    Rgb selectedColour_;
};

// An RS-232 line leaving the matrix towards a device; a netlist line starts here.
class wxPD_RS232Output : public wxPD_Output, public wxRS232IO_Output {
public:
    static constexpr const char* kKeyword = "RS232OUTPUT";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    wxPD_RS232Output(Point position, std::string name, std::string line);

    Rgb GetFillColour() const override { return IsSelected() ? selectedColour_ : normalColour_; }
    bool IsSink() const override { return true; }
    std::string GetDisplayValue() const override;
    virtual void SetLineColours(const std::string& line);
    virtual void UpdatePinText();

protected:
    bool AcceptsValue(const std::string& value) const override;
    void ValueLoaded() override;

private:
    Rgb normalColour_;
    Rgb selectedColour_;
};

} // namespace qvx::app::sw
