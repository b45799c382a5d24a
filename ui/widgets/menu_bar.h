#pragma once

#include <wx/menu.h>

#include "res/menu_template.h"

namespace klikomat {

// Menu command numbers lie above the ids wxWidgets accepts for menu items, so
// each is mapped to a wx id here, and only here.
int WxIdOfCommand(int command);

// The menu bar of a template, its items carrying the mapped ids; check items
// are made checkable.
wxMenuBar* CreateMenuBar(std::span<const MenuTemplate> menus, std::span<const int> checkCommands);

}  // namespace klikomat
