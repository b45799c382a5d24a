#include "platform/system/stop_signals.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Sends Ctrl-C to every process of this console, as a key press would.
void PressCtrlC() {
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << "no console (error " << GetLastError() << ")";
}

// How late a wait ends depends on the machine's load; that it never ends
// early does not.
TEST(StopSignals, AWaitWithoutARequestLastsItsTime) {
    StopSignals signals;
    const auto start = Clock::now();
    EXPECT_TRUE(signals.WaitFor(100ms));
    EXPECT_GE(Clock::now() - start, 100ms);
    EXPECT_FALSE(signals.Requested());
}

TEST(StopSignals, CtrlCEndsAWaitAtOnceAndEveryLaterWait) {
    StopSignals signals;
    std::thread presser([] {
        std::this_thread::sleep_for(200ms);
        PressCtrlC();
    });
    const auto start = Clock::now();
    EXPECT_FALSE(signals.WaitFor(20s));
    EXPECT_LT(Clock::now() - start, 10s);
    presser.join();
    EXPECT_TRUE(signals.Requested());

    // At once: long before the wait's own time, however busy the machine.
    const auto again = Clock::now();
    EXPECT_FALSE(signals.WaitFor(20s));
    EXPECT_LT(Clock::now() - again, 10s);
}

TEST(StopSignals, AStopBeforeTheWaitIsNotMissed) {
    StopSignals signals;
    PressCtrlC();
    // The console delivers the event on a thread of its own.
    for (auto deadline = Clock::now() + 10s; !signals.Requested() && Clock::now() < deadline;) {
        std::this_thread::sleep_for(10ms);
    }
    const auto start = Clock::now();
    EXPECT_FALSE(signals.WaitUntil(Clock::now() + 20s));
    EXPECT_LT(Clock::now() - start, 10s);
}

TEST(StopSignals, ANewInstanceStartsWithoutARequest) {
    {
        StopSignals signals;
        PressCtrlC();
        for (auto deadline = Clock::now() + 10s; !signals.Requested() && Clock::now() < deadline;) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(signals.Requested());
    }
    StopSignals fresh;
    EXPECT_FALSE(fresh.Requested());
    EXPECT_TRUE(fresh.WaitFor(10ms));
}

}  // namespace
}  // namespace klikomat
