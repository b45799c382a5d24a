#include <windows.h>
#include <shellapi.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/window.h>

#include "platform/help_launcher.h"
#include "platform/message_box.h"

namespace klikomat {

// The page opens in the program the user has chosen for .html files; Windows
// reports at once whether it could start one.
void LaunchHelp(wxWindow* owner) {
    wxFileName page(wxStandardPaths::Get().GetExecutablePath());
    page.SetExt("html");
    const wxString path = page.GetFullPath();
    if (page.FileExists()) {
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(static_cast<HWND>(owner->GetHandle()), L"open",
                                                                    path.wc_str(), nullptr, nullptr, SW_SHOWNORMAL));
        if (result > 32) return;
    }
    ShowMessageBox(owner, "Failed to launch help.", MessageIcon::Exclamation);
}

}  // namespace klikomat
