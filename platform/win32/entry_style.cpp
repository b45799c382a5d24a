#include "platform/entry_style.h"

namespace klikomat {

// Windows edit controls have a one-pixel margin: the numbers fit as they are.
void UseCompactTextBoxes() {}

}  // namespace klikomat
