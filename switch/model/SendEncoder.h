#pragma once

#include <string>
#include <string_view>

namespace qvx::app::sw {

// The input modes of a send dialog, in the order of its choice.
enum class SendInputMode { Line = 0, LineWithHex = 1, Direct = 2, Expert = 3, Expert9Bit = 4 };
// The error simulation choice.
enum class SendErrorMode { None = 0, Framing = 1, Parity = 2 };

// What a send dialog hands the frame for one input.
struct SendCommandText {
    // Hexadecimal values each ended by "U"; empty after a malformed "$" escape, which
    // is still handed on.
    std::string commands;
    // Not empty when nothing may be sent; says why.
    std::string refusal;

    bool IsRefused() const { return !refusal.empty(); }
};

// The command text of one input (a typed character in Direct mode, else an entered
// line) on channel 0 or 1. Text is UTF-8; the line modes send each character as its
// Latin-1 byte and refuse a text with a character beyond U+00FF.
SendCommandText EncodeSendInput(SendInputMode mode, int channel, SendErrorMode error, std::string_view text);

// The break button: "10" + channel + "U113U00U", without frame start and end.
std::string BreakCommands(int channel);

// Framed channel and error commands, then one byte command per byte; with escapes a
// "$" and two hexadecimal digits give that byte (empty text when they are missing).
std::string LineCommands(int channel, SendErrorMode error, std::string_view bytes, bool escapes);

// Framed channel and error commands, then one command per hexadecimal token of at
// most tokenLength (2: bytes, 3: nine-bit words) digits; "+" and a token make a pause
// after the byte before it.
std::string ExpertCommands(int channel, SendErrorMode error, std::string_view text, int tokenLength);

} // namespace qvx::app::sw
