#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include "playback/mouse_input.h"

class wxDialog;

namespace klikomat {

class CAutomationDlg;

// The boxes open over the main window, newest last, the toolkit's file dialogs
// included; they can be closed one after the other from outside.
class OpenBoxes : public wxModalDialogHook {
public:
    OpenBoxes() { Register(); }
    ~OpenBoxes() override { Unregister(); }

    // Cancels every open box, newest first, then runs then (at once when none
    // is open).
    void CloseAllThen(std::function<void()> then);

protected:
    int Enter(wxDialog* box) override;
    void Exit(wxDialog* box) override;

private:
    void CloseNewest();

    std::vector<wxDialog*> m_open;
    std::function<void()> m_then;
};

// The application object: shows the main window and ends when it closes.
class CAutomationApp : public wxApp {
public:
    CAutomationApp(std::unique_ptr<MouseInput> input, std::string programFile);

    bool OnInit() override;  // the framework's InitInstance

private:
    // A stop signal closes the window as File > Exit does, and any box open
    // over it first.
    void CloseOnSignal();

    std::unique_ptr<MouseInput> m_input;
    std::string m_programFile;
    wxWeakRef<CAutomationDlg> m_window;
    OpenBoxes m_boxes;
};

}  // namespace klikomat
