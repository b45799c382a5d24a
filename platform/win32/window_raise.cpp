#include <wx/toplevel.h>

#include "platform/window_raise.h"

namespace klikomat {

// Nothing more to do: every event shown has already put the window in its
// layer with SetWindowPos, which also raises and activates it (SetTopmost).
void RaiseWithoutActivating(wxTopLevelWindow*) {}

}  // namespace klikomat
