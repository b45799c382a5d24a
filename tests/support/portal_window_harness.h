#pragma once

// The main window as a native Wayland client of a private desktop (mutter's
// or KDE's), on the portal backend, driven in the test's own process; a
// full-screen window of our own under it (wayland_click_recorder.h) sees the clicks.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include "model/event_program.h"
#include "platform/desktop_backend.h"
#include "platform/input/pointer_permission.h"
#include "platform/input/pointer_sightings.h"
#include "res/resource_ids.h"
#include "tests/support/child_process.h"
#include "tests/support/test_toolkit.h"
#include "tests/support/wayland_click_recorder.h"
#include "ui/automation_dlg.h"

namespace klikomat::testing {

// One desktop for all the tests of this process, with the toolkit started on it.
template <typename Desktop>
class DesktopEnvironment : public ::testing::Environment {
public:
    explicit DesktopEnvironment(std::string programName) : m_programName(std::move(programName)) {}

    static Desktop& Get() { return *s_desktop; }

    void SetUp() override {
        s_desktop = std::make_unique<Desktop>();
        for (const auto& [name, value] : s_desktop->Environment()) setenv(name.c_str(), value.c_str(), 1);
        m_toolkit = std::make_unique<TestToolkit>("wayland", m_programName.c_str());
    }
    void TearDown() override {
        m_toolkit.reset();
        s_desktop.reset();
    }

private:
    static inline std::unique_ptr<Desktop> s_desktop;
    std::string m_programName;
    std::unique_ptr<TestToolkit> m_toolkit;
};

// The portal's answers travel through three processes: longer waits than on X11.
inline bool PumpLongerUntil(const std::function<bool()>& condition, int timeoutMs = 2 * kGenerousWaitMs) {
    return PumpUntil(condition, timeoutMs);
}

// Message boxes are answered at once, their texts kept, none shown.
class MessageCatcher : public wxModalDialogHook {
public:
    MessageCatcher() { Register(); }
    ~MessageCatcher() override { Unregister(); }
    std::vector<std::string> texts;

protected:
    int Enter(wxDialog* dialog) override {
        auto* box = wxDynamicCast(dialog, wxMessageDialogBase);
        texts.push_back(box != nullptr ? box->GetMessage().ToStdString() : "(not a message box)");
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// The window on the portal backend of DesktopEnvironment<Desktop>'s desktop,
// its event 1 a left click once a day in a corner no window is placed in,
// where the recorder is.
template <typename Desktop>
class PortalWindowTest : public ::testing::Test {
protected:
    static Desktop& TheDesktop() { return DesktopEnvironment<Desktop>::Get(); }

    void SetUp() override {
        m_recorder = std::make_unique<WaylandClickRecorder>(TheDesktop().Environment(), RecorderSurface::Window);
        m_input = OpenWindowInput(DesktopBackend::Portal, &m_sightings);
        ASSERT_NE(m_input.permission, nullptr);
        m_window = new CAutomationDlg(m_program, *m_input.input,
                                      WindowDesktop{DesktopBackend::Portal, &m_sightings, m_input.permission.get(),
                                                    m_input.pointer.get()});
        m_window->Show();
        ASSERT_TRUE(PumpLongerUntil([&] { return m_window->IsShownOnScreen(); }));
        Pump(300);
        m_program.eventX[1] = 1000;
        m_program.eventY[1] = 740;
        m_program.eventEnabled[1] = 1;
        m_program.eventWait[1] = 86400;
        m_program.eventAction[1] = 0;
    }
    void TearDown() override {
        m_window->Destroy();
        Pump(50);
    }

    void Press(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_window->FindWindow(id));
        m_window->FindWindow(id)->ProcessWindowEvent(click);
        Pump(50);
    }
    std::string Text(int id) { return static_cast<wxTextCtrl*>(m_window->FindWindow(id))->GetValue().ToStdString(); }

    EventProgram m_program;
    PointerSightings m_sightings;
    WindowInput m_input;
    std::unique_ptr<WaylandClickRecorder> m_recorder;
    CAutomationDlg* m_window = nullptr;
};

}  // namespace klikomat::testing
