/*
 * Builds a dialog's controls from a template's table. CreateControls walks the table in order and
 * hands each control the one created just before it, which is how an up-down control finds the
 * text box it belongs to. Positions and sizes are in dialog units and are converted through the
 * parent, so the parent's font must be set before the controls are created. The parent owns the
 * created windows.
 */
#include "ui/widgets/dialog_layout.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ui/widgets/text_box.h"
#include "ui/widgets/up_down_control.h"

namespace klikomat {

namespace {

wxWindow* CreateControl(wxWindow* parent, const ControlTemplate& control, const wxIcon& icon, wxWindow* previous) {
    const wxPoint at = parent->ConvertDialogToPixels(wxPoint(control.x, control.y));
    const wxSize size = parent->ConvertDialogToPixels(wxSize(control.width, control.height));
    const wxString text = wxString::FromUTF8(control.text);
    // A negative template number means the control is never looked up by id, so the toolkit picks
    // one.
    const int id = control.id >= 0 ? control.id : wxID_ANY;
    const long centred = (control.style & kCentred) ? wxTE_CENTRE : 0;
    const long border = (control.style & kNoBorder) ? wxBORDER_NONE : 0;

    switch (control.kind) {
    case ControlKind::PushButton: {
        auto* button = new wxButton(parent, id, text, at, size);
        if (control.style & kDefaultButton) button->SetDefault();
        return button;
    }
    case ControlKind::FlatIconButton: {
        wxBitmap image;
        image.CopyFromIcon(icon);
        return new wxBitmapButton(parent, id, image, at, size, wxBORDER_NONE);
    }
    case ControlKind::EditBox:
        return new wxTextCtrl(parent, id, text, at, size, wxTE_READONLY | centred);
    case ControlKind::MultiLineBox:
        return new wxTextCtrl(parent, id, text, at, size,
                              wxTE_MULTILINE | wxTE_READONLY | wxTE_NO_VSCROLL | wxTE_WORDWRAP | centred | border);
    case ControlKind::DigitsOnlyBox: {
        auto* box = new wxTextCtrl(parent, id, text, at, size);
        // The filter sees typed characters only; the template's own text is already in the box.
        AcceptTypedDigitsOnly(box);
        return box;
    }
    case ControlKind::SecondsBox: {
        auto* box = new wxTextCtrl(parent, id, text, at, size);
        AcceptTypedSeconds(box);
        return box;
    }
    case ControlKind::DropDownList: {
        // The template's height includes the dropped list; the closed list
        // takes the height of an edit box.
        const wxSize closed(size.x, parent->ConvertDialogToPixels(wxSize(0, 15)).y);
        return new wxChoice(parent, id, at, closed);
    }
    case ControlKind::CheckBox:
        // The third state is the program's to show; a click only ticks or clears.
        return new wxCheckBox(parent, id, text, at, size, (control.style & kThreeState) ? wxCHK_3STATE : wxCHK_2STATE);
    case ControlKind::UpDown: {
        // Takes the right end of its buddy, the control before it, which
        // gives up that much of its width.
        auto* buddy = dynamic_cast<wxTextCtrl*>(previous);
        wxASSERT_MSG(buddy, "an up-down control needs a text box before it");
        // The rectangle is read before the buddy shrinks, as the right edge is worked out from the
        // old width. A buddy at x 100, 60 wide, with an up-down 12 wide shrinks to 48; GetRight()
        // is 159, so the up-down starts at 159 + 1 - 12 = 148, where the buddy now ends. The
        // template's position and height for the up-down are not used.
        const wxRect buddyRect = buddy->GetRect();
        buddy->SetSize(buddyRect.width - size.x, buddyRect.height);
        const wxPoint atRightEdge(buddyRect.GetRight() + 1 - size.x, buddyRect.y);
        return new UpDownControl(parent, id, buddy, atRightEdge, wxSize(size.x, buddyRect.height));
    }
    case ControlKind::GroupBox:
        return new wxStaticBox(parent, id, text, at, size);
    case ControlKind::StaticText:
        return new wxStaticText(parent, id, text, at, size);
    }
    // Reached only for a kind that has no case above.
    return nullptr;
}

}  // namespace

void CreateControls(wxWindow* parent, const DialogTemplate& dialog, const wxIcon& icon) {
    wxWindow* previous = nullptr;
    for (const ControlTemplate& control : dialog.controls) {
        previous = CreateControl(parent, control, icon, previous);
    }
}

// Converts through the same parent as the controls do, so the client area and its contents scale
// together.
wxSize DialogClientSize(wxWindow* parent, const DialogTemplate& dialog) {
    return parent->ConvertDialogToPixels(wxSize(dialog.width, dialog.height));
}

}  // namespace klikomat
