#include "platform/system/stop_signals.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

namespace klikomat {
namespace {

using namespace std::chrono_literals;

class StopSignalCase : public ::testing::TestWithParam<int> {};

// A stop signal sent before a wait begins is not lost: the wait ends at once.
// (Without the handling the signal would end this test process.)
TEST_P(StopSignalCase, PendingSignalEndsTheNextWait) {
    StopSignals signals;
    EXPECT_TRUE(signals.WaitFor(1ms));
    EXPECT_FALSE(signals.Requested());
    raise(GetParam());
    EXPECT_FALSE(signals.WaitFor(3600s));
    EXPECT_TRUE(signals.Requested());
    EXPECT_FALSE(signals.WaitFor(0s)) << "a request stays";
}

// A signal arriving in the middle of a long wait ends it.
TEST_P(StopSignalCase, SignalDuringAWaitEndsIt) {
    StopSignals signals;
    const int signal = GetParam();
    std::thread sender([signal] {
        std::this_thread::sleep_for(50ms);
        kill(getpid(), signal);
    });
    EXPECT_FALSE(signals.WaitFor(3600s));
    sender.join();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalCase, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A wait without a signal lasts until its deadline, never less.
TEST(StopSignals, WaitReachesItsDeadline) {
    StopSignals signals;
    for (const auto wait : {0ms, 1ms, 10ms, 50ms}) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        EXPECT_TRUE(signals.WaitUntil(deadline));
        EXPECT_GE(std::chrono::steady_clock::now(), deadline);
    }
}

struct ConnectionCase {
    const char* name;
    bool closes;  // the other end goes away, rather than sending a byte
};

class WatchedConnection : public ::testing::TestWithParam<ConnectionCase> {};

// A wait takes in what arrives on the watched connection and goes on to its
// deadline; it ends at once when the other end goes away, and so do the waits
// after it.
TEST_P(WatchedConnection, EndsTheWaitOnlyWhenGone) {
    const ConnectionCase c = GetParam();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    StopSignals signals;
    int calls = 0;
    signals.WatchConnection(ends[0], [&] {
        ++calls;
        char byte = 0;
        return read(ends[0], &byte, 1) == 1;
    });
    std::thread other([&] {
        std::this_thread::sleep_for(30ms);
        if (c.closes) {
            close(ends[1]);
        } else {
            EXPECT_EQ(write(ends[1], "x", 1), 1);
        }
    });
    const auto deadline = std::chrono::steady_clock::now() + (c.closes ? 3600s : 200ms);
    EXPECT_EQ(signals.WaitUntil(deadline), !c.closes);
    other.join();
    // On a busy machine the byte may come only after the deadline: a wait
    // with no time left still takes it in.
    if (!c.closes) {
        EXPECT_TRUE(signals.WaitFor(0s));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(signals.ConnectionLost(), c.closes);
    EXPECT_EQ(signals.WaitFor(0s), !c.closes);
    EXPECT_FALSE(signals.Requested());
    close(ends[0]);
    if (!c.closes) close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, WatchedConnection,
                         ::testing::Values(ConnectionCase{"DataArrives", false},
                                           ConnectionCase{"OtherEndCloses", true}),
                         [](const auto& info) { return std::string(info.param.name); });
// A watched descriptor ends a wait only when what arrives on it asks to stop;
// anything else is taken in and the wait goes on to its deadline.
TEST(StopSignals, AWatchedDescriptorEndsAWaitWhenItAsksToStop) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);  // asking never blocks
    StopSignals signals;
    int reads = 0;
    signals.WatchDescriptor(ends[0], [&] {
        char byte = 0;
        if (read(ends[0], &byte, 1) != 1) return false;
        ++reads;
        return byte == 's';
    });

    ASSERT_EQ(write(ends[1], "x", 1), 1);
    const auto deadline = std::chrono::steady_clock::now() + 30ms;
    EXPECT_TRUE(signals.WaitUntil(deadline));
    EXPECT_GE(std::chrono::steady_clock::now(), deadline);
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(signals.Requested());

    std::thread writer([&] {
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(write(ends[1], "s", 1), 1);
    });
    EXPECT_FALSE(signals.WaitFor(20s));
    writer.join();
    EXPECT_TRUE(signals.Requested());
    EXPECT_FALSE(signals.WaitFor(0s)) << "a request stays";
    close(ends[0]);
    close(ends[1]);
}

// What was already taken in before the watch began counts: the watch asks once
// at once.
TEST(StopSignals, AStopAlreadyTakenInEndsTheFirstWait) {
    StopSignals signals;
    signals.WatchDescriptor(-1, [] { return true; });
    EXPECT_TRUE(signals.Requested());
    EXPECT_FALSE(signals.WaitFor(20s));
}

// Leaving restores the signals' handling and mask as they were.
TEST(StopSignals, RestoresThePreviousHandling) {
    const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
    sigset_t before;
    sigprocmask(SIG_SETMASK, nullptr, &before);
    struct sigaction previous[3];
    for (int i = 0; i < 3; ++i) sigaction(stopSignals[i], nullptr, &previous[i]);
    { StopSignals signals; }
    sigset_t after;
    sigprocmask(SIG_SETMASK, nullptr, &after);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sigismember(&after, stopSignals[i]), sigismember(&before, stopSignals[i]));
        struct sigaction action {};
        sigaction(stopSignals[i], nullptr, &action);
        EXPECT_EQ(action.sa_handler, previous[i].sa_handler);
    }
}

}  // namespace
}  // namespace klikomat
