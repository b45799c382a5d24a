#pragma once

#include <functional>
#include <string>

class wxTopLevelWindow;

namespace klikomat {

// Appends a separator and an item to a window's window menu (the menu of the
// icon in its title bar); choosing the item calls onChosen. Where the window
// manager draws that menu itself, the window keeps it as it is.
void AppendToWindowMenu(wxTopLevelWindow* window, int id, const std::string& text, std::function<void()> onChosen);

}  // namespace klikomat
