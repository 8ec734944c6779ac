/*
 * Builds control messages from parts or from text and writes them back as text. Both constructors
 * record a fault as an error text instead of throwing, and that text being empty is what makes a
 * message valid.
 */
#include "libqvxcommon/core/ControlMessage.h"

#include "libqvxcommon/core/NumberText.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace qvx::common {

ControlMessage::ControlMessage(std::int32_t code, std::int32_t pid, std::string name, std::string arguments)
    : code_(code), pid_(pid), name_(std::move(name)), arguments_(std::move(arguments))
{
    // Just the first fault is reported. The members keep the values passed in, so callers must
    // check validity before using them.
    if (code_ < 0 || code_ > 0xFF)
        Invalidate("Control message code out of range (0 to FF)");
    else if (name_.find(Separator) != std::string::npos)
        Invalidate("Control message name must not contain '|'");
    else if (arguments_.find(Separator) != std::string::npos)
        Invalidate("Control message arguments must not contain '|'");
}

ControlMessage::ControlMessage(std::string_view text)
{
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    // A field is stored when its closing separator is found, so "|00|0000002A|token|x|" gives "",
    // "00", "0000002A", "token" and "x". Text after the last separator is not stored.
    for (std::size_t i = 0; i < text.size() && fields.size() < 6; ++i) {
        if (text[i] == Separator) {
            fields.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    // Five separators close the empty lead, code, process id, name and arguments.
    if (fields.size() < 5) {
        Invalidate("Malformed control message: fewer than five '|' separators");
        return;
    }
    const auto code = ParseHex32(fields[1], 2);
    const auto pid = ParseHex32(fields[2], 8);
    if (!code) {
        Invalidate("Malformed control message: code is not one or two hexadecimal digits");
        return;
    }
    if (!pid) {
        Invalidate("Malformed control message: process id is not one to eight hexadecimal digits");
        return;
    }
    // Assigned after all checks, so a malformed text leaves code and process id 0 and the strings
    // empty.
    code_ = static_cast<std::int32_t>(*code);
    pid_ = static_cast<std::int32_t>(*pid);
    name_ = std::string(fields[3]);
    arguments_ = std::string(fields[4]);
}

void ControlMessage::Invalidate(std::string reason)
{
    // The reason must not be empty, or the message would count as valid.
    error_ = std::move(reason);
}

std::string ControlMessage::PidText() const
{
    char buffer[16];
    // The cast prints a negative id as its bit pattern: -1 gives "FFFFFFFF".
    std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(pid_));
    return buffer;
}

std::string ControlMessage::ToText() const
{
    if (!IsValid())
        return std::string();
    // The head takes 13 characters, since a valid code fits two digits.
    char head[32];
    std::snprintf(head, sizeof head, "|%02X|%08X|", static_cast<unsigned>(code_), static_cast<unsigned>(pid_));
    std::string text = head;
    text += name_;
    text += Separator;
    text += arguments_;
    text += Separator;
    return text;
}

} // namespace qvx::common
