// The main window as a native Wayland client of a private headless mutter,
// on the portal backend: Start asks the desktop first.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include "model/event_program.h"
#include "platform/desktop_backend.h"
#include "platform/entry_style.h"
#include "platform/pointer_permission.h"
#include "platform/pointer_sightings.h"
#include "res/resource_ids.h"
#include "tests/support/child_process.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/test_toolkit.h"
#include "ui/automation_dlg.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::MutterDesktop;

// One mutter for all the tests of this process, with the toolkit started on it.
class MutterEnvironment : public ::testing::Environment {
public:
    static MutterDesktop& Desktop() { return *s_desktop; }

    void SetUp() override {
        s_desktop = std::make_unique<MutterDesktop>();
        for (const auto& [name, value] : s_desktop->Environment()) setenv(name.c_str(), value.c_str(), 1);
        m_toolkit = std::make_unique<testing::TestToolkit>("wayland", "window_portal_tests");
    }
    void TearDown() override {
        m_toolkit.reset();
        s_desktop.reset();
    }

private:
    static inline std::unique_ptr<MutterDesktop> s_desktop;
    std::unique_ptr<testing::TestToolkit> m_toolkit;
};

using testing::Pump;

// The portal's answers travel through three processes: longer waits than on X11.
bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = 2 * testing::kGenerousWaitMs) {
    return testing::PumpUntil(condition, timeoutMs);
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

// A full-screen window under Klikomat's, printing the presses it receives.
class Recorder {
public:
    Recorder() : m_process({XDG_CLICK_RECORDER}, MutterEnvironment::Desktop().Environment()) {
        if (!m_process.WaitForOutput("activated\n", 10s)) throw std::runtime_error("recorder: " + m_process.err);
    }
    std::string All() { return m_process.out; }
    std::string Buttons() {
        m_process.WaitForOutput("\n\n", 100ms);
        std::string text;
        std::istringstream lines(m_process.out);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("press", 0) == 0 || line.rfind("release", 0) == 0) {
                text += line.substr(0, line.find(' ', line.find(' ', line.find(' ', line.find(' ') + 1) + 1) + 1)) +
                        "\n";
            }
        }
        return text;
    }

private:
    ChildProcess m_process;
};

class WindowOnPortal : public ::testing::Test {
protected:
    void SetUp() override {
        m_recorder = std::make_unique<Recorder>();
        m_input = OpenWindowInput(DesktopBackend::Portal, &m_sightings);
        ASSERT_NE(m_input.permission, nullptr);
        m_window = new CAutomationDlg(m_program, *m_input.input,
                                      WindowDesktop{DesktopBackend::Portal, &m_sightings, m_input.permission.get(),
                                                    m_input.pointer.get()});
        m_window->Show();
        ASSERT_TRUE(PumpUntil([&] { return m_window->IsShownOnScreen(); }));
        Pump(300);
        // Event 1: a left click in a corner that mutter places no window in,
        // where the recorder is.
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

    // Start, and the desktop's question showing (it takes the focus).
    void StartAndAwaitTheQuestion() {
        Press(IDC_START);
        EXPECT_EQ(Text(IDC_STATUS), kWaitingForPermissionText);
        EXPECT_EQ(m_program.stopped, 1) << "no run before the answer";
        EXPECT_TRUE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
        EXPECT_TRUE(PumpUntil([&] { return !m_window->IsActive(); })) << "the desktop's question did not show";
        Pump(500);  // the question lays itself out before the pointer answers it
    }

    EventProgram m_program;
    PointerSightings m_sightings;
    WindowInput m_input;
    std::unique_ptr<Recorder> m_recorder;
    CAutomationDlg* m_window = nullptr;
};

// Start asks the desktop first and says so; once the user allows it, the
// run starts and clicks on the taught pixel, and the position box shows the
// pointer where the screen cast sees it.
TEST_F(WindowOnPortal, StartAsksFirstAndRunsOnceAllowed) {
    EXPECT_EQ(Text(IDC_CURRENT_POS), "") << "no position before the desktop allows it";
    StartAndAwaitTheQuestion();
    MutterEnvironment::Desktop().GiveConsent();

    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; })) << Text(IDC_STATUS);
    EXPECT_EQ(m_program.screenWidth, MutterDesktop::kWidth);
    EXPECT_FALSE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
    EXPECT_TRUE(PumpUntil([&] { return m_recorder->Buttons() == "press 1 1000 740\nrelease 1 1000 740\n"; }))
        << m_recorder->All();
    // The box changes at the ticks, the next of which is a day away during
    // the run; once stopped, the idle ticks show where the cast sees it.
    Press(IDC_STOP);
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "1000, 740"; })) << Text(IDC_CURRENT_POS);
}

// A refusal says so in a message box and leaves the window as before Start:
// stopped, everything editable, nothing clicked.
TEST_F(WindowOnPortal, RefusalLeavesEverythingEditable) {
    MessageCatcher messages;
    StartAndAwaitTheQuestion();
    // Cancel again while no answer has come: on a busy machine the first
    // click can come before the dialog takes clicks.
    for (int attempt = 0; attempt < 5; ++attempt) {
        MutterEnvironment::Desktop().RefuseConsent();
        if (PumpUntil([&] { return !messages.texts.empty(); }, 8000)) break;
    }

    ASSERT_TRUE(PumpUntil([&] { return !messages.texts.empty(); }));
    EXPECT_EQ(messages.texts, std::vector<std::string>{"The desktop refused Klikomat permission to control the "
                                                       "pointer, so nothing was played."});
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_TRUE(m_window->FindWindow(IDC_EVENT_X)->IsEnabled());
    EXPECT_TRUE(m_window->FindWindow(IDC_SET_POSITION)->IsEnabled());
    Pump(300);
    EXPECT_EQ(m_recorder->Buttons(), "");
}

}  // namespace
}  // namespace klikomat

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new klikomat::MutterEnvironment);
    return RUN_ALL_TESTS();
}
