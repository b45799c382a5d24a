/*
 * Shows a fixed text in a modal box with an OK button, laid out from a dialog template. CInfoBox
 * does all the work; the About and Help boxes differ only in the template and text they hand it.
 * Closing by key goes through OnCharHook, and F1 opens the help from either box.
 */
#include "ui/info_boxes.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

#include "platform/window/help_launcher.h"
#include "platform/window/whole_lines.h"
#include "res/resource_ids.h"
#include "platform/window/app_icon.h"
#include "ui/widgets/dialog_layout.h"

namespace klikomat {

const char kAboutText[] =
    "Klikomat is a little utility that simulates mouse moves and clicks for you. You can program up to 99 moves, "
    "and load/save them to a file. Please see help for operation.\r\n"
    "\r\n"
    "Klikomat was written by the Klikomat developers of the Klikomat project.\r\n"
    "Our programs are all freeware, but we are open to donations ;) Check out our website for other useful "
    "programs.\r\n"
    "Website: none yet; the README that comes with the source tells more.";

const char kHelpText[] =
    "To program mouse clicks, press the SET button, then click on desired postion. Adjust the time delay and mouse "
    "action (left click, left double click etc). Then change the event number from 1 to 2 and repeat. Continue the "
    "process for as long as necessary.\r\n"
    "Note the default is for the program to use 1 left button click with intervals of 10 seconds between actions. "
    "You may program to a total of 99 clicks, and save/load your configuration to/from a file.\r\n"
    "\r\n"
    "Disclaimer:  Use this software at your own risk. The author assumes NO responsibility to any damages incurred "
    "by using this software.";

CInfoBox::CInfoBox(wxWindow* owner, const DialogTemplate& layout, const char* text)
    : wxDialog(owner, layout.id, wxString::FromUTF8(layout.caption), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    auto* panel = new wxPanel(this, wxID_ANY);
    // The controls must exist before the lines below look them up by id, and both templates must
    // supply IDC_INFO_TEXT and IDOK_BUTTON, since neither lookup is checked for null.
    CreateControls(panel, layout, AppIcon32());
    SetClientSize(DialogClientSize(panel, layout));

    wxString shown = wxString::FromUTF8(text);
    // The texts above end lines with \r\n, while wxTextCtrl works with \n alone.
    shown.Replace("\r\n", "\n");
    auto* textBox = static_cast<wxTextCtrl*>(panel->FindWindow(IDC_INFO_TEXT));
    // ChangeValue, unlike SetValue, sends no text event.
    textBox->ChangeValue(shown);
    // At the default font neither text fits its box: show no line cut in two.
    ShowWholeLinesOnly(textBox);

    wxWindow* ok = panel->FindWindow(IDOK_BUTTON);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(IDOK_BUTTON); });
    // A char hook sees a key before the focused control does, so Escape and Enter work even while
    // the text box has the focus.
    Bind(wxEVT_CHAR_HOOK, &CInfoBox::OnCharHook, this);
    CentreOnParent(wxBOTH);
    ok->SetFocus();
}

void CInfoBox::OnCharHook(wxKeyEvent& event) {
    // Shift counts as a modifier here too, so Shift+Enter is passed on and does not close the box
    // here.
    if (event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        EndModal(wxID_CANCEL);
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        EndModal(IDOK_BUTTON);
        break;
    case WXK_F1:
        LaunchHelp(this);
        break;
    default:
        // Without Skip the key would stop here and never reach the controls, so Tab and the arrow
        // keys would do nothing.
        event.Skip();
    }
}

CAboutBox::CAboutBox(wxWindow* owner) : CInfoBox(owner, AboutBoxTemplate(), kAboutText) {}

CHelpBox::CHelpBox(wxWindow* owner) : CInfoBox(owner, HelpBoxTemplate(), kHelpText) {}

}  // namespace klikomat
