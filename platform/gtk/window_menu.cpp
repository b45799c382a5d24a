#include "platform/window/window_menu.h"

namespace klikomat {

// X11 window managers build the window menu themselves and take no entries
// from a client: the About box stays reachable from the Help menu.
void AppendToWindowMenu(wxTopLevelWindow*, int, const std::string&, std::function<void()>) {}

}  // namespace klikomat
