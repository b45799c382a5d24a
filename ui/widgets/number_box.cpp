/*
 * Creates number boxes with the typing filter for their kind, reads them, and reports values that
 * a dialog refuses.
 */
#include "ui/widgets/number_box.h"

#include "platform/window/message_box.h"
#include "ui/widgets/text_box.h"

namespace klikomat {

wxTextCtrl* CreateNumberBox(wxWindow* parent, int id, const wxString& value, const wxString& widest,
                            NumberText kind) {
    auto* box = new wxTextCtrl(parent, id, value);
    // The text's extent alone would be too narrow; GetSizeFromTextSize adds the room for the box's
    // borders and margins.
    box->SetInitialSize(box->GetSizeFromTextSize(box->GetTextExtent(widest)));
    switch (kind) {
    case NumberText::Whole:
        AcceptTypedDigitsOnly(box);
        break;
    case NumberText::Decimals:
        AcceptTypedSeconds(box);
        break;
    case NumberText::Coordinate:
        AcceptTypedCoordinate(box);
        break;
    }
    return box;
}

void RefuseBoxValue(wxWindow* owner, wxTextCtrl* box, const std::string& rule) {
    const std::string text = BoxText(box);
    // An empty box ends the rule with a full stop; one holding 0 ends it with: , not "0".
    ShowMessageBox(owner, rule + (text.empty() ? "." : ", not \"" + text + "\"."), MessageIcon::Exclamation);
    box->SetFocus();
    box->SelectAll();
}

std::string BoxText(const wxTextCtrl* box) {
    return box->GetValue().utf8_string();
}

}  // namespace klikomat
