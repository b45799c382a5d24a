#include "platform/window/message_box.h"

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>

namespace klikomat {

void ShowMessageBox(wxWindow* owner, const std::string& text, MessageIcon icon) {
    wxString shown = wxString::FromUTF8(text);
    shown.Replace("\r\n", "\n");
    const long style = wxOK | (icon == MessageIcon::Stop ? wxICON_ERROR : wxICON_EXCLAMATION);
    // The toolkit's own box rather than GTK's: it is an ordinary dialog of the
    // application, found among its windows and closed like any other.
    wxGenericMessageDialog box(owner, shown, wxTheApp->GetAppName(), style);
    box.ShowModal();
}

}  // namespace klikomat
