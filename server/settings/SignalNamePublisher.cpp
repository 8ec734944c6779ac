#include "server/settings/SignalNamePublisher.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/WclString.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsTrace.h"

namespace qvx::app {

std::string CutUtf8(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    size_t end = maxBytes;
    // Step back over continuation bytes to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void PublishSignalNames(const AnalyzerSettings& settings, qvx::common::LogInfo& info)
{
    constexpr int LineCount = 8;
    const auto names = settings.GetSignalNames();
    for (int i = 0; i < LineCount; ++i) {
        // An individual list may hold fewer names than there are lines.
        std::string name = static_cast<size_t>(i) < names.size() ? names[static_cast<size_t>(i)] : std::string();
        // A table name carries its description behind a '|': the views show the short name.
        name = name.substr(0, name.find('|'));
        const std::string slotText = CutUtf8(name, qvx::common::WclString::MaxLength);
        if (slotText.size() != name.size())
            SettingsTrace("Signal name " + std::to_string(i + 1) + " cut to " + std::to_string(slotText.size()) +
                          " bytes");
        info.SetSignalName(i, slotText);
    }
    info.SetEventMask(settings.SignalsEnabled());
    info.IncrementSettingsCounter();
}

} // namespace qvx::app
