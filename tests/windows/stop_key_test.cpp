#include "platform/win32/stop_key.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

}  // namespace
}  // namespace klikomat
