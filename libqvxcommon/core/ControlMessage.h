#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvx::common {

// A message from a viewer to the server: "|CC|PPPPPPPP|name|arguments|" with the
// code as two and the sender's process id as eight upper-case hexadecimal digits.
// Malformed texts, and names or arguments that hold the separator, give an invalid
// message (IsValid() false, Error() says why) that is never sent or acted on.
class ControlMessage {
public:
    static constexpr char Separator = '|';

    ControlMessage(std::int32_t code, std::int32_t pid, std::string name, std::string arguments);
    // Parses the text form. Fields after the arguments are ignored.
    explicit ControlMessage(std::string_view text);

    bool IsValid() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    // The text form; empty for an invalid message.
    std::string ToText() const;
    std::string PidText() const;
    static char GetSeparator() { return Separator; }

    std::int32_t GetCode() const { return code_; }
    std::int32_t GetPid() const { return pid_; }
    const std::string& GetName() const { return name_; }
    const std::string& GetArguments() const { return arguments_; }

private:
    void Invalidate(std::string reason);

    std::int32_t code_ = 0;
    std::int32_t pid_ = 0;
    std::string name_;
    std::string arguments_;
    std::string error_;
};

} // namespace qvx::common
