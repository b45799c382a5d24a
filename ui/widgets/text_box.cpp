#include "ui/widgets/text_box.h"

namespace klikomat {

void WriteTextRaisingChange(wxTextCtrl* box, const wxString& text) {
    box->ChangeValue(text);
    wxCommandEvent changed(wxEVT_TEXT, box->GetId());
    changed.SetEventObject(box);
    changed.SetString(text);
    box->GetEventHandler()->ProcessEvent(changed);
}

namespace {

void AcceptTyped(wxTextCtrl* box, bool point) {
    box->Bind(wxEVT_CHAR, [point](wxKeyEvent& event) {
        const wxChar typed = event.GetUnicodeKey();
        const bool printable = typed != WXK_NONE && typed >= ' ' && typed != WXK_DELETE;
        const bool shortcut = event.ControlDown() || event.AltDown() || event.MetaDown();
        const bool accepted = (typed >= '0' && typed <= '9') || (point && typed == '.');
        if (printable && !shortcut && !accepted) return;  // swallowed
        event.Skip();
    });
}

}  // namespace

void AcceptTypedDigitsOnly(wxTextCtrl* box) {
    AcceptTyped(box, false);
}

void AcceptTypedSeconds(wxTextCtrl* box) {
    AcceptTyped(box, true);
}

}  // namespace klikomat
