#include <gtk/gtk.h>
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
