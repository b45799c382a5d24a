/*
 * Builds the window's icons from XPM images compiled into the program, so no icon file is read at
 * run time.
 */
#include "ui/app_icon.h"

#include "res/app_icon_16.xpm"
#include "res/app_icon_32.xpm"

namespace klikomat {

wxIcon AppIcon32() {
    return wxIcon(app_icon_32_xpm);
}

wxIconBundle AppIcons() {
    wxIconBundle icons;
    icons.AddIcon(wxIcon(app_icon_32_xpm));
    icons.AddIcon(wxIcon(app_icon_16_xpm));
    return icons;
}

}  // namespace klikomat
