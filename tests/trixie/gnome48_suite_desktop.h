#pragma once

// GNOME 48 of the Debian 13 system (headless mutter and its portal, which
// keeps a permission) with a full-screen native Wayland window of ours
// recording what reaches it, for the suites that play programs on every
// desktop (player_settings_suite.h, player_actions_suite.h). The permission
// is given once, when the desktop starts; the suites' runs then play without
// the question, the pointer left where it was put.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/mutter_desktop.h"
#include "tests/support/portal_suite_desktops.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wayland_click_recorder.h"
#include "tests/trixie/consent_dialog.h"

namespace klikomat::testing {

class Gnome48PortalDesktop {
public:
    static constexpr const char* kBackend = "portal";
    // Allowed once when the desktop starts: later runs restore that session
    // without a question, and say nothing of one.
    static constexpr const char* kBeforePlay = "";
    // mutter without gnome-shell has no shortcuts portal that binds.
    static constexpr const char* kMaySayOnError =
        "Stop key F8 was not bound by the desktop; Klikomat --stop still stops the run\n";
    // As mutter 43's: stamped when mutter gets to the event, not when it was sent.
    static constexpr bool kStampsShowHolds = false;
    static constexpr long kStampLagMs = 0;
    static constexpr bool kMergesFastMoves = true;
    static constexpr bool kAnswerMovesThePointer = false;
    // --play on the portal watches no screen cast: it knows only where it
    // put the pointer itself (a drag from where another put it started its
    // way at 0,0).
    static constexpr bool kPlayerSeesThePointer = false;

    // The test's pointer comes before the recorder: mutter drops the first
    // press of a new pointer.
    Gnome48PortalDesktop()
        : m_recorder((m_desktop.Pointer(), m_desktop.Environment()), RecorderSurface::Window), m_takings(m_recorder) {
        AllowOnce();
    }

    std::unique_ptr<ChildProcess> StartPlayer(const std::vector<std::string>& arguments) const {
        return std::make_unique<ChildProcess>(arguments, m_desktop.Environment());
    }
    std::vector<ButtonRecord> Buttons(std::size_t count) { return m_takings.Buttons(count); }
    std::vector<PointerRecord> Pointer(std::size_t count) { return m_takings.Pointer(count); }
    void PlacePointer(int x, int y) {
        m_desktop.MovePointer(x, y);
        if (!m_takings.AwaitPointerAt(x, y, std::chrono::seconds(30))) {
            throw std::runtime_error("the recorder never saw the pointer at " + RecorderTakings::Place(x, y));
        }
    }

private:
    // A run that moves the pointer to the middle, its question answered once
    // it has opened (the parked pointer leaves the recorder for it); asked
    // again when the answer missed the switch while the dialog still opened,
    // as a user would start again. What it did is left out of the takings.
    void AllowOnce() {
        using namespace std::chrono_literals;
        TempDir dir;
        const std::string file = WriteProgramFile(dir, {{1, 512, 384, 1, 1, MouseAction::MoveOnly}});
        std::string err;
        for (int ask = 0; ask < 3; ++ask) {
            const std::size_t parked = ParkOnTheDialogMargin(m_desktop, [&] { return m_recorder.Output(); });
            ChildProcess player({KLIKOMAT_EXECUTABLE, "--play", file, "--backend", kBackend, "--rounds", "1"},
                                m_desktop.Environment());
            if (!m_recorder.WaitUntil(
                    [&](const std::string& out) { return DialogShown(out, parked) != std::string::npos; }, 30s)) {
                throw std::runtime_error("the portal's question never showed: " + player.err);
            }
            m_desktop.GiveConsent();
            const std::optional<int> status = player.Wait(60s);
            err = player.err;
            if (status == 0) {
                if (!m_takings.AwaitPointerAt(512, 384, 30s)) throw std::runtime_error("the first run moved nothing");
                return;
            }
            if (err.find(kScreenOnly) == std::string::npos) break;
        }
        throw std::runtime_error("the first run was not allowed: " + err);
    }

    MutterDesktop m_desktop;
    WaylandClickRecorder m_recorder;
    RecorderTakings m_takings;
};

}  // namespace klikomat::testing
