#pragma once

class wxTextCtrl;

namespace klikomat {

// Makes a multi-line box show whole lines only: its height shrinks to the
// whole lines that fit in it (its top stays), and a wheel notch scrolls three
// lines. Call once the box holds its text, before it is shown.
void ShowWholeLinesOnly(wxTextCtrl* box);

}  // namespace klikomat
