/*
 * Implements the constant levels, the generic outputs and the RS-232 line parts. wxPD_Input holds
 * the value and its record field, and wxPD_Output turns the connector into an input on the
 * opposite end. The RS-232 parts combine one of these sides with wxRS232IO, which keeps the line's
 * use flag in the shared LineLabelTable. Their ValueLoaded runs at construction and after each
 * successful load, so flag, colours and pin digit follow the value.
 */
#include "switch/model/LineDecals.h"

#include "switch/model/LineLabelTable.h"
#include "switch/model/Translate.h"

namespace qvx::app::sw {

namespace {

constexpr Rgb kYellow{255, 255, 128};
constexpr Rgb kYellowSelected{255, 255, 32};
constexpr Rgb kBlue{128, 128, 255};
constexpr Rgb kBlueSelected{80, 80, 255};

} // namespace

// --- wxPD_Input ---

std::unique_ptr<wxPartDecal> wxPD_Input::CreateEmpty()
{
    return std::make_unique<wxPD_Input>(Point{}, "", "", "");
}

wxPD_Input::wxPD_Input(Point position, std::string name, std::string value, std::string text)
    : wxPD_Input(position, std::move(name), std::move(value), std::move(text), kKeyword, ConnectorDirection::Output)
{
}

wxPD_Input::wxPD_Input(Point position, std::string name, std::string value, std::string text, const char* keyword,
                       ConnectorDirection direction)
    : wxPartDecal(position, std::move(name), std::move(text)), value_(std::move(value))
{
    SetTypeKeyword(keyword);
    AddConnector(0, 0, direction);
    wxPD_Input::LayoutConnectors(GetOrientation());
}

// Only the two voltage levels have colours of their own; "Off" and other values fall back to the
// base colour.
Rgb wxPD_Input::GetFillColour() const
{
    if (value_ == "+5V")
        return IsSelected() ? Rgb{255, 128, 128} : Rgb{255, 179, 161};
    if (value_ == "-5V")
        return IsSelected() ? Rgb{0, 255, 0} : Rgb{127, 254, 127};
    return wxPartDecal::GetFillColour();
}

std::string wxPD_Input::GetNetlistText() const
{
    return GetTypeKeyword() + "(" + value_ + ")";
}

// The value becomes the sixth field, which LoadRecord reads back as Field(5).
std::string wxPD_Input::SaveRecord() const
{
    return wxPartDecal::SaveRecord() + "," + value_;
}

bool wxPD_Input::LoadRecord(const RecordLine& record, std::string& problem)
{
    if (!LoadBaseFields(record, 6, problem))
        return false;
    std::string value(record.Field(5));
    if (!AcceptsValue(value)) {
        problem = Tr("unknown value") + " \"" + value + "\"";
        return false;
    }
    // Stored only after the check, so a refused value leaves the old one and its line registration
    // in place.
    value_ = std::move(value);
    ValueLoaded();
    return true;
}

// The match is exact, so "+5v" is refused. Only loading checks this; the constructors take the
// value as given.
bool wxPD_Input::AcceptsValue(const std::string& value) const
{
    return value == "+5V" || value == "-5V" || value == "Off";
}

// Orientation 2 puts the connector at x = 50, any other at 0; wxPD_Output does the reverse.
void wxPD_Input::LayoutConnectors(int orientation)
{
    GetConnector(0)->SetOffset(orientation == 2 ? 50 : 0, 0);
}

// --- wxPD_Output ---

std::unique_ptr<wxPartDecal> wxPD_Output::CreateEmpty()
{
    return std::make_unique<wxPD_Output>(Point{}, "", "", "");
}

wxPD_Output::wxPD_Output(Point position, std::string name, std::string value, std::string text)
    : wxPD_Output(position, std::move(name), std::move(value), std::move(text), kKeyword)
{
}

wxPD_Output::wxPD_Output(Point position, std::string name, std::string value, std::string text, const char* keyword)
    : wxPD_Input(position, std::move(name), std::move(value), std::move(text), keyword, ConnectorDirection::Input)
{
    // The base constructor has placed the connector for an input part, so it is moved to the
    // output's end here.
    wxPD_Output::LayoutConnectors(GetOrientation());
}

void wxPD_Output::LayoutConnectors(int orientation)
{
    GetConnector(0)->SetOffset(orientation == 2 ? 0 : 50, 0);
}

// --- wxRS232IO ---

wxRS232IO::~wxRS232IO()
{
    if (!registeredName_.empty())
        LineLabelTable::Instance().SetUsed(registeredName_, forOutput_, false);
}

// The old line is released before the new one is set; in the other order, registering the same
// line again would leave its flag cleared.
void wxRS232IO::RegisterLine(const std::string& line)
{
    if (!registeredName_.empty())
        LineLabelTable::Instance().SetUsed(registeredName_, forOutput_, false);
    registeredName_ = line;
    LineLabelTable::Instance().SetUsed(line, forOutput_, true);
}

void wxRS232IO::PickLineColours(const std::string& line)
{
    // The != works as an exclusive or: RxD is yellow on an input (true, false) and blue on an
    // output (true, true), while TxD is yellow on an output (false, true).
    const bool yellow = (line == "RxD" || line == "DSR" || line == "CTS") != forOutput_;
    normalColour_ = yellow ? kYellow : kBlue;
    selectedColour_ = yellow ? kYellowSelected : kBlueSelected;
}

std::string wxRS232IO::PinDigit(const std::string& line) const
{
    const std::string label = LineLabelTable::Instance().PinLabel(line, forOutput_);
    // In " [B:2]" the digit is at index 4, counting the leading space; a label of four characters
    // or fewer gives an empty text.
    return label.size() > 4 ? label.substr(4, 1) : std::string();
}

template <class Side, class Registration>
std::string RS232LinePart<Side, Registration>::GetDisplayValue() const
{
    return LineLabelTable::Instance().GetAlias(this->value_);
}

template <class Side, class Registration>
bool RS232LinePart<Side, Registration>::AcceptsValue(const std::string& value) const
{
    return LineLabelTable::Instance().IndexOf(value) >= 0;
}

// The template's members defined above are visible only in this source file, so each combination
// used elsewhere must be instantiated here.
template class RS232LinePart<wxPD_Input, wxRS232IO_Input>;
template class RS232LinePart<wxPD_Output, wxRS232IO_Output>;

// --- the two line parts ---

std::unique_ptr<wxPartDecal> wxPD_RS232Input::CreateEmpty()
{
    return std::make_unique<wxPD_RS232Input>(Point{}, "", "");
}

// The keyword and direction select wxPD_Input's protected constructor. RS232LinePart's constructor
// then registers the line, so nothing is left to do here.
wxPD_RS232Input::wxPD_RS232Input(Point position, std::string name, std::string line)
    : RS232LinePart(position, std::move(name), line, "", kKeyword, ConnectorDirection::Output)
{
}

std::unique_ptr<wxPartDecal> wxPD_RS232Output::CreateEmpty()
{
    return std::make_unique<wxPD_RS232Output>(Point{}, "", "");
}

wxPD_RS232Output::wxPD_RS232Output(Point position, std::string name, std::string line)
    : RS232LinePart(position, std::move(name), line, "", kKeyword)
{
}

} // namespace qvx::app::sw
