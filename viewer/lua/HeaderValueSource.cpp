#include "viewer/lua/HeaderValueSource.h"

#include "libqvxcommon/core/RecordHeader.h"

namespace qvx::app {

HeaderValueSource::HeaderValueSource(const qvx::common::RecordHeader& header)
    : bitRate_(header.Bitrate()),
      dataBits_(header.DataLength()),
      parity_(header.Parity()),
      analyzer_(header.Analyzer()),
      busWiring_(header.BusWiring()),
      startTime_(static_cast<std::int32_t>(header.StartTime())) {}

}  // namespace qvx::app
