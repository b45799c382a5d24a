/*
 * Draws a pair of arrow buttons that step the number in a neighbouring text box, its buddy. The
 * buddy's text is the leading value: each step reads it through GetPos, moves it within the range
 * and writes it back through SetPos, which raises the box's change event. Mouse presses, the
 * repeat timer and the Up and Down keys in the buddy all go through Step. m_heldDelta holds the
 * direction while a button is held and is 0 otherwise; painting and repeating both follow it.
 */
#include "ui/widgets/up_down_control.h"

#include <algorithm>

#include <wx/dcbuffer.h>
#include <wx/renderer.h>

#include "ui/widgets/text_box.h"

namespace klikomat {

namespace {

constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 60;

// The buddy's text as a position, when it is a plain number from low to high.
bool ParsePosition(const wxString& text, int low, int high, int& position) {
    // Nine digits are at most 999999999, which fits an int, so the sum below cannot overflow. On
    // failure position is left as it was.
    if (text.empty() || text.length() > 9) return false;
    int value = 0;
    for (wxUniChar c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<int>(c.GetValue() - '0');
    }
    if (value < low || value > high) return false;
    position = value;
    return true;
}

}  // namespace

UpDownControl::UpDownControl(wxWindow* parent, int id, wxTextCtrl* buddy, const wxPoint& position,
                             const wxSize& size)
    : wxWindow(parent, id, position, size, wxBORDER_NONE), m_buddy(buddy), m_repeat(this) {
    // wxAutoBufferedPaintDC requires this background style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &UpDownControl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &UpDownControl::OnLeftDown, this);
    // The second press of a quick pair arrives as a double click, and would be lost without this.
    Bind(wxEVT_LEFT_DCLICK, &UpDownControl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &UpDownControl::OnLeftUp, this);
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        StopRepeating();
        event.Skip();
    });
    Bind(wxEVT_TIMER, &UpDownControl::OnRepeat, this);
    m_buddy->Bind(wxEVT_KEY_DOWN, &UpDownControl::OnBuddyKey, this);
}

void UpDownControl::SetRange(int low, int high) {
    m_low = low;
    m_high = high;
    // Only the stored position is clamped; the buddy's text stays until the next SetPos. low must
    // not exceed high.
    m_position = std::clamp(m_position, low, high);
}

void UpDownControl::SetPos(int position) {
    m_position = std::clamp(position, m_low, m_high);
    const wxString text = wxString::Format("%d", m_position);
    // Compares texts, not numbers, so "007" is rewritten as "7" while an equal text raises no
    // event.
    if (m_buddy->GetValue() != text) WriteTextRaisingChange(m_buddy, text);
}

int UpDownControl::GetPos() {
    // Text that is empty, not a number or out of range leaves the last good position in place, and
    // that one is returned.
    ParsePosition(m_buddy->GetValue(), m_low, m_high, m_position);
    return m_position;
}

void UpDownControl::Step(int delta) {
    const int current = GetPos();
    const int next = std::clamp(current + delta, m_low, m_high);
    // At either end of the range the step changes nothing, so no change event is raised.
    if (next != current) SetPos(next);
}

void UpDownControl::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(GetParent()->GetBackgroundColour());
    dc.Clear();
    const wxSize size = GetClientSize();
    const int half = size.y / 2;
    wxRendererNative& renderer = wxRendererNative::Get();
    const wxRect upper(0, 0, size.x, half);
    // The lower half takes the odd pixel: a height of 23 gives 11 and 12. OnLeftDown splits at the
    // same line.
    const wxRect lower(0, half, size.x, size.y - half);
    renderer.DrawPushButton(this, dc, upper, m_heldDelta > 0 ? int{wxCONTROL_PRESSED} : 0);
    renderer.DrawPushButton(this, dc, lower, m_heldDelta < 0 ? int{wxCONTROL_PRESSED} : 0);

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(IsEnabled() ? GetForegroundColour() : wxColour(160, 160, 160)));
    const int arrowHalfWidth = std::max(2, size.x / 5);
    const int arrowHeight = std::max(2, arrowHalfWidth);
    for (const auto& [box, up] : {std::pair{upper, true}, std::pair{lower, false}}) {
        const wxPoint centre(box.x + box.width / 2, box.y + box.height / 2);
        const int tip = up ? centre.y - arrowHeight / 2 : centre.y + arrowHeight / 2;
        const int base = up ? tip + arrowHeight : tip - arrowHeight;
        const wxPoint arrow[] = {{centre.x - arrowHalfWidth, base}, {centre.x + arrowHalfWidth, base}, {centre.x, tip}};
        dc.DrawPolygon(3, arrow);
    }
}

void UpDownControl::OnLeftDown(wxMouseEvent& event) {
    m_heldDelta = event.GetY() < GetClientSize().y / 2 ? +1 : -1;
    Step(m_heldDelta);
    // The timer is one-shot and set anew after each step, so a held button steps at about 0, 400,
    // 460 and 520 ms.
    m_repeat.StartOnce(kFirstRepeatMs);
    Refresh();
}

void UpDownControl::OnLeftUp(wxMouseEvent& event) {
    StopRepeating();
    event.Skip();
}

void UpDownControl::OnRepeat(wxTimerEvent&) {
    // The release may have gone to another window, so the real button state is checked before each
    // repeat.
    if (m_heldDelta == 0 || !wxGetMouseState().LeftIsDown()) {
        StopRepeating();
        return;
    }
    Step(m_heldDelta);
    m_repeat.StartOnce(kRepeatMs);
}

void UpDownControl::StopRepeating() {
    m_repeat.Stop();
    if (m_heldDelta != 0) {
        m_heldDelta = 0;
        Refresh();
    }
}

void UpDownControl::OnBuddyKey(wxKeyEvent& event) {
    // With a modifier held, the arrow keys keep their usual work in the text box.
    const bool plain = !event.HasAnyModifiers();
    if (plain && event.GetKeyCode() == WXK_UP) {
        Step(+1);
    } else if (plain && event.GetKeyCode() == WXK_DOWN) {
        Step(-1);
    } else {
        event.Skip();
    }
}

}  // namespace klikomat
