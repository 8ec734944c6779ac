#include "server/gui/PumpTicker.h"

#include <glib.h>
#include <wx/app.h>
#include <wx/evtloop.h>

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
    try {
        ticker->onTick_();
    } catch (...) {
        // The application decides whether the loop goes on (its handler
        // rethrows to end it); a C main loop must not see the exception.
        bool goOn = false;
        try {
            goOn = wxTheApp && wxTheApp->OnExceptionInMainLoop();
        } catch (...) {
        }
        if (!goOn)
            if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
                loop->Exit();
    }
    // Windows that the function closed (the main window at a stop signal)
    // are deleted by the idle pass: it comes for them.
    if (!wxPendingDelete.IsEmpty())
        wxWakeUpIdle();
    // A Start or Stop inside the function has removed this source already.
    return ticker->source_ == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

} // namespace qvx::server
