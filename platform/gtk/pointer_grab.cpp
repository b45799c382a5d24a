#include <gtk/gtk.h>

#include <cmath>

#include <wx/event.h>
#include <wx/window.h>

#include "platform/input/pointer_grab.h"

namespace klikomat {

namespace {

GdkWindow* SurfaceOf(wxWindow* window) {
    return gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle()));
}

GdkSeat* SeatOf(GdkWindow* surface) {
    return gdk_display_get_default_seat(gdk_window_get_display(surface));
}

// The window whose grab is kept until the release of the press that let go
// of it.
wxWindow* g_keptUntilRelease = nullptr;
constexpr char kWatchedKey[] = "klikomat-release-watched";

void Ungrab(wxWindow* window) {
    if (GdkWindow* surface = SurfaceOf(window)) gdk_seat_ungrab(SeatOf(surface));
}

// Under the grab, a release over one of the window's native controls comes to
// that control's window, as the press does.
void WatchButtonUp(wxWindow* window) {
    // Marked on the native widget, which a later window cannot share.
    auto* widget = G_OBJECT(window->GetHandle());
    if (g_object_get_data(widget, kWatchedKey) != nullptr) return;
    g_object_set_data(widget, kWatchedKey, window);
    auto onRelease = [window](wxMouseEvent& event) {
        if (g_keptUntilRelease == window) Ungrab(window);
        g_keptUntilRelease = nullptr;
        event.Skip();
    };
    window->Bind(wxEVT_LEFT_UP, onRelease);
    for (wxWindow* child : window->GetChildren()) child->Bind(wxEVT_LEFT_UP, onRelease);
}

// Whether the event being handled is a press of the first button.
bool HandlingLeftPress() {
    GdkEvent* event = gtk_get_current_event();
    if (event == nullptr) return false;
    guint button = 0;
    const bool press = gdk_event_get_event_type(event) == GDK_BUTTON_PRESS && gdk_event_get_button(event, &button) &&
                       button == GDK_BUTTON_PRIMARY;
    gdk_event_free(event);
    return press;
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
    // presses are reported to this window wherever they happen. The
    // cross-hair shows over every window that the next click is taken.
    GdkCursor* crossHair = gdk_cursor_new_for_display(gdk_window_get_display(surface), GDK_CROSSHAIR);
    const GdkGrabStatus status = gdk_seat_grab(SeatOf(surface), surface, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE,
                                               crossHair, nullptr, nullptr, nullptr);
    if (crossHair != nullptr) g_object_unref(crossHair);
    if (status != GDK_GRAB_SUCCESS) return false;
    g_keptUntilRelease = nullptr;
    WatchButtonUp(window);
    m_window = window;
    return true;
}

// Let go from the press that ended the grab, the server would send its
// release to the window under the pointer: the grab stays until that release
// has come here.
void PointerGrab::Release() {
    if (Held()) {
        if (HandlingLeftPress()) {
            g_keptUntilRelease = m_window;
        } else {
            Ungrab(m_window);
        }
    }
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
