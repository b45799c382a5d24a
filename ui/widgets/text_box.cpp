#include "ui/widgets/text_box.h"

namespace klikomat {

void WriteTextRaisingChange(wxTextCtrl* box, const wxString& text) {
    box->ChangeValue(text);
    wxCommandEvent changed(wxEVT_TEXT, box->GetId());
    changed.SetEventObject(box);
    changed.SetString(text);
    box->GetEventHandler()->ProcessEvent(changed);
}

void AcceptTypedDigitsOnly(wxTextCtrl* box) {
    box->Bind(wxEVT_CHAR, [](wxKeyEvent& event) {
        const wxChar typed = event.GetUnicodeKey();
        const bool printable = typed != WXK_NONE && typed >= ' ' && typed != WXK_DELETE;
        const bool shortcut = event.ControlDown() || event.AltDown() || event.MetaDown();
        if (printable && !shortcut && (typed < '0' || typed > '9')) return;  // swallowed
        event.Skip();
    });
}

}  // namespace klikomat
