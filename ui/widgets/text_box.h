#pragma once

#include <wx/string.h>
#include <wx/textctrl.h>

namespace klikomat {

// Sets a box's text and raises its change event, whether or not the text
// differs, so every write goes through the box's change handler.
void WriteTextRaisingChange(wxTextCtrl* box, const wxString& text);

// Lets only digits through when typed; editing keys, shortcuts and pasted text
// pass as they are.
void AcceptTypedDigitsOnly(wxTextCtrl* box);

// The same, and a decimal point as well: for a box of seconds with decimals.
void AcceptTypedSeconds(wxTextCtrl* box);

// Digits and a minus sign: for a box of a screen coordinate.
void AcceptTypedCoordinate(wxTextCtrl* box);

}  // namespace klikomat
