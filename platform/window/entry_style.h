#pragma once

class wxChoice;

namespace klikomat {

// Narrows the inner padding of single-line text boxes and drop-down lists so
// that a 16-bit number such as -25536 and the longest action text ("M Btn
// DblClick") fit the small boxes the layouts give them; on GTK's default
// theme, draws their arrow and check marks without loading the SVG loader.
// Call once, after the toolkit has started and before windows are created.
void UseCompactTextBoxes();

// Widens a drop-down list whose closed box cannot show each of its texts
// whole with the system's arrow beside them, keeping its place. Where the
// compact style makes them fit (GTK), nothing changes.
void FitDropDownToTexts(wxChoice* list);

}  // namespace klikomat
