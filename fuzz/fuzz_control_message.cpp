// Control message texts as they arrive on the server's control socket.
#include "libqvxcommon/core/ControlMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using qvx::common::ControlMessage;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ControlMessage message{std::string_view(reinterpret_cast<const char*>(data), size)};
    if (!message.IsValid()) {
        if (message.Error().empty() || !message.ToText().empty())
            std::abort();
        return 0;
    }
    // A message that parsed is sent as a text that parses to the same message.
    const ControlMessage again{std::string_view(message.ToText())};
    if (!again.IsValid() || again.GetCode() != message.GetCode() || again.GetPid() != message.GetPid() ||
        again.GetName() != message.GetName() || again.GetArguments() != message.GetArguments() ||
        again.ToText() != message.ToText())
        std::abort();
    return 0;
}
