#include <gtk/gtk.h>
#include <wx/dialog.h>

#include "platform/window/dialog_fit.h"

namespace klikomat {

// GTK's file chooser picks its own size (1203 pixels across with the default
// font) and grows itself to it when shown; a maximum size in its geometry
// hints bounds every size it asks for, and on Wayland is the window's
// maximum size too.
void FitOnParentsMonitor(wxDialog& dialog) {
    auto* window = GTK_WINDOW(dialog.GetHandle());
    if (window == nullptr) return;
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    wxWindow* parent = dialog.GetParent();
    GdkWindow* parentSurface = parent != nullptr ? gtk_widget_get_window(GTK_WIDGET(parent->GetHandle())) : nullptr;
    GdkMonitor* monitor = parentSurface != nullptr ? gdk_display_get_monitor_at_window(display, parentSurface)
                                                   : gdk_display_get_primary_monitor(display);
    if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
    if (monitor == nullptr) return;
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    // A margin for the title bar and frame the window manager may add.
    GdkGeometry hints{};
    hints.max_width = area.width * 9 / 10;
    hints.max_height = area.height * 9 / 10;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MAX_SIZE);
}

void FitTitle(wxDialog&) {}

}  // namespace klikomat
