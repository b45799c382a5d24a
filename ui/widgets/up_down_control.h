#pragma once

#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/window.h>

namespace klikomat {

// A vertical pair of arrows that steps a number held in a buddy text box.
// Setting the position writes it into the buddy (raising the buddy's change
// event) when the buddy shows something else; reading the position takes the
// buddy's text when it is a number in range and the last valid position
// otherwise. Stops at the ends of the range; the buddy's Up and Down keys step
// it as the arrows do.
class UpDownControl : public wxWindow {
public:
    UpDownControl(wxWindow* parent, int id, wxTextCtrl* buddy, const wxPoint& position, const wxSize& size);

    void SetRange(int low, int high);
    void SetPos(int position);
    int GetPos();

    bool AcceptsFocus() const override { return false; }

private:
    void Step(int delta);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRepeat(wxTimerEvent& event);
    void OnBuddyKey(wxKeyEvent& event);
    void StopRepeating();

    wxTextCtrl* m_buddy;
    int m_low = 0;
    int m_high = 100;
    int m_position = 0;
    int m_heldDelta = 0;  // +1 or -1 while an arrow is held down
    wxTimer m_repeat;
};

}  // namespace klikomat
