#include "viewer/frame/gui/FramePlacement.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace qvx::app {

namespace {

#ifdef __WXGTK__
struct Placement {
    wxTopLevelWindow* window;
    wxPoint position;
    gulong handler = 0;
};

void ForgetPlacement(gpointer data, GClosure*)
{
    delete static_cast<Placement*>(data);
}

gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer data)
{
    const Placement placement = *static_cast<Placement*>(data);
    g_signal_handler_disconnect(widget, placement.handler); // once only; frees `data`
    // The manager's own placement arrives as a configure before the map; the
    // window's position is read from it, so the check follows the map.
    placement.window->CallAfter([window = placement.window, position = placement.position] {
        if (window->GetPosition() != position)
            window->Move(position);
    });
    return FALSE;
}
#endif

} // namespace

void ShowAtPosition(wxTopLevelWindow* window, const wxPoint& position)
{
    window->Move(position);
#ifdef __WXGTK__
    if (GtkWidget* widget = window->GetHandle()) {
        auto* placement = new Placement{window, position};
        placement->handler = g_signal_connect_data(widget, "map-event", G_CALLBACK(OnMapped), placement,
                                                   ForgetPlacement, G_CONNECT_AFTER);
    }
#endif
    window->Show();
}

} // namespace qvx::app
