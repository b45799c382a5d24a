// The Klikomat window as a process of its own on a private Xvfb with openbox:
// what ends it from outside, and what it leaves behind.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/click_recorder.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ButtonRecord;
using testing::ChildProcess;
using testing::ClickRecorder;
using testing::ProgramEvent;
using testing::TempDir;
using testing::WindowManager;
using testing::XvfbServer;

constexpr char kMainTitle[] = "Klikomat 1.0";

// An event that double-clicks the recorder's part of the screen once a day.
constexpr ProgramEvent kDailyDoubleClick{1, 200, 650, 1, 86400, MouseAction::LeftDoubleClick};

bool Balanced(const std::vector<ButtonRecord>& records) {
    int held[6] = {};
    for (const auto& r : records) held[r.button] += r.press ? 1 : -1;
    for (int count : held) {
        if (count != 0) return false;
    }
    return true;
}

// Klikomat's window with a program loaded, on its own display, and a window
// of the test's recording the clicks below it.
class WindowProcess : public ::testing::Test {
protected:
    void SetUp() override {
        m_recorder = std::make_unique<ClickRecorder>(m_server.display(), 40, 560, 300, 160);
    }

    void Start(const std::vector<ProgramEvent>& events = {kDailyDoubleClick}) {
        m_klikomat = std::make_unique<ChildProcess>(
            std::vector<std::string>{KLIKOMAT_EXECUTABLE, testing::WriteProgramFile(m_dir, events)},
            std::vector<std::pair<std::string, std::string>>{{"DISPLAY", m_server.display()},
                                                             {"GSETTINGS_BACKEND", "memory"}});
        ASSERT_TRUE(WaitForWindow(kMainTitle)) << m_klikomat->err;
    }

    // Keys typed into the main window, which has the focus on Start at first;
    // after a key that opens a menu (Alt+letter), the next waits for the menu.
    void Keys(const std::vector<std::string>& keys) {
        ASSERT_EQ(Xdotool("search --sync --onlyvisible --name '^" + std::string(kMainTitle) +
                          "$' windowactivate --sync"),
                  0);
        for (const std::string& key : keys) {
            // A separate run: after a search, xdotool sends keys to the window
            // found as synthetic events, which the toolkit ignores.
            ASSERT_EQ(Xdotool("key " + key), 0);
            if (key.starts_with("alt+")) {
                ASSERT_TRUE(WaitForMenu()) << "no menu opened on " << key;
            }
        }
    }

    // Waits until a menu is mapped on the screen.
    bool WaitForMenu() {
        Display* display = XOpenDisplay(m_server.display().c_str());
        if (display == nullptr) return false;
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        const Atom menus[] = {XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False),
                              XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False)};
        const auto menuShown = [&] {
            Window root = 0;
            Window parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
            bool shown = false;
            for (unsigned i = 0; i < count && !shown; ++i) {
                XWindowAttributes attributes{};
                if (!XGetWindowAttributes(display, children[i], &attributes) ||
                    attributes.map_state != IsViewable) {
                    continue;
                }
                Atom actual = 0;
                int format = 0;
                unsigned long items = 0;
                unsigned long after = 0;
                unsigned char* data = nullptr;
                if (XGetWindowProperty(display, children[i], type, 0, 16, False, XA_ATOM, &actual, &format, &items,
                                       &after, &data) == Success &&
                    data != nullptr) {
                    const auto* types = reinterpret_cast<const Atom*>(data);
                    shown = std::find_first_of(types, types + items, std::begin(menus), std::end(menus)) !=
                            types + items;
                    XFree(data);
                }
            }
            if (children != nullptr) XFree(children);
            return shown;
        };
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        bool shown = menuShown();
        while (!shown && std::chrono::steady_clock::now() < deadline) {
            usleep(20000);
            shown = menuShown();
        }
        XCloseDisplay(display);
        return shown;
    }

    bool WaitForWindow(const std::string& title) {
        return Xdotool("search --sync --onlyvisible --name '^" + title + "$'") == 0;
    }

    int Xdotool(const std::string& arguments) {
        return std::system(("DISPLAY=" + m_server.display() + " timeout 20 xdotool " + arguments + " >/dev/null")
                               .c_str());
    }

    XvfbServer m_server{1024, 768};
    WindowManager m_windowManager{m_server.display()};
    TempDir m_dir;
    std::unique_ptr<ClickRecorder> m_recorder;
    std::unique_ptr<ChildProcess> m_klikomat;
};

class WindowSignal : public WindowProcess, public ::testing::WithParamInterface<int> {};

// A stop signal in the middle of a click lets the click finish, so the button
// comes up, and closes the window as File > Exit does.
TEST_P(WindowSignal, InsideAClickLetsGoOfTheButtonAndCloses) {
    Start();
    Keys({"Return"});  // Start
    ASSERT_TRUE(m_recorder->WaitUntil([](const auto& r) { return !r.empty(); }, 20s));
    m_klikomat->Signal(GetParam());
    ASSERT_EQ(m_klikomat->Wait(30s), 0) << m_klikomat->err;
    m_recorder->Sync();
    EXPECT_EQ(m_recorder->HeldButtons(), 0u);
    EXPECT_TRUE(Balanced(m_recorder->records));
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

struct OpenBox {
    const char* name;
    std::vector<std::string> keys;
    const char* title;
};

void PrintTo(const OpenBox& box, std::ostream* out) { *out << box.name; }

class WindowSignalOverABox : public WindowProcess, public ::testing::WithParamInterface<OpenBox> {};

// A box open over the window does not hold up the close.
TEST_P(WindowSignalOverABox, ClosesTheBoxAndTheWindow) {
    Start();
    Keys(GetParam().keys);
    ASSERT_TRUE(WaitForWindow(GetParam().title));
    m_klikomat->Signal(SIGTERM);
    EXPECT_EQ(m_klikomat->Wait(30s), 0) << m_klikomat->err;
}

INSTANTIATE_TEST_SUITE_P(Boxes, WindowSignalOverABox,
                         ::testing::Values(OpenBox{"About", {"alt+h", "a"}, "About Klikomat 1.0"},
                                           OpenBox{"SaveDialog", {"alt+f", "s"}, "Save As"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A process killed outright in the middle of a click (SIGKILL cannot be
// caught) leaves its button held by the XTest device; the window lets go of it
// as it starts.
TEST_F(WindowProcess, StartingLetsGoOfAButtonLeftHeld) {
    Display* killed = XOpenDisplay(m_server.display().c_str());
    ASSERT_NE(killed, nullptr);
    XTestFakeButtonEvent(killed, 1, True, CurrentTime);
    XCloseDisplay(killed);
    ASSERT_EQ(m_recorder->HeldButtons(), static_cast<unsigned>(Button1Mask));

    Start({});
    m_recorder->Sync();
    EXPECT_EQ(m_recorder->HeldButtons(), 0u);
}

// PipeWire serves only the remote-desktop portal's casts; on X11 the window
// neither loads it nor pays for its pages.
TEST_F(WindowProcess, OnX11MapsNoPipeWire) {
    Start();
    std::ifstream maps("/proc/" + std::to_string(m_klikomat->pid()) + "/maps");
    std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_NE(mapped.find("libgtk-3"), std::string::npos);
    EXPECT_EQ(mapped.find("libpipewire"), std::string::npos);
}

// The front end runs the window's program in its own place: the process, its
// name and its command line stay those of Klikomat.
TEST_F(WindowProcess, KeepsTheProcessAndItsName) {
    Start();
    const std::string proc = "/proc/" + std::to_string(m_klikomat->pid());
    std::ifstream comm(proc + "/comm");
    std::string name;
    std::getline(comm, name);
    EXPECT_EQ(name, "Klikomat");
    std::ifstream cmdline(proc + "/cmdline");
    std::string first;
    std::getline(cmdline, first, '\0');
    EXPECT_EQ(first, KLIKOMAT_EXECUTABLE);
}

class WindowLosingTheDisplay : public WindowProcess, public ::testing::WithParamInterface<bool> {};

// The X server going away ends the window at once with a message and status
// 1, whether idle or in a day-long wait between two events.
TEST_P(WindowLosingTheDisplay, SaysSoAndExitsWithOne) {
    const bool running = GetParam();
    Start();
    if (running) {
        Keys({"Return"});
        ASSERT_TRUE(m_recorder->WaitUntil([](const auto& r) { return r.size() == 4; }, 20s));
    }
    m_recorder.reset();  // this process's own connection must not see the loss
    m_server.Stop();
    ASSERT_EQ(m_klikomat->Wait(30s), 1) << m_klikomat->err;
    EXPECT_NE(m_klikomat->err.find("Klikomat: lost the display\n"), std::string::npos) << m_klikomat->err;
}

INSTANTIATE_TEST_SUITE_P(States, WindowLosingTheDisplay, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "DuringALongWait" : "Idle"); });

}  // namespace
}  // namespace klikomat
