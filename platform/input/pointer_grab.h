#pragma once

#include <optional>

#include <wx/gdicmn.h>

class wxMouseEvent;
class wxWindow;

namespace klikomat {

// Where the button press now being handled (press) happened, in screen pixels,
// as the press itself reports it; nothing outside the handling of a press.
std::optional<wxPoint> PressScreenPosition(const wxMouseEvent& press);

// Takes the pointer for a window: until released, every button press anywhere
// on the screen comes to that window and not to the window under the pointer.
// Only the pointer is taken; the keyboard goes on working as before.
class PointerGrab {
public:
    PointerGrab() = default;
    ~PointerGrab() { Release(); }
    PointerGrab(const PointerGrab&) = delete;
    PointerGrab& operator=(const PointerGrab&) = delete;

    // False when the server refused (another program holds the pointer).
    bool Take(wxWindow* window);
    // Lets go. Called while the press that ends the grab is being handled, it
    // keeps the pointer until that press's release, which would otherwise
    // reach the window under the pointer.
    void Release();
    // Whether the grab is still held: the server can break it (another grab,
    // the window hidden), which this notices.
    bool Held() const;

private:
    wxWindow* m_window = nullptr;
};

}  // namespace klikomat
