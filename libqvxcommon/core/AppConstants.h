#pragma once

#include <wx/string.h>

#include <cstdint>

class wxColour;

namespace qvx::common {

struct RgbValue {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The shading colours of regions 0 to 7.
inline constexpr RgbValue kRegionColours[8] = {
    {255, 210, 213}, {213, 210, 246}, {255, 97, 222},  {213, 234, 213},
    {255, 234, 213}, {238, 206, 246}, {128, 255, 255}, {255, 237, 148},
};

// The names, extensions and colours that every program shares. The texts are
// headless; the colour accessors are built in the GUI library (qvxcommon_gui).
class AppConstants {
public:
    static const AppConstants& Instance();

    wxString ProjectExtension() const { return "qvxprj"; }
    wxString RecordExtension() const { return "qvxlog"; }
    wxString TemplateExtension() const { return "qvxtml"; }
    wxString SettingsExtension() const { return "qvxini"; }
    wxString DrawingExtension() const { return "qvxdrw"; }
    wxString DefaultsFolder() const { return "Defaults"; }
    wxString TemplatesFolder() const { return "Templates"; }
    wxString ModulesFolder() const { return "Modules"; }
    wxString DataViewName() const { return "DataView"; }
    wxString EventViewName() const { return "EventView"; }
    wxString ProtocolViewName() const { return "ProtocolView"; }
    wxString SignalViewName() const { return "SignalView"; }
    wxString SwitchEditorName() const { return "SwitchEditor"; }

    wxColour CyanColour() const;
    wxColour OrangeColour() const;
    wxColour YellowColour() const;
    wxColour MagentaColour() const;
    wxColour LimeColour() const;
    // Region i's colour for i < 8, else the invalid colour.
    wxColour RegionColour(std::uint32_t i) const;

private:
    AppConstants() = default;
};

// The region colour table of AppConstants: entry i for i < 8, else the invalid colour.
wxColour GetRegionColour(std::uint32_t i);

} // namespace qvx::common
