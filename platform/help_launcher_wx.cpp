#include "platform/help_launcher_wx.h"

#include <wx/filename.h>
#include <wx/process.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "platform/message_box_wx.h"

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

}  // namespace

void LaunchHelp(wxWindow* owner) {
    wxFileName page(wxStandardPaths::Get().GetExecutablePath());
    page.SetExt("html");
    if (!page.FileExists()) {
        ShowMessageBox(owner, kHelpFailedText, MessageIcon::Exclamation);
        return;
    }
    const wxString path = page.GetFullPath();
    const wchar_t* command[] = {L"xdg-open", path.wc_str(), nullptr};
    auto* viewer = new HelpViewerProcess(owner);
    if (wxExecute(command, wxEXEC_ASYNC, viewer) <= 0) {
        delete viewer;
        ShowMessageBox(owner, kHelpFailedText, MessageIcon::Exclamation);
    }
}

}  // namespace klikomat
