#include "platform/window/help_launcher.h"

#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "platform/window/message_box.h"

namespace klikomat {

namespace {

constexpr char kHelpFailedText[] = "Failed to launch help.";

// Reports a viewer that could not open the page once it has exited; deletes
// itself, and stays silent when the window has closed meanwhile.
class HelpViewerProcess : public wxProcess {
public:
    explicit HelpViewerProcess(wxWindow* owner) : m_owner(owner) {}

    void OnTerminate(int, int status) override {
        if (status != 0 && m_owner) ShowMessageBox(m_owner, kHelpFailedText, MessageIcon::Exclamation);
        delete this;
    }

private:
    wxWeakRef<wxWindow> m_owner;
};

// The page beside the executable (a build tree), else the installed one: the
// installation prefix is the executable's parent (bin/Klikomat) or the
// parent's parent (libexec/klikomat/klikomat-window). Empty when there is none.
wxString FindHelpPage() {
    const wxFileName executable(wxStandardPaths::Get().GetExecutablePath());
    wxFileName beside(executable);
    beside.SetFullName("Klikomat.html");
    if (beside.FileExists()) return beside.GetFullPath();

    const wxFileName installed(wxString::FromUTF8(KLIKOMAT_INSTALLED_HELP_PAGE));
    if (installed.IsAbsolute()) return installed.FileExists() ? installed.GetFullPath() : wxString();
    wxFileName prefix = wxFileName::DirName(executable.GetPath());
    for (int up = 0; up < 2 && prefix.GetDirCount() > 0; ++up) {
        prefix.RemoveLastDir();
        wxFileName page(installed);
        page.MakeAbsolute(prefix.GetPath());
        if (page.FileExists()) return page.GetFullPath();
    }
    return wxString();
}

}  // namespace

void LaunchHelp(wxWindow* owner) {
    const wxString path = FindHelpPage();
    if (path.empty()) {
        ShowMessageBox(owner, kHelpFailedText, MessageIcon::Exclamation);
        return;
    }
    const wchar_t* command[] = {L"xdg-open", path.wc_str(), nullptr};
    auto* viewer = new HelpViewerProcess(owner);
    if (wxExecute(command, wxEXEC_ASYNC, viewer) <= 0) {
        delete viewer;
        ShowMessageBox(owner, kHelpFailedText, MessageIcon::Exclamation);
    }
}

}  // namespace klikomat
