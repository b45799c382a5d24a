#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/window.h>

#include "platform/window/help_launcher.h"
#include "platform/window/message_box.h"
#include "platform/win32/wide_text.h"

namespace klikomat {

namespace {

// The program set to open .html files, which a message about starting it
// names; the page itself when none is found.
std::string HtmlProgram(const std::string& page) {
    wchar_t program[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (AssocQueryStringW(ASSOCF_NONE, ASSOCSTR_EXECUTABLE, L".html", L"open", program, &size) != S_OK) return page;
    return Utf8Text(program);
}

}  // namespace

// The page opens in the program the user has chosen for .html files; Windows
// reports at once whether it could start one, and why not.
void LaunchHelp(wxWindow* owner) {
    wxFileName page(wxStandardPaths::Get().GetExecutablePath());
    page.SetExt("html");
    const std::string path = page.GetFullPath().utf8_string();
    if (!page.FileExists()) {
        ShowMessageBox(owner, "Cannot open the help page " + path + ": the file is not there.",
                       MessageIcon::Exclamation);
        return;
    }
    SHELLEXECUTEINFOW open{};
    open.cbSize = sizeof open;
    open.fMask = SEE_MASK_FLAG_NO_UI;
    open.hwnd = static_cast<HWND>(owner->GetHandle());
    open.lpVerb = L"open";
    const std::wstring file = WideText(path);
    open.lpFile = file.c_str();
    open.nShow = SW_SHOWNORMAL;
    if (ShellExecuteExW(&open)) return;
    const DWORD error = GetLastError();
    const std::string reason = error == ERROR_NO_ASSOCIATION ? "no program is set to open .html files"
                                                              : SystemMessage(error, HtmlProgram(path));
    ShowMessageBox(owner, "Cannot open the help page " + path + ": " + reason + ".", MessageIcon::Exclamation);
}

}  // namespace klikomat
