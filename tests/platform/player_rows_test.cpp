// The player module's table: the rows that the display's libraries reach.
// What they cannot choose without the portal goes to the portal module; what
// they choose is what every row would choose where no portal answers.
#include <gtest/gtest.h>

#include "platform/backend_table.h"
#include "platform/desktop_backend.h"

namespace klikomat {
namespace {

SessionFacts Wayland(bool virtualPointer, std::string x11 = "") {
    return {"wayland-1", std::move(x11), true, virtualPointer, false};
}

TEST(PlayerRows, ChooseWhatNeedsNoPortalAndHandOnTheRest) {
    const struct {
        const char* name;
        SessionFacts facts;
        std::optional<DesktopBackend> requested;
        bool chosenHere;
        std::optional<DesktopBackend> chosen;
        const char* reasonHolds;
    } cases[] = {
        {"X11Session", {"", ":0", false, false, false}, std::nullopt, true, DesktopBackend::X11, "DISPLAY=:0"},
        {"NoSessionAtAll", {}, std::nullopt, true, DesktopBackend::X11, "neither"},
        {"WlrootsSession", Wayland(true, ":1"), std::nullopt, true, DesktopBackend::Wlroots, "native Wayland"},
        {"StaleWaylandDisplayBesideX11", {"wayland-9", ":0", false, false, false}, std::nullopt, true,
         DesktopBackend::X11, "no Wayland compositor answers"},
        {"WlrootsAskedForOnX11", {"", ":0", false, false, false}, DesktopBackend::Wlroots, true, std::nullopt,
         "WAYLAND_DISPLAY is not set"},
        {"X11AskedForUnderWayland", Wayland(false, ":1"), DesktopBackend::X11, true, DesktopBackend::X11, "Xwayland"},
        {"Win32AskedFor", {"", ":0", false, false, false}, DesktopBackend::Win32, true, std::nullopt,
         "Windows' own"},
        // The portal module's: the portal may serve them, or says why none can.
        {"WaylandWithoutTheVirtualPointer", Wayland(false), std::nullopt, false, std::nullopt, ""},
        {"PortalAskedFor", Wayland(true), DesktopBackend::Portal, false, std::nullopt, ""},
        {"WaylandDisplayNotAnswering", {"wayland-9", "", false, false, false}, std::nullopt, false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChosenByTheseRows(c.facts, c.requested), c.chosenHere);
        if (!c.chosenHere) continue;
        const BackendChoice choice = ChooseDesktopBackend(c.facts, c.requested);
        EXPECT_EQ(choice.backend, c.chosen);
        EXPECT_NE(choice.reason.find(c.reasonHolds), std::string::npos) << choice.reason;
    }
}

TEST(PlayerRows, HoldNoPortalRow) {
    EXPECT_EQ(FindBackendRow(DesktopBackend::Portal), nullptr);
    for (const BackendRow* row : BackendTable()) {
        EXPECT_EQ(row->probeService, nullptr) << BackendName(row->backend);
    }
    EXPECT_NE(FindBackendRow(DesktopBackend::Wlroots), nullptr);
    EXPECT_NE(FindBackendRow(DesktopBackend::X11), nullptr);
}

}  // namespace
}  // namespace klikomat
