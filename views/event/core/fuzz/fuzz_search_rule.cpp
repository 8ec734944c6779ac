// Pattern rules over hostile text (the rule field and the stored "--findRule="
// option): no crash, no hang, a failed parse names a line of the text, and a
// parsed rule runs over events made from the same bytes.
#include "libqvxcommon/core/TextEncoding.h"
#include "views/event/core/SearchRuleParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace qvx::app::eventview;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const wxString text = qvx::common::ToWxString(bytes);
    SearchRuleParser parser(text);
    const char* const names[8] = {"DCD", "RxD", "TxD", "DTR", "RTS", "CTS", "DSR", "R I"};
    for (int i = 0; i < 8; ++i)
        parser.SetSignalName(i, names[i]);
    SearchRule rule;
    const bool parsed = parser.Parse(rule);
    std::size_t breaks = 0;
    for (wxUniChar c : text)
        breaks += c == '\r' || c == '\n';
    if (rule.LineCount() > breaks + 1)
        std::abort();
    if (!parsed && (parser.FailedLine() < 0 || static_cast<std::size_t>(parser.FailedLine()) > breaks))
        std::abort();
    if (!parsed)
        return 0;
    uint64_t ns = 0;
    for (std::size_t i = 0; i < size; ++i) {
        LogEvent event;
        event.SetType(data[i] % 4);
        event.SetData(static_cast<uint16_t>(data[i] | ((i & 1) << 8)));
        event.SetError(data[i] >> 6);
        event.SetLogicState(data[i]);
        event.SetValidState(static_cast<uint8_t>(~data[i]));
        ns += static_cast<uint64_t>(data[i]) * 997;
        event.SetTimestamp(ns);
        rule.Match(event);
    }
    return 0;
}
