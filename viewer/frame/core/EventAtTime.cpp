#include "viewer/frame/core/EventAtTime.h"

#include "viewer/frame/core/EventNavigator.h"

namespace qvx::app {

qvx::common::LogEvent FindEventAtTime(qvx::ipc::SharedArray<qvx::common::LogEvent>& events, std::uint64_t ns)
{
    // View 7 passes every event; the time search does not filter anyway.
    constexpr int kEveryEvent = 7;
    EventNavigator navigator(&events, kEveryEvent);
    return navigator.FindByTime(ns, kEveryEvent);
}

} // namespace qvx::app
