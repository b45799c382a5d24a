#pragma once

#include <string>

#include <wx/textctrl.h>

namespace klikomat {

// What a number box takes when typed, beyond digits.
enum class NumberText {
    Whole,
    Decimals,    // a point too
    Coordinate,  // a minus sign too
};

// A one-line box for a number, as wide as widest needs at the box's own font
// (no wider than the sizer lets it grow). Typed characters that the kind of
// number cannot hold are swallowed; pasted text is not, so a reader still
// checks what it holds.
wxTextCtrl* CreateNumberBox(wxWindow* parent, int id, const wxString& value, const wxString& widest,
                            NumberText kind = NumberText::Whole);

// Refuses what a box holds: a message box over owner gives the rule ("The
// hold must be ...") and quotes the text, if any; then the keyboard goes to
// the box with its text selected, ready to be typed over.
void RefuseBoxValue(wxWindow* owner, wxTextCtrl* box, const std::string& rule);

// What a box holds, in UTF-8, as the core's readers take it.
std::string BoxText(const wxTextCtrl* box);

}  // namespace klikomat
