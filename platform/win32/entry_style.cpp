#include <windows.h>
#include <wx/choice.h>
#include <wx/dcclient.h>

#include <algorithm>

#include "platform/window/entry_style.h"

namespace klikomat {

namespace {

// Beside the text on each side: the selection's highlight and its focus
// rectangle, with a pixel to spare.
constexpr int kTextMargin = 5;

}  // namespace

// Windows edit controls have a one-pixel margin: the numbers fit as they are.
void UseCompactTextBoxes() {}

// The closed box draws its text inside its client area, left of the arrow
// button (a scroll bar's width), within the edges and the margins; the box
// grows by what the widest text lacks there.
void FitDropDownToTexts(wxChoice* list) {
    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    int widest = 0;
    for (unsigned int i = 0; i < list->GetCount(); ++i) widest = std::max(widest, dc.GetTextExtent(list->GetString(i)).x);
    const int needed = widest + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE) + 2 * kTextMargin;
    const int client = list->GetClientSize().x;
    if (needed > client) list->SetSize(list->GetSize().x + needed - client, list->GetSize().y);
}

}  // namespace klikomat
