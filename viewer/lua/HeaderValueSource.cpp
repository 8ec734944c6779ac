/*
 * Fills the record values either from ready numbers or from a stream header, which is read once
 * during construction and not kept.
 */
#include "viewer/lua/HeaderValueSource.h"

#include "libqvxcommon/core/RecordHeader.h"

namespace qvx::app {

HeaderValueSource::HeaderValueSource(const HeaderValues& values)
    : bitRate_(values.bitRate), dataBits_(values.dataBits), parity_(values.parity), analyzer_(values.analyzer),
      busWiring_(values.busWiring), startTime_(values.startTime)
{
}

namespace {

// The stream tools take the header's numbers as unsigned 32-bit values.
std::int64_t Unsigned(std::int32_t value)
{
    // Going through 32 unsigned bits prevents sign extension: -1 becomes 4294967295.
    return static_cast<std::uint32_t>(value);
}

} // namespace

// The start time is handed on without that conversion.
HeaderValueSource::HeaderValueSource(const qvx::common::RecordHeader& header)
    : HeaderValueSource(HeaderValues{Unsigned(header.Bitrate()), Unsigned(header.DataLength()),
                                     Unsigned(header.Parity()), Unsigned(header.Analyzer()),
                                     Unsigned(header.BusWiring()), header.StartTime()})
{
}

} // namespace qvx::app
