#pragma once

#include <span>

#include "res/version.h"

namespace klikomat {

// One entry of a menu; a command of 0 is a separator.
struct MenuItemTemplate {
    const char* text;
    int command;
};

struct MenuTemplate {
    const char* title;
    std::span<const MenuItemTemplate> items;
};

// The main window's menu bar, in order.
std::span<const MenuTemplate> MainMenuTemplate();

// The window menu's entry that opens the About box (string IDS_ABOUT_ITEM).
constexpr char kAboutItemText[] = "&About " KLIKOMAT_NAME_AND_VERSION;

}  // namespace klikomat
