#include "views/protocol/core/EventSource.h"

#include "libqvxcommon/ipc/SharedArray.h"

#include <stdexcept>

namespace qvx::protocol {

std::uint32_t SharedArrayEventSource::Count()
{
    return array_.Count();
}

bool SharedArrayEventSource::Read(std::uint32_t i, qvx::common::LogEvent& event)
{
    try {
        event = *array_.At(i);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace qvx::protocol
