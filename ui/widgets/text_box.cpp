/*
 * Writes box texts with a change event and filters typed characters through one shared key
 * handler.
 */
#include "ui/widgets/text_box.h"

namespace klikomat {

void WriteTextRaisingChange(wxTextCtrl* box, const wxString& text) {
    // ChangeValue itself raises no event, so handlers see exactly one, the one sent below.
    box->ChangeValue(text);
    wxCommandEvent changed(wxEVT_TEXT, box->GetId());
    changed.SetEventObject(box);
    changed.SetString(text);
    box->GetEventHandler()->ProcessEvent(changed);
}

namespace {

// extra: the one character other than the digits that the box takes, or 0.
void AcceptTyped(wxTextCtrl* box, wxChar extra) {
    box->Bind(wxEVT_CHAR, [extra](wxKeyEvent& event) {
        const wxChar typed = event.GetUnicodeKey();
        // Arrow keys have no character, and Backspace lies below the space, so neither counts as
        // printable and both reach the box. A point typed in a digits-only box is printable and
        // not accepted, so it stops here.
        const bool printable = typed != WXK_NONE && typed >= ' ' && typed != WXK_DELETE;
        const bool shortcut = event.ControlDown() || event.AltDown() || event.MetaDown();
        const bool accepted = (typed >= '0' && typed <= '9') || (extra != 0 && typed == extra);
        if (printable && !shortcut && !accepted) return;  // swallowed
        event.Skip();
    });
}

}  // namespace

void AcceptTypedDigitsOnly(wxTextCtrl* box) {
    AcceptTyped(box, 0);
}

void AcceptTypedSeconds(wxTextCtrl* box) {
    AcceptTyped(box, '.');
}

void AcceptTypedCoordinate(wxTextCtrl* box) {
    AcceptTyped(box, '-');
}

}  // namespace klikomat
