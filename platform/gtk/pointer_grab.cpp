#include <gtk/gtk.h>

#include <cmath>

#include <wx/window.h>

#include "platform/pointer_grab.h"

namespace klikomat {

namespace {

GdkWindow* SurfaceOf(wxWindow* window) {
    return gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
}

GdkSeat* SeatOf(GdkWindow* surface) {
    return gdk_display_get_default_seat(gdk_window_get_display(surface));
}

}  // namespace

std::optional<wxPoint> PressScreenPosition(const wxMouseEvent&) {
    GdkEvent* event = gtk_get_current_event();
    if (event == nullptr) return std::nullopt;
    std::optional<wxPoint> position;
    double x = 0;
    double y = 0;
    if (gdk_event_get_event_type(event) == GDK_BUTTON_PRESS && gdk_event_get_root_coords(event, &x, &y)) {
        // The toolkit divides device pixels by the window's scale; X root
        // positions (and the taught ones) are device pixels.
        GdkWindow* window = gdk_event_get_window(event);
        const int scale = window != nullptr ? gdk_window_get_scale_factor(window) : 1;
        position = wxPoint(static_cast<int>(std::lround(x * scale)), static_cast<int>(std::lround(y * scale)));
    }
    gdk_event_free(event);
    return position;
}

bool PointerGrab::Take(wxWindow* window) {
    GdkWindow* surface = SurfaceOf(window);
    if (surface == nullptr) return false;
    // Pointing devices only (the toolkit's own capture takes the keyboard too,
    // so Esc, Enter and F1 would stop working while a position is taught);
    // presses are reported to this window wherever they happen.
    const GdkGrabStatus status = gdk_seat_grab(SeatOf(surface), surface, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE,
                                               nullptr, nullptr, nullptr, nullptr);
    if (status != GDK_GRAB_SUCCESS) return false;
    m_window = window;
    return true;
}

void PointerGrab::Release() {
    if (Held()) gdk_seat_ungrab(SeatOf(SurfaceOf(m_window)));
    m_window = nullptr;
}

bool PointerGrab::Held() const {
    if (m_window == nullptr) return false;
    GdkWindow* surface = SurfaceOf(m_window);
    if (surface == nullptr) return false;
    GdkDevice* pointer = gdk_seat_get_pointer(SeatOf(surface));
    return gdk_display_device_is_grabbed(gdk_window_get_display(surface), pointer);
}

}  // namespace klikomat
