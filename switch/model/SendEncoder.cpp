/*
 * Turns the input of a send dialog into command text, a row of hexadecimal values each closed by
 * "U". EncodeSendInput chooses the path: the line modes convert the text to Latin-1 and write one
 * value per byte, the expert modes cut it into hexadecimal tokens and write commands for each.
 * Both paths put the channel and error commands first and wrap the result in kFrameStart and
 * kFrameEnd. The functions share no changing state, and a text that cannot be converted comes back
 * as a refusal instead of commands.
 */
#include "switch/model/SendEncoder.h"

#include "switch/model/Translate.h"

#include "libqvxcommon/core/TextEncoding.h"

#include <algorithm>
#include <vector>

namespace qvx::app::sw {

namespace {

constexpr const char* kFrameStart = "150U";
constexpr const char* kFrameEnd = "158U";
constexpr const char* kNoPause = "180U";
constexpr const char* kUpperHex = "0123456789ABCDEF";
constexpr const char* kLowerHex = "0123456789abcdef";

// Any channel other than 1 counts as channel 0.
char ChannelDigit(int channel)
{
    return channel == 1 ? '1' : '0';
}

char ErrorDigit(SendErrorMode error)
{
    switch (error) {
        case SendErrorMode::Framing: return '1';
        case SendErrorMode::Parity: return '2';
        default: return '0';
    }
}

std::string ChannelCommand(int channel)
{
    return std::string("10") + ChannelDigit(channel) + "U";
}

std::string ErrorCommand(SendErrorMode error)
{
    return std::string("11") + ErrorDigit(error) + "U";
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Expects hexadecimal digits only, as IsHexDigit lets through. Setting bit 0x20 turns "A" to "F"
// into lower case, so "1F" and "1f" both give 1 * 16 + 15 = 31.
int HexValue(std::string_view token)
{
    int value = 0;
    for (char c : token) {
        const int digit = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * 16 + digit;
    }
    return value;
}

std::string PauseCommand(int pause)
{
    // The limit of 127 keeps the sum within 255 and so within two digits: a pause of 5 gives 133,
    // "185U", and anything from 127 up gives "1ffU".
    const int value = 128 + std::min(pause, 127);
    return std::string("1") + kLowerHex[value >> 4] + kLowerHex[value & 15] + "U";
}

// Built a character at a time: "text" + std::string and assigning a literal trip a
// false -Wrestrict in g++ 12 here.
std::string ByteCommand(std::string_view token)
{
    std::string command(1, '0');
    if (token.size() == 1)
        command.push_back('0');
    command.append(token);
    command.push_back('U');
    return command;
}

std::string WordCommand(std::string_view token)
{
    std::string command;
    // Three digits fold the first into the prefix: "1A5" becomes "3A5U" and "0A5" becomes "2A5U".
    // Shorter tokens have no ninth bit and are padded, so "5" becomes "205U".
    if (token.size() == 3) {
        command.push_back(token[0] == '1' ? '3' : '2');
        command.append(token.substr(1));
    } else {
        command.push_back('2');
        if (token.size() == 1)
            command.push_back('0');
        command.append(token);
    }
    command.push_back('U');
    return command;
}

} // namespace

std::string BreakCommands(int channel)
{
    return ChannelCommand(channel) + "113U00U";
}

std::string LineCommands(int channel, SendErrorMode error, std::string_view bytes, bool escapes)
{
    std::string out = ChannelCommand(channel) + ErrorCommand(error);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (escapes && bytes[i] == '$') {
            // Both digits must lie within the text, so a "$4" at the end gives up the whole line,
            // frame included. The digits are copied as typed: "$4a" gives "4aU".
            if (i + 2 >= bytes.size() || !IsHexDigit(bytes[i + 1]) || !IsHexDigit(bytes[i + 2]))
                return {};
            out += std::string(bytes.substr(i + 1, 2)) + "U";
            i += 2;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        out += kUpperHex[byte >> 4];
        out += kUpperHex[byte & 15];
        out += 'U';
    }
    return kFrameStart + out + kFrameEnd;
}

std::string ExpertCommands(int channel, SendErrorMode error, std::string_view text, int tokenLength)
{
    std::vector<std::string> commands{ChannelCommand(channel), ErrorCommand(error)};
    bool pausePending = false;
    std::string token;
    const auto emit = [&] {
        if (pausePending) {
            // The pause goes in front of the last command, the byte it belongs to: "41+05" ends in
            // "180U", "185U", "041U". The list starts with two commands, so there is a last one
            // even when "+" comes first.
            commands.insert(commands.end() - 1, PauseCommand(HexValue(token)));
            pausePending = false;
        } else {
            commands.push_back(kNoPause);
            commands.push_back(tokenLength == 3 ? WordCommand(token) : ByteCommand(token));
        }
        token.clear();
    };
    for (char c : text) {
        if (IsHexDigit(c)) {
            // A full token is emitted at once, so "4142" gives two bytes without a separator. Any
            // other character ends a shorter token, and "+" also makes the next token a pause
            // length.
            token += c;
            if (static_cast<int>(token.size()) == tokenLength)
                emit();
            continue;
        }
        if (!token.empty())
            emit();
        if (c == '+')
            pausePending = true;
    }
    if (!token.empty())
        emit();
    std::string out = kFrameStart;
    for (const std::string& command : commands)
        out += command;
    return out + kFrameEnd;
}

SendCommandText EncodeSendInput(SendInputMode mode, int channel, SendErrorMode error, std::string_view text)
{
    if (mode == SendInputMode::Expert)
        return {ExpertCommands(channel, error, text, 2), {}};
    if (mode == SendInputMode::Expert9Bit)
        return {ExpertCommands(channel, error, text, 3), {}};
    // Only the line modes get here; in the expert modes a character that is no hexadecimal digit
    // merely separates tokens. "$" is an escape in LineWithHex alone and is sent as itself
    // otherwise.
    const auto bytes = qvx::common::Utf8ToLatin1(text);
    if (!bytes)
        return {{}, Tr("Not sent: the text holds a character that is not a single byte (beyond U+00FF)")};
    return {LineCommands(channel, error, *bytes, mode == SendInputMode::LineWithHex), {}};
}

} // namespace qvx::app::sw
