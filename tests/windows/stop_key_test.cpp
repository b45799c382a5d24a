#include "platform/win32/stop_key.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "platform/system/stop_signals.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A press and release of a key, as the keyboard would send them.
void PressKey(WORD key) {
    INPUT input[2]{};
    for (INPUT& event : input) {
        event.type = INPUT_KEYBOARD;
        event.ki.wVk = key;
    }
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof input[0]);
}

void SendKey(WORD key, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
}

void SendButton(DWORD flags, DWORD data) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof input);
}

// A low-level hook of the test's own, set before the key's: it is called
// after the key's hook, for each event that hook passed on, so that once it
// has seen an event the key's hook has seen it too.
class LaterHook {
public:
    LaterHook(int kind, bool (*last)(WPARAM message, LPARAM data)) : m_last(last) {
        m_seen = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_thread = std::thread([this, kind, ready] {
            t_self = this;
            MSG message;
            PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
            m_threadId = GetCurrentThreadId();
            HHOOK hook = SetWindowsHookExW(kind, Hook, GetModuleHandleW(nullptr), 0);
            SetEvent(ready);
            while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            }
            UnhookWindowsHookEx(hook);
        });
        WaitForSingleObject(ready, INFINITE);
        CloseHandle(ready);
    }
    ~LaterHook() {
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
        CloseHandle(m_seen);
    }
    // Whether the last event came through within the wait.
    bool Seen() { return WaitForSingleObject(m_seen, 20000) == WAIT_OBJECT_0; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION && t_self->m_last(message, data)) SetEvent(t_self->m_seen);
        return CallNextHookEx(nullptr, code, message, data);
    }

    static thread_local LaterHook* t_self;
    bool (*m_last)(WPARAM, LPARAM);
    HANDLE m_seen = nullptr;
    DWORD m_threadId = 0;
    std::thread m_thread;
};

thread_local LaterHook* LaterHook::t_self = nullptr;

// One change told, within a generous wait.
std::vector<bool> WaitForChanges(StopKey& key) {
    const auto event = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(key.Descriptor()));
    if (WaitForSingleObject(event, 20000) != WAIT_OBJECT_0) return {};
    return key.TakeChanges();
}

TEST(StopKey, KnowsTheKeyNamesOfTheOtherSystems) {
    for (const char* name : {"F8", "F1", "F24", "Pause", "Scroll_Lock", "Insert", "a", "Z", "7", "KP_5", "space"}) {
        EXPECT_TRUE(IsStopKeyName(name)) << name;
    }
    for (const char* name : {"", "F0", "F25", "F08", "f8", "Nonsense", "KP_", "#"}) {
        EXPECT_FALSE(IsStopKeyName(name)) << name;
    }
    EXPECT_TRUE(HasStopKey(DesktopBackend::Win32));
}

// While held, a press of the key ends a player's wait as a stop signal does,
// whichever program has the keyboard.
TEST(StopKey, APressOfTheHeldKeyEndsTheWait) {
    StopSignals signals;
    const std::unique_ptr<StopKey> stopKey = OpenWin32StopKey("F9");
    StopKey& key = *stopKey;
    ASSERT_EQ(key.Grab(), StopKey::GrabResult::Grabbed);
    signals.WatchDescriptor(key.Descriptor(), [&key] { return key.TakePress(); });
    std::thread presser([] {
        std::this_thread::sleep_for(300ms);
        PressKey(VK_F9);
    });
    const auto start = Clock::now();
    EXPECT_FALSE(signals.WaitFor(20s));
    EXPECT_LT(Clock::now() - start, 10s);
    presser.join();
    EXPECT_TRUE(signals.Requested());
}

// Released, the key is the other programs' again: a press stops nothing.
// A key of its own (F11): the tests run side by side, and a hot key is the
// whole session's.
TEST(StopKey, APressAfterTheReleaseStopsNothing) {
    StopSignals signals;
    const std::unique_ptr<StopKey> stopKey = OpenWin32StopKey("F11");
    StopKey& key = *stopKey;
    ASSERT_EQ(key.Grab(), StopKey::GrabResult::Grabbed);
    key.Release();
    signals.WatchDescriptor(key.Descriptor(), [&key] { return key.TakePress(); });
    PressKey(VK_F11);
    EXPECT_TRUE(signals.WaitFor(500ms));
    EXPECT_FALSE(signals.Requested());
}

// A key another program holds is said to be taken, and can be had once it lets go.
TEST(StopKey, AKeyAnotherProgramHoldsIsTaken) {
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        RegisterHotKey(nullptr, 7, 0, VK_F10);
        SetEvent(held);
        WaitForSingleObject(done, INFINITE);
        UnregisterHotKey(nullptr, 7);
    });
    WaitForSingleObject(held, INFINITE);
    const std::unique_ptr<StopKey> stopKey = OpenWin32StopKey("F10");
    StopKey& key = *stopKey;
    EXPECT_EQ(key.Grab(), StopKey::GrabResult::Taken);
    EXPECT_EQ(key.DescribeFailure(StopKey::GrabResult::Taken), "Stop key F10 is taken by another program");
    SetEvent(done);
    other.join();
    EXPECT_EQ(key.Grab(), StopKey::GrabResult::Grabbed);
    CloseHandle(held);
    CloseHandle(done);
}

// A start/stop key is a hot key with its modifiers held exactly: F6 alone
// is not ctrl+F6.
TEST(RunKey, AStartStopKeyIsAHotKeyWithItsModifiers) {
    const std::unique_ptr<StopKey> key = OpenWin32RunKey("ctrl+F6", false);
    ASSERT_EQ(key->Grab(), StopKey::GrabResult::Grabbed);
    // Hot keys are told in the order pressed: once the last one (F3) has
    // come, the others have.
    const std::unique_ptr<StopKey> last = OpenWin32RunKey("F3", false);
    ASSERT_EQ(last->Grab(), StopKey::GrabResult::Grabbed);
    PressKey(VK_F6);
    PressKey(VK_F3);
    EXPECT_EQ(WaitForChanges(*last), std::vector<bool>{true});
    EXPECT_EQ(key->TakeChanges(), std::vector<bool>{}) << "F6 alone counted";
    SendKey(VK_CONTROL, true);
    // (A second press without a release, as a key held down repeats it, is
    // left out: Wine tells each, whatever MOD_NOREPEAT says.)
    SendKey(VK_F6, true);
    SendKey(VK_F6, false);
    SendKey(VK_CONTROL, false);
    PressKey(VK_F3);
    EXPECT_EQ(WaitForChanges(*last), std::vector<bool>{true});
    EXPECT_EQ(key->TakeChanges(), std::vector<bool>{true});
    EXPECT_TRUE(key->IsKeySymbol(VK_F6));
    key->Release();
}

// A start/stop key another program holds with the same modifiers is taken,
// in the key's own words.
TEST(RunKey, AStartStopKeyAnotherProgramHoldsIsTaken) {
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        RegisterHotKey(nullptr, 7, MOD_SHIFT | MOD_ALT, VK_F4);
        SetEvent(held);
        WaitForSingleObject(done, INFINITE);
        UnregisterHotKey(nullptr, 7);
    });
    WaitForSingleObject(held, INFINITE);
    const std::unique_ptr<StopKey> key = OpenWin32RunKey("Shift+Alt+F4", false);
    key->SetWhat("Start/stop key");
    EXPECT_EQ(key->Grab(), StopKey::GrabResult::Taken);
    EXPECT_EQ(key->DescribeFailure(StopKey::GrabResult::Taken), "Start/stop key Shift+Alt+F4 is taken by another program");
    SetEvent(done);
    other.join();
    EXPECT_EQ(key->Grab(), StopKey::GrabResult::Grabbed);
    CloseHandle(held);
    CloseHandle(done);
}

// A name no key has, a modifier twice: nothing to hold.
TEST(RunKey, ANameOfNoKeyCannotBeUsed) {
    for (const char* name : {"Nonsense", "ctrl+ctrl+F6", "Button1"}) {
        const std::unique_ptr<StopKey> key = OpenWin32RunKey(name, true);
        key->SetWhat("Hold key");
        EXPECT_EQ(key->Grab(), StopKey::GrabResult::Unavailable) << name;
        EXPECT_EQ(key->DescribeFailure(StopKey::GrabResult::Unavailable),
                  std::string("Hold key ") + name + " cannot be used on this desktop");
    }
}

// The hooks leave Klikomat's own input alone: what SendInput sends (the
// run's middle clicks among it) is marked as injected, and neither counts
// nor is taken from the other programs.
TEST(RunKey, TheHooksLeaveInjectedInputAlone) {
    {
        LaterHook later(WH_KEYBOARD_LL, [](WPARAM message, LPARAM data) {
            return message == WM_KEYUP && reinterpret_cast<const KBDLLHOOKSTRUCT*>(data)->vkCode == VK_F12;
        });
        const std::unique_ptr<StopKey> key = OpenWin32RunKey("F12", true);
        ASSERT_EQ(key->Grab(), StopKey::GrabResult::Grabbed);
        PressKey(VK_F12);
        EXPECT_TRUE(later.Seen()) << "the hold key's hook kept an injected key";
        EXPECT_EQ(key->TakeChanges(), std::vector<bool>{});
    }
    for (const auto& [name, flags, data] : {std::tuple{"Button8", DWORD{MOUSEEVENTF_XDOWN}, DWORD{XBUTTON1}},
                                            std::tuple{"Button9", DWORD{MOUSEEVENTF_XDOWN}, DWORD{XBUTTON2}},
                                            std::tuple{"Button2", DWORD{MOUSEEVENTF_MIDDLEDOWN}, DWORD{0}}}) {
        static DWORD s_up;
        s_up = flags == MOUSEEVENTF_XDOWN ? WM_XBUTTONUP : WM_MBUTTONUP;
        LaterHook later(WH_MOUSE_LL, [](WPARAM message, LPARAM) { return message == s_up; });
        const std::unique_ptr<StopKey> key = OpenWin32RunKey(name, false);
        ASSERT_EQ(key->Grab(), StopKey::GrabResult::Grabbed) << name;
        SendButton(flags, data);
        SendButton(flags == MOUSEEVENTF_XDOWN ? MOUSEEVENTF_XUP : MOUSEEVENTF_MIDDLEUP, data);
        EXPECT_TRUE(later.Seen()) << name << ": the hook kept an injected press";
        EXPECT_EQ(key->TakeChanges(), std::vector<bool>{}) << name;
    }
}

}  // namespace
}  // namespace klikomat
