#pragma once

#include <string>

#include <wx/textctrl.h>

namespace klikomat {

// A one-line box for a number, as wide as widest needs at the box's own font
// (no wider than the sizer lets it grow). Typed characters other than digits
// (and a point, with decimals) are swallowed; pasted text is not, so a reader
// still checks what it holds.
wxTextCtrl* CreateNumberBox(wxWindow* parent, int id, const wxString& value, const wxString& widest,
                            bool decimals = false);

// Refuses what a box holds: a message box over owner gives the rule ("The
// hold must be ...") and quotes the text, if any; then the keyboard goes to
// the box with its text selected, ready to be typed over.
void RefuseBoxValue(wxWindow* owner, wxTextCtrl* box, const std::string& rule);

// What a box holds, in UTF-8, as the core's readers take it.
std::string BoxText(const wxTextCtrl* box);

}  // namespace klikomat
