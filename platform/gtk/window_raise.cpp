#include <gtk/gtk.h>
#include <wx/toplevel.h>

#include "platform/window/window_raise.h"

namespace klikomat {

// A plain restack request (XRaiseWindow) to the window manager; presenting the
// window, as the toolkit's Raise does, would also activate it.
void RaiseWithoutActivating(wxTopLevelWindow* window) {
    GdkWindow* surface = gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
    if (surface != nullptr) gdk_window_raise(surface);
}

}  // namespace klikomat
