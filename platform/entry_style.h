#pragma once

namespace klikomat {

// Narrows the inner padding of single-line text boxes and drop-down lists so
// that a 16-bit number such as -25536 and the longest action text ("M Btn
// DblClick") fit the small boxes the layouts give them. Call once, after the
// toolkit has started and before windows are created.
void UseCompactTextBoxes();

}  // namespace klikomat
