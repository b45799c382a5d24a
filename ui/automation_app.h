#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

#include "platform/desktop_backend.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_sightings.h"
#include "platform/input/pointer_tracker.h"
#include "platform/window/window_desktop.h"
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
    // sightings: where input and the window's parts last saw the pointer, on
    // the backends that need it (nullptr elsewhere).
    CAutomationApp(WindowInput input, std::string programFile, DesktopBackend backend,
                   std::unique_ptr<PointerSightings> sightings, std::string stopKeyName);

    bool OnInit() override;  // the framework's InitInstance

private:
    std::unique_ptr<PointerSightings> m_sightings;  // outlives the input that reports to it
    // A stop signal closes the window as File > Exit does, and any box open
    // over it first.
    void CloseOnSignal();

    WindowInput m_input;
    DesktopBackend m_backend;
    std::string m_programFile;
    wxWeakRef<CAutomationDlg> m_window;
    OpenBoxes m_boxes;
    std::string m_stopKeyName;
};

}  // namespace klikomat
