/*
 * Writes single export columns of the current event into an ExportWriter. The Write methods fetch
 * the event, or values and texts derived from it, through Owner(), which must already stand on the
 * right event. Where a column has both a readable and a raw form, its flags choose between them.
 * The type handed to PutRaw belongs to the export format, so a changed cast changes the raw data.
 * The timestamp column also keeps text from one call to the next.
 */
#include "export/ExportColumns.h"

#include <charconv>
#include <cstring>

namespace qvx::app {

namespace {

constexpr double kNsPerSecondAsDouble = 1e9;

// The text of a time difference (seconds, nine decimals, "s"; "-1" for seconds
// past 31 bits) straight into the row: these columns are written for every event.
void PutSpanSeconds(ExportWriter& out, uint64_t nanoseconds)
{
    const uint64_t seconds = nanoseconds / 1000000000u;
    // The limit is one below the largest 31-bit number, so 2147483647 seconds already gives "-1".
    // The fraction still follows it, as in "-1.500000000s".
    if (seconds <= 2147483646u)
        out.PutUnsigned(seconds);
    else
        out.Put("-1");
    out.Put('.');
    // The zeros in front are needed: 1000000005 ns must read "1.000000005s" and not "1.5s".
    out.PutZeroFilled(nanoseconds % 1000000000u, 9);
    out.Put('s');
}

} // namespace

ExportWriter& ExportObjectAlteration::Write(ExportWriter& out)
{
    Owner().WriteAlteration(out);
    return out;
}

ExportWriter& ExportObjectSignalAlteration::Write(ExportWriter& out)
{
    Owner().WriteSignalAlteration(out);
    return out;
}

ExportWriter& ExportObjectData::Write(ExportWriter& out)
{
    uint16_t value = Owner().Current().Data();
    // Bit 1 chooses text, and only then do 8 (hexadecimal) and 0x20 (three digits instead of two)
    // matter. Without bit 1, 0x10 keeps the low byte only, so 0x1A5 is written as A5, and
    // otherwise all 16 bits go out.
    if (Bit(1)) {
        if (Bit(8))
            out.PutHex(value, Bit(0x20) ? 3 : 2);
        else
            out.PutUnsigned(value);
    } else if (Bit(0x10)) {
        out.PutRaw(static_cast<uint8_t>(value & 0xFF));
    } else {
        out.PutRaw(value);
    }
    return out;
}

ExportWriter& ExportObjectDataState::Write(ExportWriter& out)
{
    const LogEvent& e = Owner().Current();
    // Compares the whole flag value and not one bit, so 1 together with any other bit gives the
    // raw form.
    if (flags_ == 1) {
        out.PutHex(Owner().GetDataStateValue(), 4);
    } else {
        // The logic state goes into the high byte and the valid state into the low one: 0x12 and
        // 0x34 give 0x1234.
        out.PutRaw(static_cast<uint16_t>(e.LogicState() * 256 + e.ValidState()));
    }
    return out;
}

ExportWriter& ExportObjectDateTimeUsec::Write(ExportWriter& out)
{
    if (Bit(2))
        out.PutRaw(static_cast<uint32_t>(Owner().Current().Timestamp() / 1000));
    else
        out.Put(Owner().GetDateTimeUsecText());
    return out;
}

ExportWriter& ExportObjectError::Write(ExportWriter& out)
{
    // The mask keeps the result to a single digit from 0 to 3.
    if (Bit(2))
        out.Put(static_cast<char>('0' + (Owner().Current().Error() & 3)));
    else
        out.Put(Owner().GetErrorText());
    return out;
}

ExportWriter& ExportObjectLinefeed::Write(ExportWriter& out)
{
    if (flags_ == 1)
        out.Put('\n');
    return out;
}

// Tells that this column's bytes are the same for every event. They must stay equal to what Write
// puts out: one line feed for flag 1, otherwise nothing.
bool ExportObjectLinefeed::IsLiteral(std::string& bytes) const
{
    // With a count of 0 this also empties whatever the caller's string held.
    bytes.assign(flags_ == 1 ? 1 : 0, '\n');
    return true;
}

ExportWriter& ExportObjectPosition::Write(ExportWriter& out)
{
    const uint32_t number = Owner().Current().Number();
    if (Bit(2))
        out.PutRaw(number);
    else
        Owner().WriteNumberText(out);
    return out;
}

ExportWriter& ExportObjectTimestamp::Write(ExportWriter& out)
{
    const uint64_t t = Owner().Current().Timestamp();
    if (flags_ == 2) {
        out.PutRaw(static_cast<double>(t) / kNsPerSecondAsDouble);
        return out;
    }
    const uint64_t seconds = t / 1000000000u;
    // The text of the seconds, with its dot, is made anew only when the second changes; events
    // within one second reuse it. text_, length_ and seconds_ must change together.
    if (seconds != seconds_) {
        // One byte of the buffer is held back for the dot.
        char* end = std::to_chars(text_, text_ + sizeof text_ - 1, seconds).ptr;
        *end++ = '.';
        length_ = static_cast<int>(end - text_);
        seconds_ = seconds;
    }
    // Copies the whole buffer, a size fixed at compile time, but commits only the length_ bytes in
    // use. Room for all of text_ must therefore be reserved, even for a short number.
    std::memcpy(out.Reserve(sizeof text_), text_, sizeof text_);
    out.Commit(static_cast<std::size_t>(length_));
    out.PutNineDigits(static_cast<uint32_t>(t % 1000000000u));
    return out;
}

ExportWriter& ExportObjectTimeToLastEvent::Write(ExportWriter& out)
{
    if (Bit(2))
        out.PutRaw(static_cast<double>(Owner().NanosecondsToLast()) / kNsPerSecondAsDouble);
    else
        PutSpanSeconds(out, Owner().NanosecondsToLast());
    return out;
}

ExportWriter& ExportObjectTimeToSameLastEvent::Write(ExportWriter& out)
{
    if (Bit(2))
        out.PutRaw(static_cast<double>(Owner().NanosecondsToSameLast()) / kNsPerSecondAsDouble);
    else
        PutSpanSeconds(out, Owner().NanosecondsToSameLast());
    return out;
}

ExportWriter& ExportObjectType::Write(ExportWriter& out)
{
    uint8_t type = Owner().Current().Type();
    if (flags_ == 2)
        out.PutRaw(type);
    else
        Owner().WriteTypeText(out);
    return out;
}

ExportWriter& ExportObjectSignalState::Write(ExportWriter& out)
{
    int level = Owner().GetSignalLevel(line_);
    // The level is signed in both forms, and the raw one takes a single byte.
    if (Bit(2))
        out.PutRaw(static_cast<int8_t>(level));
    else
        out.PutSigned(level);
    return out;
}

} // namespace qvx::app
