#include <wx/menu.h>
#include <wx/toplevel.h>

#include "platform/window/window_menu.h"

namespace klikomat {

// The toolkit turns a WM_SYSCOMMAND whose identifier, low four bits cleared,
// is one of the appended items into that item's menu event on the window.
void AppendToWindowMenu(wxTopLevelWindow* window, int id, const std::string& text, std::function<void()> onChosen) {
    wxMenu* menu = window->MSWGetSystemMenu();
    if (menu == nullptr || text.empty()) return;
    menu->AppendSeparator();
    menu->Append(id, wxString::FromUTF8(text));
    window->Bind(wxEVT_MENU, [onChosen = std::move(onChosen)](wxCommandEvent&) { onChosen(); }, id);
}

}  // namespace klikomat
