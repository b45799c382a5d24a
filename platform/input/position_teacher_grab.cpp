#include <wx/event.h>
#include <wx/window.h>

#include "platform/input/pointer_grab.h"
#include "platform/window/window_desktop.h"

namespace klikomat {

namespace {

// Teaching on X11: the window grabs the pointer, so the next press anywhere
// comes to its surface; the position is the one the press carries, since a
// pointer that moved just before the press has not been seen by a tick yet.
class GrabPositionTeacher final : public PositionTeacher {
public:
    explicit GrabPositionTeacher(wxWindow* surface) : m_surface(surface) {
        surface->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            OnPress(event);
            event.Skip();
        });
        // While the pointer is grabbed, the toolkit hands a press over one of the
        // native controls to that control's window instead of the surface's; it
        // is still the press that ends teaching.
        for (wxWindow* child : surface->GetChildren()) {
            child->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
                if (m_grab.Held()) OnPress(event);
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
    void OnPress(const wxMouseEvent& press) {
        if (!m_teaching) return;
        m_teaching = false;
        m_grab.Release();
        const Taught taught = std::move(m_onTaught);
        m_onTaught = nullptr;
        if (!taught) return;
        if (const std::optional<wxPoint> position = PressScreenPosition(press)) {
            taught(ScreenPoint{position->x, position->y});
        } else {
            taught(std::nullopt);
        }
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
