#include "editor/gui/DisplayLoss.h"

#include <dlfcn.h>
#include <unistd.h>

#ifdef __WXGTK__
#include <gdk/gdk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#endif

namespace qvx::editor {

namespace {

std::function<void()>& Last()
{
    static std::function<void()> last;
    return last;
}

int OnDisplayLost(void* /*display*/)
{
    if (Last())
        Last()();
    _exit(1); // as the toolkit's own handler ends the program
}

} // namespace

void RunBeforeDisplayLoss(std::function<void()> last)
{
#if defined(__WXGTK__) && defined(GDK_WINDOWING_X11)
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return;
    // Xlib is the toolkit's, loaded with it: looked up rather than linked.
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    auto set = reinterpret_cast<SetHandler>(dlsym(RTLD_DEFAULT, "XSetIOErrorHandler"));
    if (set == nullptr)
        return;
    Last() = std::move(last);
    set(&OnDisplayLost);
#else
    (void)last;
#endif
}

} // namespace qvx::editor
