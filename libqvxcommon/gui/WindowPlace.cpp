#include "libqvxcommon/gui/WindowPlace.h"

#include <wx/toplevel.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace qvx::common {

namespace {

#ifdef __WXGTK__
// The handler of a placement still to come, kept on the window's widget so
// that a newer placement replaces it.
constexpr const char* kPendingKey = "qvx-place-when-mapped";

struct Placement {
    wxTopLevelWindow* window;
    wxPoint position;
    gulong handler = 0;
};

void ForgetPlacement(gpointer data, GClosure*)
{
    delete static_cast<Placement*>(data);
}

// The frame's top-left corner on the screen, when the window is mapped.
bool MappedFramePosition(const wxTopLevelWindow& window, wxPoint& position)
{
    GtkWidget* widget = window.GetHandle();
    GdkWindow* gdkWindow = widget && gtk_widget_get_mapped(widget) ? gtk_widget_get_window(widget) : nullptr;
    if (gdkWindow == nullptr)
        return false;
    GdkRectangle frame{};
    gdk_window_get_frame_extents(gdkWindow, &frame);
    position = wxPoint(frame.x, frame.y);
    return true;
}

gboolean OnMapped(GtkWidget* widget, GdkEvent*, gpointer data)
{
    const Placement placement = *static_cast<Placement*>(data);
    g_object_set_data(G_OBJECT(widget), kPendingKey, nullptr);
    g_signal_handler_disconnect(widget, placement.handler); // once only; frees `data`
    // The manager's own placement arrives as a configure before the map; the
    // frame is read once the map has been handled. The toolkit's position may
    // still be the one asked for, so the move goes to the window itself.
    placement.window->CallAfter([window = placement.window, position = placement.position] {
        wxPoint now;
        if (MappedFramePosition(*window, now) && now != position)
            gtk_window_move(GTK_WINDOW(window->GetHandle()), position.x, position.y);
    });
    return FALSE;
}

void PlaceWhenMapped(wxTopLevelWindow& window, const wxPoint& position)
{
    GtkWidget* widget = window.GetHandle();
    if (widget == nullptr)
        return;
    if (const auto pending = static_cast<gulong>(GPOINTER_TO_SIZE(g_object_get_data(G_OBJECT(widget), kPendingKey))))
        g_signal_handler_disconnect(widget, pending);
    auto* placement = new Placement{&window, position};
    placement->handler =
        g_signal_connect_data(widget, "map-event", G_CALLBACK(OnMapped), placement, ForgetPlacement, G_CONNECT_AFTER);
    g_object_set_data(G_OBJECT(widget), kPendingKey, GSIZE_TO_POINTER(placement->handler));
}
#endif

} // namespace

wxRect FramePlace(const wxTopLevelWindow& window)
{
    // The toolkit converts the position it is told into the frame's only
    // once it knows the frame; the frame itself is asked where it can be.
    wxPoint position = window.GetPosition();
#ifdef __WXGTK__
    MappedFramePosition(window, position);
#endif
    return wxRect(position, window.GetClientSize());
}

void PlaceFrame(wxTopLevelWindow& window, const wxRect& place)
{
    window.Move(place.GetPosition());
    window.SetClientSize(place.GetSize());
#ifdef __WXGTK__
    wxPoint now;
    if (!MappedFramePosition(window, now))
        PlaceWhenMapped(window, place.GetPosition());
#endif
}

void ShowAtPosition(wxTopLevelWindow* window, const wxPoint& position)
{
    window->Move(position);
#ifdef __WXGTK__
    PlaceWhenMapped(*window, position);
#endif
    window->Show();
}

} // namespace qvx::common
