#include "res/menu_template.h"

#include "res/resource_ids.h"

namespace klikomat {

namespace {

constexpr MenuItemTemplate kFileItems[] = {
    {"&Load Config", ID_FILE_LOAD_CONFIG},
    {"&Save Config", ID_FILE_SAVE_CONFIG},
    {nullptr, 0},
    {"E&xit", ID_FILE_EXIT},
};
constexpr MenuItemTemplate kOptionsItems[] = {
    {"Always on &top", ID_OPTIONS_ALWAYS_ON_TOP},
    {nullptr, 0},
    // A letter two items share only moves between them and chooses neither:
    // "Always on &top" has T, "&Repeat" R, "&Keys" K.
    {"&Event Settings...", ID_OPTIONS_EVENT_SETTINGS},
    {"&Repeat...", ID_OPTIONS_REPEAT},
    {"&Keys...", ID_OPTIONS_KEYS},
};
constexpr MenuItemTemplate kHelpItems[] = {
    {"&Help", ID_HELP_CONTENTS},
    {"&About", ID_HELP_ABOUT},
};

constexpr MenuTemplate kMainMenu[] = {
    {"&File", kFileItems},
    {"&Options", kOptionsItems},
    {"&Help", kHelpItems},
};

}  // namespace

std::span<const MenuTemplate> MainMenuTemplate() { return kMainMenu; }

}  // namespace klikomat
