#include "viewer/lua/HeaderValueSource.h"

#include "libqvxcommon/core/RecordHeader.h"

namespace qvx::app {

HeaderValueSource::HeaderValueSource(const HeaderValues& values)
    : bitRate_(values.bitRate), dataBits_(values.dataBits), parity_(values.parity), analyzer_(values.analyzer),
      busWiring_(values.busWiring), startTime_(values.startTime)
{
}

HeaderValueSource::HeaderValueSource(const qvx::common::RecordHeader& header)
    : HeaderValueSource(HeaderValues{header.Bitrate(), header.DataLength(), header.Parity(), header.Analyzer(),
                                     header.BusWiring(), header.StartTime()})
{
}

} // namespace qvx::app
