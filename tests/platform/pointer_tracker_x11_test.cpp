// OpenPointerTracker on a private Xvfb, its watch served by a GLib main loop
// as the window's is: woken by motion, by nothing else.
#include <gtest/gtest.h>
// After the test framework, whose names X11's macros would clash with.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <glib.h>
#include <stdlib.h>

#include <chrono>
#include <functional>

#include "platform/x11/pointer_tracker.h"
#include "tests/support/xvfb_server.h"

namespace klikomat {
namespace {

using testing::XvfbServer;

// Runs the default main loop for about ms milliseconds, or until done holds.
bool Serve(int ms, const std::function<bool()>& done = [] { return false; }) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        if (done()) return true;
        g_usleep(2000);
    }
    return done();
}

// Another client of the server, moving the pointer through XTest.
class Mover {
public:
    explicit Mover(const XvfbServer& server) : m_display(XOpenDisplay(server.display().c_str())) {}
    ~Mover() { XCloseDisplay(m_display); }
    void MoveTo(int x, int y) {
        XTestFakeMotionEvent(m_display, 0, x, y, CurrentTime);
        XSync(m_display, False);
    }
    void GrabPointer() {
        XGrabPointer(m_display, DefaultRootWindow(m_display), False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                     None, None, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
};

std::unique_ptr<PointerTracker> OpenOn(const XvfbServer& server) {
    setenv("DISPLAY", server.display().c_str(), 1);
    return OpenX11PointerTracker();
}

TEST(PointerTracker, MotionWakesTheWatcherAndStillnessDoesNot) {
    XvfbServer server(800, 600);
    Mover mover(server);
    mover.MoveTo(10, 20);
    const auto tracker = OpenOn(server);
    ASSERT_NE(tracker, nullptr);
    int woken = 0;
    tracker->Watch([&] { ++woken; });

    EXPECT_EQ(tracker->Position()->x, 10);
    EXPECT_EQ(tracker->Position()->y, 20);
    Serve(200);
    EXPECT_EQ(woken, 0);

    mover.MoveTo(300, 400);
    ASSERT_TRUE(Serve(2000, [&] { return woken > 0; }));
    EXPECT_EQ(tracker->Position()->x, 300);
    EXPECT_EQ(tracker->Position()->y, 400);

    const int afterMove = woken;
    Serve(300);
    EXPECT_EQ(woken, afterMove);
}

// While a position is taught the window holds a pointer grab; so may any
// other program. Motion still comes through.
TEST(PointerTracker, MotionDuringAnotherClientsGrabStillWakes) {
    XvfbServer server(800, 600);
    Mover mover(server);
    const auto tracker = OpenOn(server);
    ASSERT_NE(tracker, nullptr);
    int woken = 0;
    tracker->Watch([&] { ++woken; });
    mover.GrabPointer();
    mover.MoveTo(123, 45);
    EXPECT_TRUE(Serve(2000, [&] { return woken > 0; }));
}

// Motion that Xlib took in while reading a position reply is not left behind
// in its queue, where the socket would no longer show it.
TEST(PointerTracker, MotionReadAlongWithAPositionStillWakes) {
    XvfbServer server(800, 600);
    Mover mover(server);
    const auto tracker = OpenOn(server);
    ASSERT_NE(tracker, nullptr);
    int woken = 0;
    tracker->Watch([&] { ++woken; });
    // The mover's sync: once its answer has come, the server has sent the
    // motion to the tracker's socket, where it waits unread.
    mover.MoveTo(50, 60);
    EXPECT_EQ(tracker->Position()->x, 50);
    EXPECT_TRUE(Serve(2000, [&] { return woken > 0; }));
}

TEST(PointerTracker, NothingWithoutADisplay) {
    setenv("DISPLAY", ":65002", 1);
    EXPECT_EQ(OpenX11PointerTracker(), nullptr);
}

}  // namespace
}  // namespace klikomat
