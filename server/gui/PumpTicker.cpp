#include "server/gui/PumpTicker.h"

#include <glib.h>

#include <algorithm>

namespace qvx::server {

void PumpTicker::Start(int ms)
{
    Stop();
    interval_ = std::max(1, ms);
    const GSourceFunc tick = [](gpointer self) -> gboolean { return PumpTicker::OnTimeout(self); };
    source_ = g_timeout_add(static_cast<guint>(interval_), tick, this);
}

void PumpTicker::Stop()
{
    if (source_ != 0)
        g_source_remove(source_);
    source_ = 0;
}

int PumpTicker::OnTimeout(void* self)
{
    auto* ticker = static_cast<PumpTicker*>(self);
    const unsigned source = ticker->source_;
    ticker->onTick_();
    // A Start or Stop inside the function has removed this source already.
    return ticker->source_ == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

} // namespace qvx::server
