// The installed Klikomat --play on today's desktops, run inside the Debian 13
// system of scripts/trixie_root.sh: GNOME 48 (headless mutter with its portal)
// and KDE Plasma 6 (a virtual kwin_wayland with its portal). The clicks are
// seen by a full-screen Wayland window of the test's own; the desktop's
// consent dialog is answered by the test, and refused when a kept
// permission should have made it unnecessary.
#include <gtest/gtest.h>
#include <gio/gio.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/kde_desktop.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland_click_recorder.h"
#include "tests/trixie/consent_dialog.h"

namespace klikomat {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;
using testing::KdeDesktop;
using testing::MutterDesktop;
using testing::PrivateDesktop;
using testing::TempDir;
using testing::WaylandClickRecorder;
using Event = testing::ProgramEvent;

constexpr char kWaiting[] = "Waiting for permission to control the pointer\n";
// Where the desktop has no shortcuts portal that binds (mutter without
// gnome-shell), --play says so and plays on.
constexpr char kStopKeyNotBound[] = "Stop key F8 was not bound by the desktop; Klikomat --stop still stops the run\n";

std::vector<std::string> Klikomat(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), KLIKOMAT_EXECUTABLE);
    return arguments;
}

// Standard error with nothing but what the desktop's missing stop key adds.
::testing::AssertionResult NoErrors(const std::string& err) {
    if (err.empty() || err == kStopKeyNotBound) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << err;
}

std::string TokenFile(const PrivateDesktop& desktop) {
    for (const auto& [name, value] : desktop.Environment()) {
        if (name == "XDG_STATE_HOME") return value + "/klikomat/portal-restore-token";
    }
    return "";
}

std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The user's answer to the desktop's question, each time it shows.
enum class Answer { Allow, Refuse };

// One --play of the file with the given options; whether the desktop asked
// (the recorder loses its activation to the question) and the player's
// status. Allow answers the question; Refuse cancels it, as a user would who
// had already said yes once.
struct PlayResult {
    bool asked = false;
    std::optional<int> status;
    std::string out;
    std::string err;
};

PlayResult PlayOnce(MutterDesktop& desktop, WaylandClickRecorder& recorder, const std::vector<std::string>& arguments,
                    Answer answer) {
    PlayResult result;
    const auto read = [&] { return recorder.Output(); };
    const std::size_t parked = testing::ParkOnTheDialogMargin(desktop, read);
    const std::size_t clicksBefore = recorder.Buttons().size();
    ChildProcess player(Klikomat(arguments), desktop.Environment());
    // Either the question shows, or the clicks come without it, or the
    // player ends without either.
    recorder.WaitUntil(
        [&](const std::string& out) {
            return testing::DialogShown(out, parked) != std::string::npos ||
                   testing::RecordedButtons(out).size() > clicksBefore || player.WaitForExit(0ms).has_value();
        },
        20s);
    const std::size_t asked = testing::DialogShown(recorder.Output(), parked);
    result.asked = asked != std::string::npos;
    if (result.asked) {
        if (answer == Answer::Allow) {
            desktop.GiveConsent();
        } else {
            // Cancel again while the question stays: on a busy machine the
            // first click can come before the dialog takes clicks.
            for (int attempt = 0; attempt < 5; ++attempt) {
                desktop.RefuseConsent();
                if (recorder.WaitUntil(
                        [&](const std::string& out) { return out.find("\nactivated\n", asked) != std::string::npos; },
                        8s)) {
                    break;
                }
            }
        }
    }
    result.status = player.Wait(30s);
    result.out = player.out;
    result.err = player.err;
    return result;
}

// The same, asked again (at most twice more) when the answer missed the
// switch, as a user would start again who had seen it still off.
PlayResult Play(MutterDesktop& desktop, WaylandClickRecorder& recorder, const std::vector<std::string>& arguments,
                Answer answer) {
    PlayResult result = PlayOnce(desktop, recorder, arguments, answer);
    for (int again = 0; again < 2 && result.asked && answer == Answer::Allow &&
                        result.err.find(testing::kScreenOnly) != std::string::npos;
         ++again) {
        result = PlayOnce(desktop, recorder, arguments, answer);
    }
    return result;
}

class PlayerOnGnome48 : public ::testing::Test {
protected:
    void SetUp() override {
        m_desktop = std::make_unique<MutterDesktop>();
        // The test's pointer comes before any question: mutter drops the
        // first press of a new pointer.
        m_desktop->Pointer();
        m_recorder = std::make_unique<WaylandClickRecorder>(m_desktop->Environment(), testing::RecorderSurface::Window);
        m_file = testing::WriteProgramFile(m_dir, {{1, 500, 400, 1, 1, MouseAction::LeftClick}});
    }

    // The presses and releases seen since the given count of them.
    std::string ClicksAfter(std::size_t count) { return m_recorder->Buttons().substr(count); }

    TempDir m_dir;
    std::unique_ptr<MutterDesktop> m_desktop;
    // The program clicking once at (500,400), two rounds.
    PlayResult PlayTwoRounds(Answer answer) {
        return Play(*m_desktop, *m_recorder, {"--play", m_file, "--rounds", "2"}, answer);
    }

    std::unique_ptr<WaylandClickRecorder> m_recorder;
    std::string m_file;
};

constexpr char kTwoRounds[] = "Executing event: 1\nExecuting event: 1\nEvent Execution Stopped\n";
constexpr char kTwoClicks[] = "press 1 at 500,400\nrelease 1 at 500,400\npress 1 at 500,400\nrelease 1 at 500,400\n";

// GNOME 48 asks once: the permission is kept (the token in the user's state
// folder, readable by the user alone), and a second --play clicks without
// asking; had the desktop asked again, the test's refusal would have ended it.
TEST_F(PlayerOnGnome48, AsksOnceAndASecondRunPlaysWithoutAsking) {
    const PlayResult first = PlayTwoRounds(Answer::Allow);
    ASSERT_TRUE(first.asked) << first.out << first.err;
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(NoErrors(first.err));
    EXPECT_TRUE(first.out.starts_with(kWaiting)) << first.out;
    EXPECT_EQ(ClicksAfter(0), kTwoClicks);
    const std::string token = Trimmed(testing::ReadBytes(TokenFile(*m_desktop)));
    ASSERT_FALSE(token.empty()) << "no token was kept";
    struct stat info {};
    ASSERT_EQ(stat(TokenFile(*m_desktop).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::size_t seen = m_recorder->Buttons().size();
    const PlayResult second = PlayTwoRounds(Answer::Refuse);
    EXPECT_FALSE(second.asked) << "the desktop asked again";
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(NoErrors(second.err));
    // Nothing was asked, so nothing is said to wait for.
    EXPECT_EQ(second.out, kTwoRounds);
    EXPECT_EQ(ClicksAfter(seen), kTwoClicks);
    EXPECT_FALSE(Trimmed(testing::ReadBytes(TokenFile(*m_desktop))).empty());
}

// Drops the desktop's record of a kept permission, as the user's revoking it
// in the desktop's settings does.
void Revoke(const PrivateDesktop& desktop, const std::string& token) {
    GError* error = nullptr;
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        desktop.BusAddress().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(bus, nullptr) << error->message;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.impl.portal.PermissionStore", "/org/freedesktop/impl/portal/PermissionStore",
        "org.freedesktop.impl.portal.PermissionStore", "Delete", g_variant_new("(ss)", "remote-desktop", token.c_str()),
        nullptr, G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    EXPECT_NE(reply, nullptr) << (error != nullptr ? error->message : "");
    if (reply != nullptr) g_variant_unref(reply);
    g_clear_error(&error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
}

// A kept token the desktop does not accept (revoked, never its own, garbled,
// not even text, or an empty file) is no error: it is removed, the desktop
// asks once, the run clicks once allowed, and the new token replaces the old
// one; the next run then plays without asking.
enum class Stale { Revoked, Unknown, Garbled, NotText, Empty };
class StaleTokenOnGnome48 : public PlayerOnGnome48, public ::testing::WithParamInterface<Stale> {};

TEST_P(StaleTokenOnGnome48, IsRemovedAndTheDesktopAsksOnce) {
    std::filesystem::create_directories(std::filesystem::path(TokenFile(*m_desktop)).parent_path());
    std::string stale;
    switch (GetParam()) {
    case Stale::Revoked: {
        const PlayResult first = PlayTwoRounds(Answer::Allow);
        ASSERT_EQ(first.status, 0) << first.err;
        ASSERT_TRUE(m_recorder->WaitUntil(
                        [&](const std::string& out) { return testing::RecordedButtons(out) == kTwoClicks; }, 10s))
            << m_recorder->Output();
        stale = Trimmed(testing::ReadBytes(TokenFile(*m_desktop)));
        ASSERT_FALSE(stale.empty());
        Revoke(*m_desktop, stale);
        break;
    }
    case Stale::Unknown:
        stale = "4a1d2c6e-0000-4000-8000-00000000dead";
        break;
    case Stale::Garbled:
        stale = "4a1d2c6e-0000-4000-8000-00000000de#?";
        break;
    case Stale::NotText:
        stale = "\xff\xfe\x01 not text";
        break;
    case Stale::Empty:
        break;
    }
    if (GetParam() != Stale::Revoked) testing::WriteBytes(TokenFile(*m_desktop), stale.empty() ? "" : stale + "\n");

    const std::size_t seen = m_recorder->Buttons().size();
    const PlayResult again = PlayTwoRounds(Answer::Allow);
    EXPECT_TRUE(again.asked) << "the desktop did not ask";
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(NoErrors(again.err));
    EXPECT_EQ(again.out, std::string(kWaiting) + kTwoRounds);
    EXPECT_EQ(ClicksAfter(seen), kTwoClicks);
    const std::string kept = Trimmed(testing::ReadBytes(TokenFile(*m_desktop)));
    EXPECT_FALSE(kept.empty());
    EXPECT_NE(kept, stale);

    // Had the desktop asked again, the refusal would have ended the run.
    const std::size_t before = m_recorder->Buttons().size();
    const PlayResult next = PlayTwoRounds(Answer::Refuse);
    EXPECT_FALSE(next.asked) << "the desktop asked again";
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(NoErrors(next.err));
    EXPECT_EQ(next.out, kTwoRounds);
    EXPECT_EQ(ClicksAfter(before), kTwoClicks);
}
INSTANTIATE_TEST_SUITE_P(Tokens, StaleTokenOnGnome48,
                         ::testing::Values(Stale::Revoked, Stale::Unknown, Stale::Garbled, Stale::NotText,
                                           Stale::Empty),
                         [](const auto& info) {
                             switch (info.param) {
                             case Stale::Revoked:
                                 return "Revoked";
                             case Stale::Unknown:
                                 return "Unknown";
                             case Stale::Garbled:
                                 return "Garbled";
                             case Stale::NotText:
                                 return "NotText";
                             case Stale::Empty:
                                 return "Empty";
                             }
                             return "";
                         });

// Plasma 6's KWin casts the screen only where it renders with OpenGL, on a
// GPU; without a cast its portal opens no remote-desktop session at all.
bool KdeCastsTheScreen(const KdeDesktop& desktop) {
    return desktop.Log("portal-kde").find("zkde_screencast_unstable_v1 does not seem to be available") ==
           std::string::npos;
}

// Plasma asks nobody before a host program's session: every action lands on
// its taught pixel at once, and a second run does the same.
TEST(PlayerOnPlasma6, ClicksItsTaughtPixelsInEachRun) {
    const std::vector<Event> events = {
        {1, 300, 200, 1, 1, MouseAction::LeftClick},
        {2, 1023, 767, 1, 1, MouseAction::RightClick},
        {3, 17, 401, 1, 1, MouseAction::LeftDoubleClick},
    };
    const std::string expected = testing::ExpectedButtons(events);
    KdeDesktop desktop;
    WaylandClickRecorder recorder(desktop.Environment(), testing::RecorderSurface::Window);
    TempDir dir;
    const std::string file = testing::WriteProgramFile(dir, events);
    for (int run = 1; run <= 2; ++run) {
        ChildProcess player(Klikomat({"--play", file, "--rounds", "1"}), desktop.Environment());
        const std::optional<int> status = player.Wait(40s);
        if (status == 1 && !KdeCastsTheScreen(desktop)) {
            GTEST_SKIP() << "KWin offers no screen cast here (it needs OpenGL on a GPU's render node, /dev/dri), "
                            "so its portal opens no remote-desktop session: "
                         << player.err;
        }
        ASSERT_EQ(status, 0) << player.err;
        EXPECT_TRUE(NoErrors(player.err));
        std::string all;
        for (int i = 0; i < run; ++i) all += expected;
        EXPECT_TRUE(
            recorder.WaitUntil([&](const std::string& out) { return testing::RecordedButtons(out) == all; }, 10s))
            << "run " << run << ":\n" << recorder.Output();
    }
}

}  // namespace
}  // namespace klikomat
