// The command texts of the send dialogs.
#include "switch/model/SendEncoder.h"

#include <gtest/gtest.h>

namespace qvx::app::sw {
namespace {

TEST(SendEncoder, EncodesEveryInputMode)
{
    using M = SendInputMode;
    using E = SendErrorMode;
    // A row is a complete call and its exact result. The rows share a frame: 150U, then 100U or
    // 101U for the channel, then 110U, 111U or 112U for None, Framing or Parity, then the data and
    // a closing 158U.
    struct Case {
        M mode;
        int channel;
        E error;
        const char* input;
        const char* commands;
    };
    // In Expert mode hex digits pair up from the left, so ABC gives 0AB and 00C. A pause typed
    // after a byte goes out before it with 0x80 added: 02+30 becomes 1b0U002U. Expert9Bit keeps
    // nine bits and adds 0x200, so 1A5 becomes 3A5 and 2A5 stays 2A5.
    const Case cases[] = {
        {M::Line, 0, E::None, "AB", "150U100U110U41U42U158U"},
        {M::Line, 1, E::Parity, "$", "150U101U112U24U158U"},
        {M::Line, 0, E::Framing, "", "150U100U111U158U"},
        // Characters go out as their Latin-1 byte.
        {M::Line, 0, E::None, "\xC3\xA9\xC3\xBF", "150U100U110UE9UFFU158U"},
        {M::LineWithHex, 0, E::None, "$0d", "150U100U110U0dU158U"},
        {M::LineWithHex, 0, E::None, "a$0Db", "150U100U110U61U0DU62U158U"},
        {M::LineWithHex, 0, E::None, "$4", ""},
        {M::LineWithHex, 0, E::None, "$4g", ""},
        {M::Direct, 1, E::None, "a", "150U101U110U61U158U"},
        {M::Direct, 0, E::None, "\r", "150U100U110U0DU158U"},
        {M::Expert, 0, E::None, "5", "150U100U110U180U005U158U"},
        {M::Expert, 0, E::None, "ABC", "150U100U110U180U0ABU180U00CU158U"},
        {M::Expert, 0, E::None, "01 02+30 00", "150U100U110U180U001U180U1b0U002U180U000U158U"},
        {M::Expert, 0, E::None, "01+FF", "150U100U110U180U1ffU001U158U"}, // a pause above 127 is 127
        {M::Expert, 0, E::None, "01+", "150U100U110U180U001U158U"}, // a pause without digits: nothing
        {M::Expert, 0, E::None, "+10 01", "150U100U190U110U180U001U158U"}, // before the error command
        {M::Expert, 1, E::Framing, "x1y", "150U101U111U180U001U158U"}, // other characters separate
        {M::Expert9Bit, 0, E::None, "1A5", "150U100U110U180U3A5U158U"},
        {M::Expert9Bit, 0, E::None, "0A5", "150U100U110U180U2A5U158U"},
        {M::Expert9Bit, 0, E::None, "2A5", "150U100U110U180U2A5U158U"},
        {M::Expert9Bit, 0, E::None, "A5", "150U100U110U180U2A5U158U"},
        {M::Expert9Bit, 0, E::None, "5", "150U100U110U180U205U158U"},
        {M::Expert9Bit, 0, E::None, "101 03+10", "150U100U110U180U301U180U190U203U158U"},
    };
    for (const Case& c : cases) {
        const SendCommandText text = EncodeSendInput(c.mode, c.channel, c.error, c.input);
        // An incomplete hex escape such as $4 gives empty commands but still does not count as a
        // refusal.
        EXPECT_FALSE(text.IsRefused()) << c.input;
        EXPECT_EQ(text.commands, c.commands) << "mode " << static_cast<int>(c.mode) << ", input \"" << c.input << '"';
    }
}

TEST(SendEncoder, CharactersBeyondOneByteSendNothing)
{
    // "€" and "Ж" have no Latin-1 byte: nothing is sent, and the refusal says why.
    for (const char* input : {"\xE2\x82\xAC", "ok \xD0\x96", "\xFF"}) {
        // These are the modes that take the input as characters. One character that cannot be
        // encoded refuses the whole input, so the leading "ok " is not sent either.
        for (const SendInputMode mode : {SendInputMode::Line, SendInputMode::LineWithHex, SendInputMode::Direct}) {
            const SendCommandText text = EncodeSendInput(mode, 0, SendErrorMode::None, input);
            EXPECT_TRUE(text.IsRefused()) << input;
            EXPECT_EQ(text.commands, "") << input;
        }
    }
}

TEST(SendEncoder, BreakIgnoresErrorAndFrame)
{
    // The channel is the sole argument, and it changes just the first command, 100U to 101U.
    EXPECT_EQ(BreakCommands(0), "100U113U00U");
    EXPECT_EQ(BreakCommands(1), "101U113U00U");
}

} // namespace
} // namespace qvx::app::sw
