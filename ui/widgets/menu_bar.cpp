/*
 * Builds a wxMenuBar from menu templates, giving each item the wx id that its command number maps
 * to.
 */
#include "ui/widgets/menu_bar.h"

#include <algorithm>

namespace klikomat {

namespace {

// Command numbers start at 32768; their offsets land in a free range of wx ids.
constexpr int kFirstCommand = 32768;
constexpr int kFirstMenuWxId = 2000;

}  // namespace

// A plain shift that keeps the distances between commands: 32771 becomes 2003. Event handlers must
// be bound with the mapped id.
int WxIdOfCommand(int command) {
    return command - kFirstCommand + kFirstMenuWxId;
}

wxMenuBar* CreateMenuBar(std::span<const MenuTemplate> menus, std::span<const int> checkCommands) {
    auto* bar = new wxMenuBar();
    for (const MenuTemplate& menu : menus) {
        auto* items = new wxMenu();
        for (const MenuItemTemplate& item : menu.items) {
            // Command 0 marks a separator and is never mapped.
            if (item.command == 0) {
                items->AppendSeparator();
                continue;
            }
            const bool checkable = std::ranges::find(checkCommands, item.command) != checkCommands.end();
            items->Append(WxIdOfCommand(item.command), wxString::FromUTF8(item.text), wxString(),
                          checkable ? wxITEM_CHECK : wxITEM_NORMAL);
        }
        // The bar takes ownership of the menu.
        bar->Append(items, wxString::FromUTF8(menu.title));
    }
    return bar;
}

}  // namespace klikomat
