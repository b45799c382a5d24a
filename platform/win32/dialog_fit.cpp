#include "platform/window/dialog_fit.h"

namespace klikomat {

// Windows sizes and places its common dialogs on the parent's monitor itself.
void FitOnParentsMonitor(wxDialog&) {}

}  // namespace klikomat
