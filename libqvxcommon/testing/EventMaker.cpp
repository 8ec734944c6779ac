/*
 * Builds record streams in memory for tests and takes them apart again. Events turn into bytes and
 * back by plain memory copies, so both directions depend on the layout of LogEvent. ParseStream
 * splits off the fixed-size header block and hands the rest to ParseEvents.
 */
#include "libqvxcommon/testing/EventMaker.h"

#include <cstring>
#include <stdexcept>

namespace qvx::testsupport {

using qvx::common::RecordHeaderSize;

LogEvent MakeEvent(uint8_t type, uint64_t ns, uint16_t data, uint8_t logic, uint8_t valid, uint32_t number,
                   uint16_t error)
{
    LogEvent e;
    e.SetType(type);
    e.SetTimestamp(ns);
    e.SetData(data);
    e.SetLogicState(logic);
    e.SetValidState(valid);
    e.SetNumber(number);
    e.SetError(error);
    return e;
}

LogEvent NumberedEvent(uint32_t n)
{
    LogEvent e;
    // Event 3 gets time 301, type 1 and data 3; data repeats after 256 events, while time and
    // number still differ.
    e.SetTimestamp(uint64_t{n} * 100 + 1);
    e.SetType(static_cast<uint8_t>(n % 2));
    e.SetData(static_cast<uint16_t>(n & 0xFF));
    e.SetNumber(n);
    return e;
}

bool IsNumberedEvent(const LogEvent* stored, uint32_t n)
{
    const LogEvent expected = NumberedEvent(n);
    return std::memcmp(stored, &expected, sizeof expected) == 0;
}

std::string HeaderBlock(const std::string& text)
{
    qvx::common::RecordHeaderBlock block{};
    if (!qvx::common::PadHeaderText(text, block))
        throw std::runtime_error("header text too long");
    return std::string(block.data(), block.size());
}

std::string StandardHeader(uint32_t startTime, const std::string& extra)
{
    qvx::common::RecordHeader header;
    header.SetVersion("7.0.12");
    header.SetHighRes(1);
    header.SetStartTime(startTime);
    std::string text;
    header.Write(text);
    // The extra lines share the block with the header's own text; HeaderBlock throws if both
    // together do not fit.
    return HeaderBlock(text + extra);
}

std::string EventBytes(const std::vector<LogEvent>& events)
{
    return std::string(reinterpret_cast<const char*>(events.data()), events.size() * sizeof(LogEvent));
}

std::vector<LogEvent> ParseEvents(const std::string& bytes)
{
    // The division drops a partial record: 50 bytes give two 24-byte events.
    std::vector<LogEvent> events(bytes.size() / sizeof(LogEvent));
    if (!events.empty())
        std::memcpy(events.data(), bytes.data(), events.size() * sizeof(LogEvent));
    return events;
}

RecordStream ParseStream(const std::string& bytes)
{
    RecordStream stream;
    // Too short for a header: headerOk stays false and trailingBytes 0, even if some bytes came.
    if (bytes.size() < RecordHeaderSize)
        return stream;
    // Ends at the first zero byte; without one in the block it runs on into the events, and
    // headerOk is then false.
    stream.headerText = std::string(bytes.c_str());
    stream.headerOk = stream.header.Read(bytes.data(), RecordHeaderSize) && bytes[RecordHeaderSize - 1] == '\0';
    const std::string body = bytes.substr(RecordHeaderSize);
    stream.events = ParseEvents(body);
    stream.trailingBytes = body.size() % sizeof(LogEvent);
    return stream;
}

} // namespace qvx::testsupport
