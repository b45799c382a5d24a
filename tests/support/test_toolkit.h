#pragma once

// The toolkit started inside a test process as the window's application
// starts it, with an event loop that the tests turn by hand (Pump).
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include "platform/window/entry_style.h"

namespace klikomat::testing {

class TestToolkit {
public:
    // gdkBackend: "x11" or "wayland", on the display the environment names.
    TestToolkit(const char* gdkBackend, std::string processName) : m_name(std::move(processName)) {
        setenv("GDK_BACKEND", gdkBackend, 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        m_argv[0] = m_name.data();
        int argc = 1;
        wxApp::SetInstance(new wxApp);
        if (!wxEntryStart(argc, m_argv)) throw std::runtime_error("the toolkit did not start");
        wxTheApp->SetExitOnFrameDelete(false);
        UseCompactTextBoxes();
        m_loop = std::make_unique<wxGUIEventLoop>();
        wxEventLoopBase::SetActive(m_loop.get());
    }
    ~TestToolkit() {
        wxEventLoopBase::SetActive(nullptr);
        m_loop.reset();
        wxEntryCleanup();
    }
    TestToolkit(const TestToolkit&) = delete;
    TestToolkit& operator=(const TestToolkit&) = delete;

private:
    std::string m_name;
    char* m_argv[2] = {nullptr, nullptr};
    std::unique_ptr<wxGUIEventLoop> m_loop;
};

// How long a test waits for what it needs before it gives up: far beyond what
// an idle machine takes, as a loaded one may take many times that.
constexpr int kGenerousWaitMs = 20000;

// Runs the event loop for about ms milliseconds.
inline void Pump(int ms = 50) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        while (wxTheApp->Pending()) wxTheApp->Dispatch();
        // What CallAfter queued: the toolkit's own loop runs it when idle,
        // a loop turned by hand does not.
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
}

// The tops of the display lines of a text, in the box's own pixels.
inline std::vector<int> LineTops(wxTextCtrl* text) {
    std::set<int> tops;
    for (long position = 0; position <= text->GetLastPosition(); ++position) {
        tops.insert(text->PositionToCoords(position).y);
    }
    return {tops.begin(), tops.end()};
}

// Runs the event loop until condition holds or timeoutMs passes.
inline bool PumpUntil(const std::function<bool()>& condition, int timeoutMs = kGenerousWaitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Pump(10);
    }
    return true;
}

}  // namespace klikomat::testing
