// OpenDesktopInput on a private Xvfb: where the pointer really goes.
#include <gtest/gtest.h>
// After the test framework, whose names X11's macros would clash with.
#include <X11/Xlib.h>
#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <stdlib.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/input/desktop_input.h"
#include "playback/mouse_action.h"
#include "tests/support/click_recorder.h"
#include "tests/support/xvfb_server.h"

namespace klikomat {
namespace {

using testing::ClickRecorder;
using testing::XvfbServer;

// The desktop of a private server, reached through DISPLAY as the player does.
std::unique_ptr<MouseInput> OpenOn(const XvfbServer& server) {
    setenv("DISPLAY", server.display().c_str(), 1);
    return OpenDesktopInput();
}

class DesktopInputOnScreen : public ::testing::TestWithParam<ScreenSize> {};

// Every pixel of a row and of a column, scaled as a click and as a move-only
// event, puts the pointer exactly on that pixel, as another client sees it.
TEST_P(DesktopInputOnScreen, AbsoluteMovesLandOnEveryPixel) {
    const ScreenSize screen = GetParam();
    XvfbServer server(screen.width, screen.height);
    ClickRecorder observer(server.display());
    const auto input = OpenOn(server);
    ASSERT_EQ(input->GetScreenSize().width, screen.width);
    ASSERT_EQ(input->GetScreenSize().height, screen.height);

    const int fixedY = screen.height / 3;
    const int fixedX = screen.width / 3;
    for (const bool click : {true, false}) {
        const auto scale = click ? ScaleForClick : ScaleForMove;
        const char* kind = click ? "click" : "move";
        for (int x = 0; x < screen.width; ++x) {
            input->mouse_event(kMouseMoveAbsolute, scale(static_cast<std::int16_t>(x), screen.width),
                               scale(static_cast<std::int16_t>(fixedY), screen.height), 0, 0);
            const ScreenPoint at = input->GetCursorPos();  // a round trip: the move has been made
            ASSERT_EQ(at.x, x) << kind;
            ASSERT_EQ(at.y, fixedY) << kind;
        }
        for (int y = 0; y < screen.height; ++y) {
            input->mouse_event(kMouseMoveAbsolute, scale(static_cast<std::int16_t>(fixedX), screen.width),
                               scale(static_cast<std::int16_t>(y), screen.height), 0, 0);
            ASSERT_EQ(input->GetCursorPos().y, y) << kind;
        }
    }
    const auto seen = observer.QueryPointer();
    EXPECT_EQ(seen.x, fixedX);
    EXPECT_EQ(seen.y, screen.height - 1);
}

INSTANTIATE_TEST_SUITE_P(Screens, DesktopInputOnScreen,
                         ::testing::Values(ScreenSize{1366, 768}, ScreenSize{1920, 1080}, ScreenSize{1023, 767},
                                           ScreenSize{640, 480}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

// Values off the screen (a screen left of or above this one, or a file) are
// passed on, and the server keeps the pointer on the screen's edge.
TEST(DesktopInput, OffScreenMovesStopAtTheEdge) {
    struct Case {
        std::int32_t dx, dy;
        int x, y;
    };
    const Case cases[] = {
        {-1, -1, 0, 0},           {-65536, 32768, 0, 384},      {-2147483647, -2147483647, 0, 0},
        {65536, 65536, 1023, 767}, {200000, 0, 1023, 0},         {32768, -300, 512, 0},
    };
    XvfbServer server(1024, 768);
    const auto input = OpenOn(server);
    for (const Case& c : cases) {
        input->mouse_event(kMouseMoveAbsolute, c.dx, c.dy, 0, 0);
        const ScreenPoint at = input->GetCursorPos();
        EXPECT_EQ(at.x, c.x) << c.dx << ", " << c.dy;
        EXPECT_EQ(at.y, c.y) << c.dx << ", " << c.dy;
    }
}

// Button flags press and release at the pointer without moving it, and every
// call reaches the server without waiting for a later one.
TEST(DesktopInput, ButtonsActAtThePointer) {
    XvfbServer server(800, 600);
    ClickRecorder recorder(server.display());
    const auto input = OpenOn(server);
    input->mouse_event(kMouseMoveAbsolute, ScaleForClick(123, 800), ScaleForClick(456, 600), 0, 0);
    input->mouse_event(kMouseLeftDown, 0, 0, 0, 0);
    using namespace std::chrono_literals;
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() == 1; }, 10s));
    EXPECT_EQ(recorder.HeldButtons(), static_cast<unsigned>(Button1Mask));
    input->mouse_event(kMouseLeftUp, 0, 0, 0, 0);
    input->mouse_event(kMouseRightDown | kMouseRightUp, 65535, 65535, 0, 0);
    ASSERT_TRUE(recorder.WaitUntil([](const auto& r) { return r.size() == 4; }, 10s));

    const std::vector<testing::ButtonRecord> expected = {
        {true, 1, 123, 456, 0, {}}, {false, 1, 123, 456, 0, {}}, {true, 3, 123, 456, 0, {}}, {false, 3, 123, 456, 0, {}}};
    EXPECT_EQ(recorder.records, expected);
    EXPECT_EQ(recorder.HeldButtons(), 0u);
}

// The real mouse of a server, as a user holds its buttons: Xvfb's own pointer
// device (not XTest's), pressed through the requests XTest has for a chosen
// device.
class RealMouse {
public:
    explicit RealMouse(const XvfbServer& server) : m_display(XOpenDisplay(server.display().c_str())) {
        int major = 2;
        int minor = 0;
        if (m_display == nullptr || XIQueryVersion(m_display, &major, &minor) != Success) {
            throw std::runtime_error("no XInput 2 on " + server.display());
        }
        int count = 0;
        XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
        for (int i = 0; i < count; ++i) {
            if (devices[i].use == XISlavePointer && std::string(devices[i].name).find("XTEST") == std::string::npos) {
                m_device = XOpenDevice(m_display, static_cast<XID>(devices[i].deviceid));
                break;
            }
        }
        XIFreeDeviceInfo(devices);
        if (m_device == nullptr) throw std::runtime_error("no pointer device but XTest's on " + server.display());
    }
    ~RealMouse() {
        XCloseDevice(m_display, m_device);
        XCloseDisplay(m_display);
    }
    RealMouse(const RealMouse&) = delete;
    RealMouse& operator=(const RealMouse&) = delete;

    void Press(unsigned button) {
        XTestFakeDeviceButtonEvent(m_display, m_device, button, True, nullptr, 0, CurrentTime);
        XSync(m_display, False);
    }

private:
    Display* m_display;
    XDevice* m_device = nullptr;
};

// The button requests of XTest (press or release, button) that connections
// opened after this starts listening send, in the order the server takes them:
// what a client asks for, whether or not the server then acts on it.
class XTestButtonRequests {
public:
    explicit XTestButtonRequests(const XvfbServer& server)
        : m_control(XOpenDisplay(server.display().c_str())), m_data(XOpenDisplay(server.display().c_str())) {
        int opcode = 0;
        int event = 0;
        int error = 0;
        XQueryExtension(m_control, "XTEST", &opcode, &event, &error);
        m_xtestOpcode = opcode;
        XRecordRange* range = XRecordAllocRange();
        range->core_requests = {X_QueryPointer, X_QueryPointer};
        range->ext_requests.ext_major = {static_cast<unsigned char>(opcode), static_cast<unsigned char>(opcode)};
        range->ext_requests.ext_minor = {kFakeInput, kFakeInput};
        XRecordClientSpec clients = XRecordFutureClients;
        m_context = XRecordCreateContext(m_control, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(m_control, False);
        XRecordEnableContextAsync(m_data, m_context, &XTestButtonRequests::Intercept,
                                  reinterpret_cast<XPointer>(this));
        using namespace std::chrono_literals;
        if (!WaitUntil([this] { return m_started; }, 10s)) throw std::runtime_error("RECORD did not start");
    }
    ~XTestButtonRequests() {
        XRecordDisableContext(m_control, m_context);
        XRecordFreeContext(m_control, m_context);
        XCloseDisplay(m_control);
        XCloseDisplay(m_data);
    }
    XTestButtonRequests(const XTestButtonRequests&) = delete;
    XTestButtonRequests& operator=(const XTestButtonRequests&) = delete;

    // Everything a connection sent before a pointer query of its own has been
    // heard once that query has.
    bool WaitForPointerQuery(std::chrono::milliseconds limit) {
        return WaitUntil([this] { return m_pointerQueries > 0; }, limit);
    }

    std::vector<std::pair<bool, unsigned>> buttons;

private:
    static constexpr unsigned char kFakeInput = 2;  // X_XTestFakeInput

    bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            XRecordProcessReplies(m_data);
            if (done()) return true;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd entry{ConnectionNumber(m_data), POLLIN, 0};
            poll(&entry, 1, static_cast<int>(std::min<long>(left.count(), 100)));
        }
    }

    static void Intercept(XPointer closure, XRecordInterceptData* data) {
        auto* self = reinterpret_cast<XTestButtonRequests*>(closure);
        if (data->category == XRecordStartOfData) self->m_started = true;
        if (data->category == XRecordFromClient && data->data_len > 0) {
            const unsigned char* request = data->data;
            if (request[0] == X_QueryPointer) {
                ++self->m_pointerQueries;
            } else if (request[0] == self->m_xtestOpcode && request[1] == kFakeInput &&
                       (request[4] == ButtonPress || request[4] == ButtonRelease)) {
                self->buttons.emplace_back(request[4] == ButtonPress, request[5]);
            }
        }
        XRecordFreeData(data);
    }

    Display* m_control;
    Display* m_data;
    XRecordContext m_context = 0;
    int m_xtestOpcode = 0;
    bool m_started = false;
    int m_pointerQueries = 0;
};

// A Klikomat killed in the middle of a click: its XTest press stays held.
void PressAndDie(const XvfbServer& server, unsigned button) {
    Display* killed = XOpenDisplay(server.display().c_str());
    ASSERT_NE(killed, nullptr);
    XTestFakeButtonEvent(killed, button, True, CurrentTime);
    XSync(killed, False);
    XCloseDisplay(killed);
}

// Opening the desktop lets go of the buttons a killed Klikomat left held by
// the XTest device, and of nothing else: a button held on the real mouse (a
// drag the user is making) is not even asked to come up, so no server or
// compositor that merges the two devices' buttons can drop that drag.
TEST(DesktopInput, OpeningReleasesOnlyWhatTheXTestDeviceHolds) {
    struct Case {
        const char* name;
        std::vector<unsigned> realMouse;
        std::vector<unsigned> killedKlikomat;
        std::vector<std::pair<bool, unsigned>> requests;
        unsigned heldAfter;
    };
    const Case cases[] = {
        {"nothing held", {}, {}, {}, 0},
        {"a drag on the real mouse", {1}, {}, {}, Button1Mask},
        {"a button left by a killed Klikomat", {}, {3}, {{false, 3}}, 0},
        {"both, on different buttons", {1}, {3}, {{false, 3}}, Button1Mask},
        {"both, on the same button", {1}, {1}, {{false, 1}}, Button1Mask},
        {"two buttons left by a killed Klikomat", {}, {1, 3}, {{false, 1}, {false, 3}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XvfbServer server(800, 600);
        ClickRecorder observer(server.display());
        RealMouse mouse(server);
        for (const unsigned button : c.realMouse) mouse.Press(button);
        for (const unsigned button : c.killedKlikomat) PressAndDie(server, button);

        XTestButtonRequests requests(server);
        const auto input = OpenOn(server);
        input->GetCursorPos();
        using namespace std::chrono_literals;
        ASSERT_TRUE(requests.WaitForPointerQuery(10s));
        EXPECT_EQ(requests.buttons, c.requests);
        observer.Sync();
        EXPECT_EQ(observer.HeldButtons(), c.heldAfter);
    }
}

}  // namespace
}  // namespace klikomat
