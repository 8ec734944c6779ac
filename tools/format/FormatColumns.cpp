/*
 * Writes single columns of a row, each taking its value from the current event or from the format
 * object that owns it. Flag bits given at construction choose the form: bit 2 writes raw binary,
 * otherwise the value becomes text. The two date columns keep the text of the last second they
 * wrote, because neighbouring events often share a second and formatting a date is costly.
 */
#include "tools/format/FormatColumns.h"

#include <ctime>
#include <vector>

namespace qvx::app {

namespace {

constexpr uint64_t kNsPerSecond = 1000000000u;

// The order of the tests matters: flags 2|8 must give the raw byte. In text mode flag 8 gives hex
// and its absence a decimal number.
void WriteLineByte(ExportWriter& out, int32_t flags, uint8_t value)
{
    if (flags & 2)
        out.PutRaw(value);
    else if (flags & 8)
        out.PutHex(value, 2);
    else
        out.PutUnsigned(value);
}

} // namespace

// Returns an empty text when the time cannot be converted or the result does not fit the largest
// buffer.
std::string FormatLocalTime(uint64_t seconds, const std::string& format)
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return std::string();
    std::vector<char> buffer(256);
    for (;;) {
        // strftime returns 0 when the buffer is too small, so it is tried again with 256, 1024,
        // 4096, 16384 and at last 65536 bytes. A format with an empty result passes through all
        // five sizes.
        std::size_t n = std::strftime(buffer.data(), buffer.size(), format.c_str(), &local);
        // 0 is also the length of an empty result; give up after a generous size.
        if (n > 0 || buffer.size() >= 64 * 1024)
            return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

ExportWriter& ExportObjectCharacter::Write(ExportWriter& out)
{
    out.Put(c_);
    return out;
}

ExportWriter& ExportObjectDateTime::Write(ExportWriter& out)
{
    if (Bit(2)) {
        // Binary output takes whole seconds from the event's own timestamp, while the text below
        // uses the absolute time. The cast to 32 bits holds up to 4294967295 seconds.
        out.PutRaw(static_cast<uint32_t>(Owner().Current().Timestamp() / kNsPerSecond));
        return out;
    }
    uint64_t abs = Owner().AbsoluteSeconds();
    // The text is rebuilt only when the second changes, so it must not depend on anything finer
    // than a second.
    if (abs != cachedSeconds_) {
        cachedText_ = Owner().GetDateTimeText();
        cachedSeconds_ = abs;
    }
    out.Put(cachedText_);
    return out;
}

ExportWriter& ExportObjectDayMilliSeconds::Write(ExportWriter& out)
{
    int32_t value = Owner().GetDayMilliseconds();
    if (Bit(2))
        out.PutRaw(value);
    else
        out.PutSigned(value);
    return out;
}

ExportWriter& ExportObjectExcelDays::Write(ExportWriter& out)
{
    int32_t value = Owner().GetExcelDays();
    if (Bit(2))
        out.PutRaw(value);
    else
        out.PutSigned(value);
    return out;
}

ExportWriter& ExportObjectFormatedDate::Write(ExportWriter& out)
{
    uint64_t abs = Owner().AbsoluteSeconds();
    // Same scheme as the date-time column: strftime works from whole seconds, so events within one
    // second share the text.
    if (abs != cachedSeconds_) {
        cachedText_ = FormatLocalTime(abs, format_);
        cachedSeconds_ = abs;
    }
    out.Put(cachedText_);
    return out;
}

ExportWriter& ExportObjectLogicalLineState::Write(ExportWriter& out)
{
    WriteLineByte(out, flags_, Owner().Current().LogicState());
    return out;
}

ExportWriter& ExportObjectValidLineState::Write(ExportWriter& out)
{
    WriteLineByte(out, flags_, Owner().Current().ValidState());
    return out;
}

ExportWriter& ExportObjectSource::Write(ExportWriter& out)
{
    uint8_t type = Owner().Current().Type();
    // Port A is 1, port B is 2, and events that carry no data are 0.
    uint8_t source = type == qvx::common::EventDataA ? 1 : type == qvx::common::EventDataB ? 2 : 0;
    if (Bit(2))
        out.PutRaw(source);
    else
        out.PutUnsigned(source);
    return out;
}

ExportWriter& ExportObjectUsec::Write(ExportWriter& out)
{
    // The part below one second, cut to whole microseconds: 1234567890 ns leaves 234567890 ns,
    // which gives 234567. The result is at most 999999, so six digits are enough.
    uint32_t usec = static_cast<uint32_t>((Owner().Current().Timestamp() % kNsPerSecond) / 1000);
    if (flags_ == 2)
        out.PutRaw(usec);
    else
        out.PutZeroFilled(usec, 6);
    return out;
}

} // namespace qvx::app
