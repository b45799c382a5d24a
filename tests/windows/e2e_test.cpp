#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "res/resource_ids.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/windows/desktop_windows.h"
#include "tests/windows/win32_process.h"

// Klikomat.exe driven from outside as a user would (real input through
// SendInput, windows found by title and control number), clicking a window of
// the tests' own that logs the presses it receives.
namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::BesideThisExecutable;
using testing::Control;
using testing::kGenerousWait;
using testing::MatchTopWindow;
using testing::TextOf;
using testing::WaitFor;
using testing::WaitForWindow;
using testing::WindowSearch;
using testing::ProgramBytes;
using testing::ReadBytes;
using testing::TempDir;
using testing::Win32Process;
using Clock = std::chrono::steady_clock;

// Where the target window lies; the main window opens centred, clear of it.
// Most positions clicked have a y divisible by 3: on the 1024 x 768 desktop
// their scaled values (x * 65536 / 1024, y * 65536 / 768) are exact, so
// those tests do not hang on how the system rounds a scaled value back.
constexpr int kTargetLeft = 40;
constexpr int kTargetTop = 40;
constexpr int kTargetSize = 200;

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The click target, started and on screen; Presses() is what it has received.
class ClickTarget {
public:
    explicit ClickTarget(const TempDir& dir)
        : m_log(dir.File("presses.log")),
          m_process({BesideThisExecutable("click_target.exe"), m_log, std::to_string(kTargetLeft),
                     std::to_string(kTargetTop), std::to_string(kTargetSize), std::to_string(kTargetSize)}) {
        if (!WaitFor([&] { return !FileLines(m_log).empty(); }, 30s)) ADD_FAILURE() << "the click target did not start";
    }

    // The presses and releases received.
    std::vector<std::string> Presses() const {
        std::vector<std::string> presses;
        for (const std::string& line : Messages()) {
            if (line.rfind("down ", 0) == 0 || line.rfind("double ", 0) == 0 || line.rfind("up ", 0) == 0) {
                presses.push_back(line);
            }
        }
        return presses;
    }

    // Everything logged: the presses, releases, moves with a button down and
    // the wheel's turns.
    std::vector<std::string> Messages() const {
        std::vector<std::string> lines = FileLines(m_log);
        if (!lines.empty()) lines.erase(lines.begin());  // "ready"
        return lines;
    }

    std::vector<std::string> WaitForPresses(std::size_t count) const {
        WaitFor([&] { return Presses().size() >= count; });
        return Presses();
    }

private:
    std::string m_log;
    Win32Process m_process;
};

// A mouse event at a pixel of the primary screen, in the 0-65535 absolute
// coordinates: the press carries its own position, whatever Wine's cursor
// position is at that moment (it can lag behind a move).
void SendMouseAt(int x, int y, DWORD flags) {
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = (x * 65536 + width - 1) / width;
    input.mi.dy = (y * 65536 + height - 1) / height;
    input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

// Moves the pointer there and clicks the left button, as a hand would: the
// press comes a moment after the move.
void ClickAt(int x, int y) {
    SendMouseAt(x, y, 0);
    std::this_thread::sleep_for(300ms);
    SendMouseAt(x, y, MOUSEEVENTF_LEFTDOWN);
    std::this_thread::sleep_for(30ms);
    SendMouseAt(x, y, MOUSEEVENTF_LEFTUP);
    std::this_thread::sleep_for(100ms);
}

void SendKey(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
    std::this_thread::sleep_for(30ms);
}

void PressKey(WORD key) {
    SendKey(key, true);
    SendKey(key, false);
}

// Types UTF-8 text, a UTF-16 unit at a time, as an input method does.
void TypeText(const std::string& text) {
    for (wchar_t c : testing::Wide(text)) {
        INPUT press[2]{};
        for (INPUT& input : press) {
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<WORD>(c);
            input.ki.dwFlags = KEYEVENTF_UNICODE;
        }
        press[1].ki.dwFlags |= KEYEVENTF_KEYUP;
        SendInput(2, press, sizeof press[0]);
        std::this_thread::sleep_for(10ms);
    }
}

// Under Wine on a loaded machine, a press that reaches a window that is not
// active while Klikomat brings itself to the front (as every event shown
// does) now and then arrives at it twice, with no release in between: the
// two are one press.
std::vector<std::string> OnePerPress(const std::vector<std::string>& presses) {
    std::vector<std::string> kept;
    for (const std::string& line : presses) {
        if (!kept.empty() && line == kept.back() && line.rfind("down ", 0) == 0) continue;
        kept.push_back(line);
    }
    return kept;
}

// Pointer input from outside Wine, through XTest on the X server Wine draws
// on, as a real mouse's comes (outside_pointer.sh carries it out): xdotool's
// words, such as "mousemove 150 162 mousedown 1". True once done.
bool FromOutside(const std::string& words) {
    const char* folder = std::getenv("KLIKOMAT_OUTSIDE_POINTER");
    const char* display = std::getenv("DISPLAY");
    if (folder == nullptr || display == nullptr) {
        ADD_FAILURE() << "no hand outside Wine (run through outside_pointer.sh)";
        return false;
    }
    const std::wstring request = testing::Wide(std::string("Z:") + folder + "\\request");
    {
        std::ofstream out(std::filesystem::path(request + L".new"), std::ios::binary);
        out << display << '\n' << words << '\n';
    }
    if (!MoveFileExW((request + L".new").c_str(), request.c_str(), MOVEFILE_REPLACE_EXISTING)) return false;
    return WaitFor([&] { return GetFileAttributesW(request.c_str()) == INVALID_FILE_ATTRIBUTES; });
}

// Whether Klikomat's teaching cover is over the screen.
bool TeachingCoverShown() {
    HWND cover = FindWindowW(L"KlikomatTeachingCover", nullptr);
    return cover != nullptr && IsWindowVisible(cover);
}

// Whether window a is above window b.
bool Above(HWND a, HWND b) {
    for (HWND window = GetTopWindow(nullptr); window != nullptr; window = GetWindow(window, GW_HWNDNEXT)) {
        if (window == a) return true;
        if (window == b) return false;
    }
    return false;
}

// Whether a window of the thread that owns window has taken the pointer.
bool HasPointerCapture(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndCapture != nullptr;
}

void ClickControl(HWND control) {
    RECT rect{};
    GetWindowRect(control, &rect);
    ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Whether the thread that owns window has the keyboard focus on window or
// one of its controls.
bool HasKeyboardFocus(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus != nullptr &&
           (info.hwndFocus == window || IsChild(window, info.hwndFocus));
}

// Brings window to the front and waits until keys go to it. Wine reports
// the change before the window's thread has taken it: keys sent at once are
// lost now and then, so a moment more, as a user would take.
void Activate(HWND window) {
    SetForegroundWindow(window);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window && HasKeyboardFocus(window); }))
        << "the window did not come to the front";
    std::this_thread::sleep_for(200ms);
}

bool MenuOpen(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndMenuOwner != nullptr;
}

// Alt with key opens a menu of window. On a busy machine Wine now and then
// drops keys sent just after the window came to the front: the keys again
// until the menu is open, and a moment for it to take keys.
void OpenMenuWithAlt(HWND window, WORD key) {
    Activate(window);
    for (auto limit = Clock::now() + kGenerousWait; !MenuOpen(window) && Clock::now() < limit;) {
        SendKey(VK_MENU, true);
        PressKey(key);
        SendKey(VK_MENU, false);
        WaitFor([&] { return MenuOpen(window); }, 5s);
    }
    ASSERT_TRUE(MenuOpen(window)) << "the menu did not open";
    std::this_thread::sleep_for(300ms);
}

// File > Save Config from the keyboard, the full path typed into the dialog.
void SaveThroughTheMenu(HWND window, DWORD processId, const std::string& path) {
    OpenMenuWithAlt(window, 'F');
    PressKey('S');
    HWND dialog = WaitForWindow(processId, L"Save As");
    ASSERT_NE(dialog, nullptr) << "no Save As dialog";
    // The file name box takes the focus: its text is replaced by the path.
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog && HasKeyboardFocus(dialog); }))
        << "the Save As dialog did not take the keyboard";
    std::this_thread::sleep_for(500ms);
    // Typed again until the box holds the whole path: Wine drops a key now
    // and then on a busy machine.
    const auto nameBox = [&] {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        return GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info) ? info.hwndFocus : nullptr;
    };
    for (auto limit = Clock::now() + kGenerousWait; TextOf(nameBox()) != path && Clock::now() < limit;) {
        PressKey(VK_END);
        SendKey(VK_SHIFT, true);
        PressKey(VK_HOME);
        SendKey(VK_SHIFT, false);
        TypeText(path);
        WaitFor([&] { return TextOf(nameBox()) == path; }, 5s);
    }
    ASSERT_EQ(TextOf(nameBox()), path) << "the file name box did not take the path";
    PressKey(VK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the Save As dialog stayed open";
}

// As the session calls for, and with Windows' backend named.
TEST(WindowsEndToEnd, PlayClicksTheTargetAtTheTaughtPixelsWithTheRightButtonAndCount) {
    const std::vector<std::string> backends[] = {{}, {"--backend", "win32"}};
    for (const std::vector<std::string>& backend : backends) {
        SCOPED_TRACE(backend.empty() ? "no --backend" : "--backend win32");
        TempDir dir;
        ClickTarget target(dir);
        const std::string program =
            testing::WriteProgramFile(dir, {{1, 140, 150, 1, 1, 3}, {2, 60, 210, 1, 1, 0}});

        std::vector<std::string> command = {BesideThisExecutable("Klikomat.exe"), "--play", program, "--ticks", "2"};
        command.insert(command.end(), backend.begin(), backend.end());
        Win32Process klikomat(command);
        EXPECT_EQ(klikomat.Wait(60s), 0) << klikomat.Err();
        EXPECT_EQ(klikomat.Out(), "Executing event: 1\r\nExecuting event: 2\r\n");

        const std::vector<std::string> expected = {
            "down right 140 150", "up right", "down right 140 150", "up right", "down left 60 210", "up left",
        };
        EXPECT_EQ(target.WaitForPresses(expected.size()), expected);
    }
}

// A pixel whose absolute value (x * 65536 / 1024, y * 65536 / 768) is not
// whole: the click lands on it, not on the pixel above and to the left.
TEST(WindowsEndToEnd, PlayClicksAPixelWhoseAbsoluteValueIsNotWhole) {
    TempDir dir;
    ClickTarget target(dir);
    const std::string program = testing::WriteProgramFile(dir, {{1, 141, 151, 1, 1, 0}});

    Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), "--play", program, "--rounds", "1"});
    EXPECT_EQ(klikomat.Wait(60s), 0) << klikomat.Err();
    EXPECT_EQ(target.WaitForPresses(2), (std::vector<std::string>{"down left 141 151", "up left"}));
}

// A drag, the middle button and the wheel reach the window under the pointer
// as they were asked for: the drag pressed at its start, moved with the
// button down along its way to its end, and released there; the middle
// button and the turns (120 a notch, down negative) on their pixels. Wine
// replays moves of the X pointer late, so a move may come again after later
// ones: the drag comes first, where such a move can only repeat a point of
// its own way.
TEST(WindowsEndToEnd, PlayDragMiddleClickAndWheelReachTheTarget) {
    TempDir dir;
    ClickTarget target(dir);
    const std::string program = dir.File("actions.klk");
    testing::WriteBytes(program,
                        ProgramBytes({{1, 60, 90, 1, 1, 4}, {2, 150, 60, 1, 1, 4}, {3, 120, 120, 1, 1, 4},
                                      {4, 180, 150, 1, 1, 4}}) +
                            testing::ExtensionBlock({"event.1.action=left-drag", "event.1.to_x=200",
                                                     "event.1.to_y=180", "event.1.hold_ms=100", "event.1.wait_ms=200",
                                                     "event.2.action=middle-click", "event.2.wait_ms=200",
                                                     "event.3.action=scroll-down", "event.3.notches=3",
                                                     "event.3.wait_ms=200", "event.4.action=scroll-right",
                                                     "event.4.wait_ms=200"}));

    Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), "--play", program, "--rounds", "1"});
    EXPECT_EQ(klikomat.Wait(60s), 0) << klikomat.Err();
    EXPECT_EQ(klikomat.Out(), "Executing event: 1\r\nExecuting event: 2\r\nExecuting event: 3\r\n"
                              "Executing event: 4\r\nEvent Execution Stopped\r\n");

    const std::vector<std::string> expected = {"down left 60 90",  "up left",           "down middle 150 60",
                                               "up middle",        "wheel 120 120 -360", "hwheel 180 150 120"};
    std::vector<std::string> messages;
    std::vector<std::string> others;
    std::vector<std::string> moves;
    WaitFor([&] {
        messages = target.Messages();
        others.clear();
        moves.clear();
        for (const std::string& line : messages) {
            (line.rfind("move ", 0) == 0 ? moves : others).push_back(line);
        }
        return others.size() >= expected.size();
    });
    EXPECT_EQ(others, expected);
    // From 60,90 to 200,180 in ten steps.
    const std::vector<std::string> way = {"move 60 90",    "move 74 99",   "move 88 108",  "move 102 117",
                                          "move 116 126",  "move 130 135", "move 144 144", "move 158 153",
                                          "move 172 162",  "move 186 171", "move 200 180"};
    for (const std::string& move : moves) {
        EXPECT_NE(std::find(way.begin(), way.end(), move), way.end()) << move << " is off the way";
    }
    // The button is let go at the drag's end. Wine may hand the window a step
    // of the way again later, so the end need not be the last move it sees.
    const auto end = std::find(messages.begin(), messages.end(), way.back());
    const auto release = std::find(messages.begin(), messages.end(), "up left");
    ASSERT_NE(end, messages.end()) << "the drag did not reach its end";
    EXPECT_LT(end - messages.begin(), release - messages.begin()) << "the button was let go before the end";
}

// The stop key ends a run's day-long wait at once, and the player ends as
// after Ctrl-C: status 0, the run said to be stopped.
TEST(WindowsEndToEnd, PlayStopsOnTheStopKey) {
    TempDir dir;
    const std::string program = testing::WriteProgramFile(dir, {{1, 90, 90, 1, 86400, 4}});
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), "--play", program, "--stop-key", "F7"});
    ASSERT_TRUE(WaitFor(
        [&] {
            klikomat.Wait(0ms);
            return klikomat.Out().find("Executing event: 1") != std::string::npos;
        },
        30s));
    PressKey(VK_F7);
    EXPECT_EQ(klikomat.Wait(10s), 0) << klikomat.Err();
    EXPECT_EQ(klikomat.Out(), "Executing event: 1\r\nEvent Execution Stopped\r\n");
}

// Klikomat --stop, run from anywhere in the session, stops a player's run.
TEST(WindowsEndToEnd, PlayStopsOnKlikomatStop) {
    TempDir dir;
    const std::string program = testing::WriteProgramFile(dir, {{1, 90, 90, 1, 86400, 4}});
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), "--play", program});
    ASSERT_TRUE(WaitFor(
        [&] {
            klikomat.Wait(0ms);
            return klikomat.Out().find("Executing event: 1") != std::string::npos;
        },
        30s));
    Win32Process stop({BesideThisExecutable("Klikomat.exe"), "--stop"});
    EXPECT_EQ(stop.Wait(20s), 0) << stop.Err();
    EXPECT_EQ(klikomat.Wait(10s), 0) << klikomat.Err();
    EXPECT_EQ(klikomat.Out(), "Executing event: 1\r\nEvent Execution Stopped\r\n");

    Win32Process again({BesideThisExecutable("Klikomat.exe"), "--stop"});
    EXPECT_EQ(again.Wait(20s), 1);
    EXPECT_EQ(again.Err(), "Klikomat: no Klikomat is running in this session.\r\n");
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

bool WaitForLines(Win32Process& process, const std::string& line, std::size_t count) {
    return WaitFor(
        [&] {
            process.Wait(0ms);
            return Count(process.Out(), line) >= count;
        },
        30s);
}

// A player's run of a move each second, stopped by Klikomat --stop.
void StopThroughKlikomatStop(Win32Process& klikomat) {
    Win32Process stop({BesideThisExecutable("Klikomat.exe"), "--stop"});
    EXPECT_EQ(stop.Wait(20s), 0) << stop.Err();
    EXPECT_EQ(klikomat.Wait(10s), 0) << klikomat.Err();
    EXPECT_TRUE(klikomat.Out().ends_with("Event Execution Stopped\r\n")) << klikomat.Out();
    EXPECT_EQ(klikomat.Err(), "");
}

// The start/stop key starts a run that waits for it and pauses it: a key as
// a hot key (pressed through SendInput), a mouse button through the mouse
// hook (pressed from outside Wine: what SendInput sends, the hook leaves
// alone).
TEST(WindowsEndToEnd, PlayStartsAndPausesOnTheStartStopKey) {
    struct Case {
        const char* name;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"F9", [] { PressKey(VK_F9); }},
        {"ctrl+F9",
         [] {
             SendKey(VK_CONTROL, true);
             PressKey(VK_F9);
             SendKey(VK_CONTROL, false);
         }},
        {"Button8", [] { FromOutside("click 8"); }},
        {"Button9", [] { FromOutside("click 9"); }},
        {"Button2", [] { FromOutside("click 2"); }},
    };
    for (const Case& key : cases) {
        SCOPED_TRACE(key.name);
        TempDir dir;
        const std::string program = testing::WriteProgramFile(dir, {{1, 90, 90, 1, 1, 4}});
        Win32Process klikomat(
            {BesideThisExecutable("Klikomat.exe"), "--play", program, "--toggle-key", key.name});
        const std::string start = std::string("Paused: press ") + key.name + " to start\r\n";
        ASSERT_TRUE(WaitForLines(klikomat, start, 1)) << klikomat.Out() << klikomat.Err();
        EXPECT_EQ(Count(klikomat.Out(), "Executing event"), 0u) << klikomat.Out();
        key.press();
        ASSERT_TRUE(WaitForLines(klikomat, "Executing event: 1\r\n", 2)) << klikomat.Out();
        key.press();
        ASSERT_TRUE(WaitForLines(klikomat, std::string("Paused: press ") + key.name + " to resume\r\n", 1))
            << klikomat.Out();
        EXPECT_EQ(Count(klikomat.Out(), "Resumed\r\n"), 1u) << klikomat.Out();
        StopThroughKlikomatStop(klikomat);
    }
}

// Klikomat --toggle, --pause and --resume reach a player as --stop does.
TEST(WindowsEndToEnd, PlayIsStartedPausedAndResumedByTheVerbs) {
    TempDir dir;
    const std::string program = testing::WriteProgramFile(dir, {{1, 90, 90, 1, 1, 4}});
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), "--play", program, "--toggle-key", "F9"});
    ASSERT_TRUE(WaitForLines(klikomat, "Paused: press F9 to start\r\n", 1)) << klikomat.Out() << klikomat.Err();
    const auto verb = [](const char* name) {
        Win32Process command({BesideThisExecutable("Klikomat.exe"), name});
        EXPECT_EQ(command.Wait(20s), 0) << name << ": " << command.Err();
        EXPECT_EQ(command.Err(), "") << name;
    };
    verb("--toggle");
    ASSERT_TRUE(WaitForLines(klikomat, "Executing event: 1\r\n", 2)) << klikomat.Out();
    verb("--pause");
    ASSERT_TRUE(WaitForLines(klikomat, "Paused: press F9 to resume\r\n", 1)) << klikomat.Out();
    verb("--resume");
    ASSERT_TRUE(WaitForLines(klikomat, "Resumed\r\n", 2)) << klikomat.Out();
    StopThroughKlikomatStop(klikomat);
}

// The hold key plays while held and pauses at its release; held from
// outside Wine, as a real keyboard's key is.
TEST(WindowsEndToEnd, PlayPlaysOnlyWhileTheHoldKeyIsHeld) {
    TempDir dir;
    const std::string program = testing::WriteProgramFile(dir, {{1, 90, 90, 1, 1, 4}});
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), "--play", program, "--hold-key", "F10"});
    const std::string paused = "Paused: hold F10 to play\r\n";
    ASSERT_TRUE(WaitForLines(klikomat, paused, 1)) << klikomat.Out() << klikomat.Err();
    ASSERT_TRUE(FromOutside("keydown F10"));
    ASSERT_TRUE(WaitForLines(klikomat, "Executing event: 1\r\n", 2)) << klikomat.Out();
    ASSERT_TRUE(FromOutside("keyup F10"));
    ASSERT_TRUE(WaitForLines(klikomat, paused, 2)) << klikomat.Out();
    EXPECT_EQ(Count(klikomat.Out(), "Resumed\r\n"), 1u) << klikomat.Out();
    StopThroughKlikomatStop(klikomat);
}

TEST(WindowsEndToEnd, WindowTeachesAPositionSavesTheProgramAndRunsIt) {
    TempDir dir;
    ClickTarget target(dir);
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe")});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";

    // A fresh program saves as exactly the 1984 bytes of a reset table.
    const std::string fresh = dir.File("fresh.klk");
    SaveThroughTheMenu(window, klikomat.Id(), fresh);
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(fresh).size() == 1984; }));
    EXPECT_EQ(ReadBytes(fresh), ProgramBytes({}));

    // Set, then a click on the target: the window takes the position, the
    // target receives nothing.
    ClickControl(Control(window, IDC_SET_POSITION));
    // Set acts on the button's release, in Klikomat's own time.
    ASSERT_TRUE(WaitFor(TeachingCoverShown)) << "Set did not cover the screen";
    // The button stays down until Klikomat has taken the press, as a hand's
    // does on a machine that answers at once.
    SendMouseAt(150, 162, 0);
    std::this_thread::sleep_for(300ms);
    SendMouseAt(150, 162, MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_EVENT_X)) == "150"; }));
    SendMouseAt(150, 162, MOUSEEVENTF_LEFTUP);
    // The press's release ends teaching: only then has all of the click gone
    // where it goes.
    EXPECT_TRUE(WaitFor([] { return !TeachingCoverShown(); })) << "the cover outlived the click";
    EXPECT_EQ(TextOf(Control(window, IDC_EVENT_X)), "150");
    EXPECT_EQ(TextOf(Control(window, IDC_EVENT_Y)), "162");
    EXPECT_EQ(target.Presses(), std::vector<std::string>{});

    const std::string taught = dir.File("taught.klk");
    SaveThroughTheMenu(window, klikomat.Id(), taught);
    ASSERT_TRUE(WaitFor([&] { return !ReadBytes(taught).empty(); }));
    EXPECT_EQ(ReadBytes(taught), ProgramBytes({{1, 150, 162, 1, 10, 0}}));

    // Start: the first tick clicks the target where it was taught.
    ClickControl(Control(window, IDC_START));
    const std::vector<std::string> expected = {"down left 150 162", "up left"};
    // Counted once repeated downs are taken as one, so a repeat cannot stand
    // in for the release.
    std::vector<std::string> presses;
    WaitFor(
        [&] {
            presses = OnePerPress(target.Presses());
            return presses.size() >= expected.size();
        });
    EXPECT_EQ(presses, expected);
    EXPECT_EQ(TextOf(Control(window, IDC_STATUS)), "Executing event: 1");

    // F8 stops the run from wherever the keyboard is.
    PressKey(VK_F8);
    EXPECT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_STATUS)) == "Event Execution Stopped"; }));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

// A program in a folder whose name holds letters of no single code page: the
// player plays it, the window opens it from the command line (its boxes show
// the first event) and saves it under such a name through the Save As dialog.
TEST(WindowsEndToEnd, FilesNamedInAnyLanguagePlayOpenAndSave) {
    TempDir dir;
    ClickTarget target(dir);
    const std::string folder = dir.File("José Дмитрий Ελένη 程序 🖱");
    ASSERT_TRUE(std::filesystem::create_directory(testing::PathOf(folder)));
    const std::string program = folder + "\\Программа 程序.klk";
    const std::string bytes = ProgramBytes({{1, 140, 150, 1, 1, 3}});
    testing::WriteBytes(program, bytes);

    Win32Process player({BesideThisExecutable("Klikomat.exe"), "--play", program, "--rounds", "1"});
    EXPECT_EQ(player.Wait(60s), 0) << player.Err();
    EXPECT_EQ(player.Out(), "Executing event: 1\r\nEvent Execution Stopped\r\n");
    EXPECT_EQ(target.WaitForPresses(4),
              (std::vector<std::string>{"down right 140 150", "up right", "down right 140 150", "up right"}));

    Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), program});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";
    EXPECT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_EVENT_X)) == "140"; }));
    EXPECT_EQ(TextOf(Control(window, IDC_EVENT_Y)), "150");

    const std::string saved = folder + "\\Ελένη 程序 🖱.klk";
    SaveThroughTheMenu(window, klikomat.Id(), saved);
    ASSERT_TRUE(WaitFor([&] { return !ReadBytes(saved).empty(); }));
    EXPECT_EQ(ReadBytes(saved), bytes);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

// Esc while Set waits gives up teaching, leaves the event as it was and the
// window open, and presses reach other windows again. Esc then closes the
// window.
TEST(WindowsEndToEnd, EscWhileSetWaitsGivesUpTeaching) {
    TempDir dir;
    ClickTarget target(dir);
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe")});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";

    ClickControl(Control(window, IDC_SET_POSITION));
    ASSERT_TRUE(WaitFor(TeachingCoverShown)) << "Set did not cover the screen";
    PressKey(VK_ESCAPE);
    ASSERT_TRUE(WaitFor([] { return !TeachingCoverShown(); })) << "Esc did not take the cover away";
    EXPECT_FALSE(HasPointerCapture(window));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(klikomat.Running());
    ClickAt(150, 162);
    EXPECT_EQ(OnePerPress(target.WaitForPresses(2)), (std::vector<std::string>{"down left 150 162", "up left"}));
    EXPECT_EQ(TextOf(Control(window, IDC_EVENT_X)), "0");
    EXPECT_EQ(TextOf(Control(window, IDC_EVENT_Y)), "0");

    SetForegroundWindow(window);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window; }, 5s));
    PressKey(VK_ESCAPE);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

TEST(WindowsEndToEnd, TheWindowMenuEndsWithTheAboutEntry) {
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe")});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";

    // Alt+Space opens the window menu on its first entry; Up wraps round to
    // the last one, "&About Klikomat 1.0" (its letter is not unique: Wine has
    // an "&About Wine" entry of its own).
    // On a busy machine Wine drops a key now and then: a lost Up leaves the
    // first entry (Restore, not available) to Enter, a lost Enter the menu
    // open. Either way the menu is closed and the keys sent again.
    WindowSearch search{klikomat.Id(), L"About Klikomat 1.0"};
    const auto aboutShown = [&] {
        EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    };
    for (auto limit = Clock::now() + 2 * kGenerousWait; !aboutShown() && Clock::now() < limit;) {
        if (MenuOpen(window)) PressKey(VK_ESCAPE);
        WaitFor([&] { return !MenuOpen(window); }, 5s);
        OpenMenuWithAlt(window, VK_SPACE);
        PressKey(VK_UP);
        PressKey(VK_RETURN);
        // A box that is only slow to come must not meet a second round of keys.
        WaitFor(aboutShown, 10s);
    }
    HWND about = search.found;
    ASSERT_NE(about, nullptr) << "the About box did not open";
    PressKey(VK_RETURN);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

// Set, then a click on a window of another program as a real mouse makes it
// (from outside Wine): the position is taken and neither the press nor its
// release reaches that program; later clicks reach it again.
TEST(WindowsEndToEnd, SetTakesAClickOnAnotherProgramsWindowFromOutside) {
    TempDir dir;
    ClickTarget target(dir);
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe")});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";

    ClickControl(Control(window, IDC_SET_POSITION));
    ASSERT_TRUE(WaitFor(TeachingCoverShown)) << "Set did not cover the screen";
    ASSERT_TRUE(FromOutside("mousemove 150 162 mousedown 1"));
    EXPECT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_EVENT_X)) == "150"; })) << "the press was not taken";
    ASSERT_TRUE(FromOutside("mouseup 1"));
    EXPECT_TRUE(WaitFor([] { return !TeachingCoverShown(); })) << "the cover outlived the click";
    EXPECT_EQ(TextOf(Control(window, IDC_EVENT_X)), "150");
    EXPECT_EQ(TextOf(Control(window, IDC_EVENT_Y)), "162");
    EXPECT_EQ(target.Presses(), std::vector<std::string>{});

    ASSERT_TRUE(FromOutside("mousemove 100 99 click 1"));
    EXPECT_EQ(OnePerPress(target.WaitForPresses(2)), (std::vector<std::string>{"down left 100 99", "up left"}));

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

// The program a run works in keeps the keyboard: each event shown puts
// Klikomat above it (in the topmost layer with Always on top) without
// activating it, with the option and without.
TEST(WindowsEndToEnd, TheClickedProgramKeepsTheFocusWhileEventsAreShown) {
    for (const int onTop : {1, 0}) {
        SCOPED_TRACE(onTop ? "always on top" : "not on top");
        TempDir dir;
        ClickTarget target(dir);
        const HWND targetWindow = FindWindowW(L"KlikomatClickTarget", nullptr);
        // Moves alone onto the target, a second apart: they click nothing.
        const std::string program = testing::WriteProgramFile(dir, {{1, 90, 90, 1, 1, 4}, {2, 120, 90, 1, 1, 4}}, onTop);
        Win32Process klikomat({BesideThisExecutable("Klikomat.exe"), program});
        HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
        ASSERT_NE(window, nullptr) << "the main window did not open";
        ASSERT_TRUE(WaitFor([&] { return ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0) == (onTop != 0); }));

        ClickControl(Control(window, IDC_START));
        ASSERT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_STATUS)) == "Executing event: 1"; }));
        // The user clicks the other program, which takes the keyboard...
        ASSERT_TRUE(FromOutside("mousemove 150 150 click 1"));
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == targetWindow; }));
        // ...and keeps it while two more events are shown, Klikomat above it.
        EXPECT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_STATUS)) == "Executing event: 2"; }));
        EXPECT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_STATUS)) == "Executing event: 1"; }));
        EXPECT_EQ(GetForegroundWindow(), targetWindow);
        EXPECT_TRUE(Above(window, targetWindow));
        EXPECT_EQ((GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, onTop != 0);

        // Klikomat --stop stops the window's run as Stop does.
        Win32Process stop({BesideThisExecutable("Klikomat.exe"), "--stop"});
        EXPECT_EQ(stop.Wait(20s), 0) << stop.Err();
        EXPECT_TRUE(WaitFor([&] { return TextOf(Control(window, IDC_STATUS)) == "Event Execution Stopped"; }));
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(klikomat.Wait(20s), 0);
    }
}

// Every action's text, in the system's message font that the window uses,
// fits the closed list: its client area less the arrow button (a scroll bar's
// width), the edges and the selection's margins (the highlight and the focus
// rectangle, 5 pixels a side). The list stays clear of the
// Wait box.
TEST(WindowsEndToEnd, TheActionListShowsEveryTextWhole) {
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe")});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";
    HWND list = Control(window, IDC_EVENT_ACTION);
    RECT client{};
    GetClientRect(list, &client);
    const int room = client.right - GetSystemMetrics(SM_CXVSCROLL) - 2 * GetSystemMetrics(SM_CXEDGE) - 10;
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font);
    const int count = static_cast<int>(SendMessageW(list, CB_GETCOUNT, 0, 0));
    EXPECT_EQ(count, 13);
    for (int i = 0; i < count; ++i) {
        wchar_t text[64] = {};
        SendMessageW(list, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        SIZE size{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
        EXPECT_LE(size.cx, room) << testing::Utf8(text);
    }
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    RECT listRect{};
    RECT waitRect{};
    GetWindowRect(list, &listRect);
    GetWindowRect(Control(window, IDC_EVENT_WAIT), &waitRect);
    EXPECT_LT(listRect.right, waitRect.left);

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

BOOL CALLBACK CollectTexts(HWND window, LPARAM parameter) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    *reinterpret_cast<std::string*>(parameter) += testing::Utf8(text) + "\n";
    return TRUE;
}

// F1 with no help page beside the executable names the page and the reason,
// in a box over the middle of the window wherever the window is.
TEST(WindowsEndToEnd, F1WithoutTheHelpPageSaysWhichPageAndWhy) {
    TempDir dir;
    const std::string copy = dir.File("Klikomat.exe");
    ASSERT_TRUE(CopyFileW(testing::Wide(BesideThisExecutable("Klikomat.exe")).c_str(), testing::Wide(copy).c_str(), TRUE));
    Win32Process klikomat({copy});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";
    // Away from the middle of the screen, where the system puts a box of its own accord.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    Activate(window);
    HWND box = nullptr;
    for (auto limit = Clock::now() + kGenerousWait; box == nullptr && Clock::now() < limit;) {
        PressKey(VK_F1);
        box = WaitForWindow(klikomat.Id(), L"Klikomat");
    }
    ASSERT_NE(box, nullptr) << "no message came";
    std::string texts;
    EnumChildWindows(box, CollectTexts, reinterpret_cast<LPARAM>(&texts));
    EXPECT_NE(texts.find("Cannot open the help page " + dir.File("Klikomat.html") + ": the file is not there."),
              std::string::npos)
        << texts;
    RECT windowRect{};
    RECT boxRect{};
    GetWindowRect(window, &windowRect);
    GetWindowRect(box, &boxRect);
    EXPECT_LE(std::abs((boxRect.left + boxRect.right) - (windowRect.left + windowRect.right)), 2);
    EXPECT_LE(std::abs((boxRect.top + boxRect.bottom) - (windowRect.top + windowRect.bottom)), 2);
    PostMessageW(box, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

// The Event Settings box is wide enough for its title in the caption font,
// beside the close button and the frame's edges.
TEST(WindowsEndToEnd, TheEventSettingsBoxShowsItsTitleWhole) {
    Win32Process klikomat({BesideThisExecutable("Klikomat.exe")});
    HWND window = WaitForWindow(klikomat.Id(), L"Klikomat 1.0");
    ASSERT_NE(window, nullptr) << "the main window did not open";
    // Options > Event Settings from the keyboard, again if Wine dropped a key.
    WindowSearch search{klikomat.Id(), L"Event 1 Settings"};
    const auto boxShown = [&] {
        EnumWindows(MatchTopWindow, reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    };
    for (auto limit = Clock::now() + 2 * kGenerousWait; !boxShown() && Clock::now() < limit;) {
        if (MenuOpen(window)) PressKey(VK_ESCAPE);
        WaitFor([&] { return !MenuOpen(window); }, 5s);
        // Alt+O is a letter of the window's own controls: the File menu, then right to Options.
        OpenMenuWithAlt(window, 'F');
        PressKey(VK_RIGHT);
        PressKey('E');
        WaitFor(boxShown, 10s);
    }
    HWND box = search.found;
    ASSERT_NE(box, nullptr) << "the Event Settings box did not open";

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font);
    SIZE title{};
    GetTextExtentPoint32W(dc, L"Event 1 Settings", 16, &title);
    SelectObject(dc, before);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    RECT rect{};
    GetWindowRect(box, &rect);
    const int room = (rect.right - rect.left) - GetSystemMetrics(SM_CXSIZE) - 2 * GetSystemMetrics(SM_CXFRAME);
    EXPECT_GE(room, title.cx) << "the box is " << rect.right - rect.left << " pixels wide";

    PostMessageW(box, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(klikomat.Wait(20s), 0);
}

}  // namespace
}  // namespace klikomat
