#pragma once

// The private portal desktops, headless mutter (mutter_desktop.h) and KDE
// Plasma (kde_desktop.h), each with a full-screen native Wayland window of
// ours recording what reaches it (wayland_click_recorder.h), for the suites
// that play programs on every desktop (player_settings_suite.h,
// player_actions_suite.h); Klikomat reaches them through the remote-desktop
// portal, which asks first.
#include <chrono>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/button_record.h"
#include "tests/support/child_process.h"
#include "tests/support/kde_desktop.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/pointer_record.h"
#include "tests/support/wayland_click_recorder.h"

namespace klikomat::testing {

// What the player says while the desktop asks.
inline constexpr char kWaitingForPermission[] = "Waiting for permission to control the pointer\n";

// Headless mutter through its portal: every run asks (RemoteDesktop 1 keeps
// no permission), and the test answers with a pointer of mutter's own,
// which the answer leaves on the dialog's Share button.
class MutterPortalDesktop {
public:
    static constexpr const char* kBackend = "portal";
    static constexpr const char* kBeforePlay = kWaitingForPermission;
    static constexpr const char* kMaySayOnError = "";
    // mutter stamps an event when its input thread gets to it, after the
    // portal's call has returned: on a busy machine a press was seen stamped
    // with its release, 300 ms after it was sent.
    static constexpr bool kStampsShowHolds = false;
    static constexpr long kStampLagMs = 0;
    static constexpr bool kMergesFastMoves = true;
    static constexpr bool kAnswerMovesThePointer = true;
    // --play on the portal watches no screen cast: it knows only where it
    // put the pointer itself (a drag from where another put it started its
    // way at 0,0).
    static constexpr bool kPlayerSeesThePointer = false;

    // The test's pointer comes before the recorder: mutter drops the first
    // press of a new pointer, and the next of the others when one goes.
    MutterPortalDesktop()
        : m_recorder((m_desktop.Pointer(), m_desktop.Environment()), RecorderSurface::Window), m_takings(m_recorder) {}

    // Asked again (at most twice more) when the answer missed the switch,
    // clicked while the dialog still opened: the run then ends saying it,
    // and a user would start again.
    std::unique_ptr<ChildProcess> StartPlayer(const std::vector<std::string>& arguments) {
        using namespace std::chrono_literals;
        for (int ask = 0;; ++ask) {
            auto player = StartAndAllow(arguments);
            // Allowed, it plays; not, it ends.
            if (player->WaitUntil([&] { return player->out.find("Executing event") != std::string::npos; }, 60s) ||
                ask == 2) {
                return player;
            }
            player->Wait(30s);
            if (player->err.find("shared the screen but not the pointer") == std::string::npos) return player;
        }
    }

    std::vector<ButtonRecord> Buttons(std::size_t count) { return m_takings.Buttons(count); }
    // Without the answer's own moves: the pointer going to the Share button
    // before the player acts.
    std::vector<PointerRecord> Pointer(std::size_t count) {
        std::vector<PointerRecord> taken = m_takings.Pointer(count);
        const ConsentDialogLayout& dialog = m_desktop.Pointer().Dialog();
        std::erase_if(taken, [&, acted = false](const PointerRecord& r) mutable {
            acted = acted || r.kind != PointerRecord::Kind::Move;
            return !acted && r.x == dialog.shareX && r.y == dialog.shareY;
        });
        return taken;
    }
    void PlacePointer(int x, int y) {
        m_desktop.MovePointer(x, y);
        if (!m_takings.AwaitPointerAt(x, y, std::chrono::seconds(30))) {
            throw std::runtime_error("the recorder never saw the pointer at " + RecorderTakings::Place(x, y));
        }
    }

private:
    std::unique_ptr<ChildProcess> StartAndAllow(const std::vector<std::string>& arguments) {
        using namespace std::chrono_literals;
        const std::size_t before = m_recorder.Output().size();
        auto player = std::make_unique<ChildProcess>(arguments, m_desktop.Environment());
        // Said before it asks; one that does not ask fails as it will.
        if (!player->WaitForOutput(kBeforePlay, 20s)) return player;
        // The question shows: the recorder loses its activation to it.
        const auto asked = [&](const std::string& out) {
            return out.find("deactivated\n", before) != std::string::npos;
        };
        if (!m_recorder.WaitUntil(asked, 20s)) {
            throw std::runtime_error("the portal's question never showed: " + player->err);
        }
        m_desktop.GiveConsent();
        return player;
    }

    MutterDesktop m_desktop;
    WaylandClickRecorder m_recorder;
    RecorderTakings m_takings;
};

// KDE's portal passes a notch on as a plain axis value, 15 to the notch as a
// wheel's, with no discrete steps: such a line counts as that many notches of
// the wheel. Any other stays as it came.
inline std::vector<PointerRecord> KdePointerLines(const std::string& output) {
    constexpr int kNotch = 15;
    std::string lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, source;
        int stepsDown = 0, stepsRight = 0, x = 0, y = 0;
        double down = 0, right = 0;
        words >> kind >> stepsDown >> stepsRight >> x >> y >> source >> down >> right;
        const auto notches = [](double value) {
            const long whole = std::lround(value);
            return whole == value && whole % kNotch == 0 ? static_cast<int>(whole / kNotch) : 0;
        };
        if (kind == "scroll" && words && stepsDown == 0 && stepsRight == 0 && (down != 0 || right != 0) &&
            notches(down) * kNotch == down && notches(right) * kNotch == right) {
            std::ostringstream notched;
            notched << "scroll " << notches(down) << " " << notches(right) << " " << x << " " << y << " wheel " << down
                    << " " << right;
            line = notched.str();
        }
        lines += line + "\n";
    }
    return ParsePointerLines(lines);
}

// KDE Plasma 5.27 through its portal: a host program's session is not asked
// about. The test puts the pointer with a pointer of the portal's own, which
// moves by distances only.
class KdePortalDesktop {
public:
    static constexpr const char* kBackend = "portal";
    // KDE asks nothing, so nothing is said to wait for.
    static constexpr const char* kBeforePlay = "";
    static constexpr const char* kMaySayOnError = "";
    // KWin stamps an event when it handles the portal's call.
    static constexpr bool kStampsShowHolds = true;
    static constexpr long kStampLagMs = 100;
    static constexpr bool kMergesFastMoves = false;
    static constexpr bool kAnswerMovesThePointer = false;
    // --play on the portal watches no screen cast: it knows only where it
    // put the pointer itself (a drag from where another put it started its
    // way at 0,0).
    static constexpr bool kPlayerSeesThePointer = false;

    KdePortalDesktop()
        : m_recorder(m_desktop.Environment(), RecorderSurface::Window), m_takings(m_recorder, KdePointerLines) {}

    std::unique_ptr<ChildProcess> StartPlayer(const std::vector<std::string>& arguments) const {
        return std::make_unique<ChildProcess>(arguments, m_desktop.Environment());
    }

    std::vector<ButtonRecord> Buttons(std::size_t count) { return m_takings.Buttons(count); }
    std::vector<PointerRecord> Pointer(std::size_t count) { return m_takings.Pointer(count); }

    // Moves by what is left to go until the recorder sees the pointer there;
    // what came until then is left out of the next Pointer().
    void PlacePointer(int x, int y) {
        using namespace std::chrono_literals;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::string last = m_takings.LastPlace();
            if (last == RecorderTakings::Place(x, y)) {
                m_takings.AwaitPointerAt(x, y, 0ms);
                return;
            }
            int fromX = 0, fromY = 0;
            char comma = 0;
            std::istringstream place(last);
            // Not seen yet: any move brings it into the recorder's view.
            const bool seen = static_cast<bool>(place >> fromX >> comma >> fromY);
            m_desktop.Devices().MovePointerBy(seen ? x - fromX : 1, seen ? y - fromY : 1);
            m_takings.AwaitPointerAway(last, 10s);
        }
        throw std::runtime_error("the pointer did not go to " + RecorderTakings::Place(x, y) + " (last seen at " +
                                 m_takings.LastPlace() + ")");
    }

private:
    KdeDesktop m_desktop;
    WaylandClickRecorder m_recorder;
    RecorderTakings m_takings;
};

}  // namespace klikomat::testing
