// The reference the window is measured against: a bare wxWidgets frame with
// one text box and a 30 ms timer that does nothing, started as the window is
// (X11 backend, no accessibility bus).
#include <cstdlib>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/wx.h>

namespace {

class BareApp : public wxApp {
public:
    bool OnInit() override {
        auto* frame = new wxFrame(nullptr, wxID_ANY, "bare frame");
        auto* panel = new wxPanel(frame);
        new wxTextCtrl(panel, wxID_ANY, "0, 0", wxPoint(10, 10));
        m_timer.Start(30);
        frame->Show();
        return true;
    }

private:
    wxTimer m_timer;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("GDK_BACKEND", "x11", 1);
    setenv("NO_AT_BRIDGE", "1", 0);
    wxApp::SetInstance(new BareApp);
    return wxEntry(argc, argv);
}
