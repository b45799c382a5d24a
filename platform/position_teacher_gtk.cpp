#include <gtk/gtk.h>
#include <wx/event.h>
#include <wx/window.h>

#include "platform/pointer_grab.h"
#include "platform/window_desktop.h"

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

namespace klikomat {

namespace {

// Teaching on X11: the window grabs the pointer, so the next press anywhere
// comes to its surface; the position is the one of the last tick.
class GrabPositionTeacher final : public PositionTeacher {
public:
    explicit GrabPositionTeacher(wxWindow* surface) : m_surface(surface) {
        surface->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            OnPress();
            event.Skip();
        });
        // While the pointer is grabbed, the toolkit hands a press over one of the
        // native controls to that control's window instead of the surface's; it
        // is still the press that ends teaching.
        for (wxWindow* child : surface->GetChildren()) {
            child->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
                if (m_grab.Held()) OnPress();
                event.Skip();
            });
        }
    }

    bool Begin(Taught onTaught, Cancelled) override {
        m_onTaught = std::move(onTaught);
        m_teaching = true;
        // Every press anywhere on the screen now comes to the window's surface.
        return m_grab.Held() || m_grab.Take(m_surface);
    }

    void LetGo() override { m_grab.Release(); }

    void Cancel() override {
        m_teaching = false;
        m_onTaught = nullptr;
        m_grab.Release();
    }

private:
    // A press on the surface ends teaching even once the grab is lost.
    void OnPress() {
        if (!m_teaching) return;
        m_teaching = false;
        m_grab.Release();
        const Taught taught = std::move(m_onTaught);
        m_onTaught = nullptr;
        if (taught) taught(std::nullopt);
    }

    wxWindow* m_surface;
    PointerGrab m_grab;
    Taught m_onTaught;
    bool m_teaching = false;
};

}  // namespace

std::unique_ptr<PositionTeacher> OpenGrabPositionTeacher(wxWindow* surface) {
    return std::make_unique<GrabPositionTeacher>(surface);
}

}  // namespace klikomat
