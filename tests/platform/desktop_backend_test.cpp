// The backend chooser on the facts a session can present.
#include "platform/desktop_backend.h"

#include <gtest/gtest.h>

namespace klikomat {
namespace {

// One row drives both parameterised tests below: the first compares the choice and its reason with
// the row, the second reuses only the facts and the request to probe the portal question.
struct ChoiceCase {
    const char* name;
    SessionFacts facts;
    // Empty when the user named no backend, so the choice rests on the facts alone.
    std::optional<DesktopBackend> requested;
    // Empty when the chooser must refuse, which also turns on the checks of the refusal's wording.
    std::optional<DesktopBackend> chosen;
    const char* reasonHolds;  // a part of the reason (or of the refusal)
};

// The first flag says that the Wayland display answers. Wayland(true) is thus a session with the
// virtual pointer but neither portal nor X11 display; a display that does not answer has to be
// spelled out as SessionFacts.
SessionFacts Wayland(bool virtualPointer, bool portal = false, std::string x11 = "") {
    return {"wayland-1", std::move(x11), true, virtualPointer, portal};
}
SessionFacts X11Only() {
    return {"", ":0", false, false, false};
}

class ChooseDesktopBackendTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChooseDesktopBackendTest, ChoosesAndSaysWhy) {
    const ChoiceCase c = GetParam();
    const BackendChoice choice = ChooseDesktopBackend(c.facts, c.requested);
    EXPECT_EQ(choice.backend, c.chosen);
    // Only a fragment is matched, so the wording around it may change without touching the table.
    EXPECT_NE(choice.reason.find(c.reasonHolds), std::string::npos) << choice.reason;
    if (!choice.backend) {
        // A refusal is one sentence for the user.
        EXPECT_EQ(choice.reason.rfind("Klikomat: ", 0), 0u) << choice.reason;
        EXPECT_EQ(choice.reason.back(), '.');
        // A full stop followed by a space would start a second sentence; a dot inside a name does
        // not count.
        EXPECT_EQ(choice.reason.find(". "), std::string::npos) << choice.reason;
    }
}

// The command-line front end hands a session to the portal module when the
// portal would be asked: wherever the portal's answer changes the choice, it
// must be asked.
TEST_P(ChooseDesktopBackendTest, ThePortalIsAskedWhereItsAnswerCounts) {
    const ChoiceCase c = GetParam();
    // Both copies overwrite the row's own portal flag, so a row tests the same thing here
    // whichever value it carries.
    SessionFacts without = c.facts;
    without.remoteDesktopPortal = false;
    SessionFacts with = c.facts;
    with.remoteDesktopPortal = true;
    const bool answerCounts =
        ChooseDesktopBackend(without, c.requested).backend != ChooseDesktopBackend(with, c.requested).backend;
    // This holds in one direction only: asking without need is allowed here. For Wayland(false,
    // false, ":1") with no request, the choice goes from none to Portal, so the portal must be
    // asked.
    if (answerCounts) {
        EXPECT_TRUE(PortalWouldBeAsked(without, c.requested));
    }
    // And it is not asked where only X11 or the virtual pointer can be used.
    if (c.requested == DesktopBackend::X11 || c.requested == DesktopBackend::Wlroots || c.facts.virtualPointer) {
        // The right side is true only for a portal requested beside the virtual pointer; the other
        // rows that get here expect no question.
        EXPECT_EQ(PortalWouldBeAsked(without, c.requested), c.requested == DesktopBackend::Portal);
    }
}

// A requested backend is used or refused, never swapped: Wlroots on X11Only() gives no backend
// although :0 is there. The names become test name suffixes, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Sessions, ChooseDesktopBackendTest,
    ::testing::Values(
        ChoiceCase{"X11Session", X11Only(), std::nullopt, DesktopBackend::X11, "DISPLAY=:0"},
        ChoiceCase{"WlrootsSession", Wayland(true), std::nullopt, DesktopBackend::Wlroots,
                   "zwlr_virtual_pointer_manager_v1"},
        ChoiceCase{"WlrootsSessionWithXwayland", Wayland(true, false, ":1"), std::nullopt, DesktopBackend::Wlroots,
                   "native Wayland"},
        ChoiceCase{"PortalSession", Wayland(false, true), std::nullopt, DesktopBackend::Portal, "portal"},
        ChoiceCase{"NeitherProtocolNorPortal", Wayland(false, false, ":1"), std::nullopt, std::nullopt,
                   "neither the zwlr_virtual_pointer_manager_v1 protocol nor a remote desktop portal"},
        ChoiceCase{"WaylandDisplayNotAnswering", SessionFacts{"wayland-9", "", false, false, false}, std::nullopt,
                   std::nullopt, "cannot connect to the Wayland display WAYLAND_DISPLAY=wayland-9"},
        ChoiceCase{"StaleWaylandDisplayBesideX11", SessionFacts{"wayland-9", ":0", false, false, false},
                   std::nullopt, DesktopBackend::X11, "DISPLAY=:0"},
        ChoiceCase{"NoSessionAtAll", SessionFacts{}, std::nullopt, DesktopBackend::X11, "neither"},
        ChoiceCase{"X11AskedForUnderWayland", Wayland(true, false, ":1"), DesktopBackend::X11, DesktopBackend::X11,
                   "Xwayland"},
        ChoiceCase{"WlrootsAskedForOnX11", X11Only(), DesktopBackend::Wlroots, std::nullopt, "WAYLAND_DISPLAY is not set"},
        ChoiceCase{"WlrootsAskedForWithoutTheProtocol", Wayland(false, true), DesktopBackend::Wlroots, std::nullopt,
                   "does not offer the zwlr_virtual_pointer_manager_v1 protocol"},
        ChoiceCase{"PortalAskedFor", Wayland(false, true), DesktopBackend::Portal, DesktopBackend::Portal,
                   "--backend portal"},
        ChoiceCase{"PortalAskedForBesideTheVirtualPointer", Wayland(true, true), DesktopBackend::Portal,
                   DesktopBackend::Portal, "--backend portal"},
        ChoiceCase{"PortalAskedForWhereNoneAnswers", Wayland(false, false), DesktopBackend::Portal, std::nullopt,
                   "none answers on the session bus"},
        ChoiceCase{"Win32AskedFor", X11Only(), DesktopBackend::Win32, std::nullopt,
                   "Klikomat: the win32 backend is Windows' own."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BackendName, ReadsBackWhatItWrites) {
    // The list is written by hand, so a new backend is covered only once it is added here.
    for (DesktopBackend backend :
         {DesktopBackend::X11, DesktopBackend::Wlroots, DesktopBackend::Portal, DesktopBackend::Win32}) {
        EXPECT_EQ(ParseBackendName(BackendName(backend)), backend);
    }
    // Names are matched by case: the capitalised form is not accepted for the X11 backend.
    EXPECT_EQ(ParseBackendName("X11"), std::nullopt);
    EXPECT_EQ(ParseBackendName(""), std::nullopt);
}

}  // namespace
}  // namespace klikomat
