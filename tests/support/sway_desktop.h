#pragma once

// A private headless sway with one 1024x768 output, a mouse of the test's
// own and a native Wayland client of ours recording what reaches it
// (WAYLAND_CLICK_RECORDER, which the including target defines), for the
// suites that play programs on every desktop (player_settings_suite.h,
// player_actions_suite.h); Klikomat reaches it through the wlroots virtual
// pointer, asking nothing.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/button_record.h"
#include "tests/support/child_process.h"
#include "tests/support/pointer_record.h"
#include "tests/support/wayland_click_recorder.h"
#include "tests/support/wayland_compositor.h"
#include "tests/support/wayland_mouse.h"

namespace klikomat::testing {

class SwayDesktop {
public:
    static constexpr const char* kBeforePlay = "";
    static constexpr const char* kMaySayOnError = "";
    static constexpr bool kStampsShowHolds = true;
    static constexpr bool kMergesFastMoves = false;
    static constexpr bool kAnswerMovesThePointer = false;
    static constexpr bool kPlayerSeesThePointer = true;
    static constexpr const char* kBackend = "wlroots";
    // The compositor passes on the time the virtual pointer's client gives
    // each event, which Klikomat takes as it sends it.
    static constexpr long kStampLagMs = 0;
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    // The mouse comes first: the recorder has its pointer before any player
    // adds a device of its own, and misses nothing the player does first.
    SwayDesktop()
        : m_sway({HeadlessOutput{0, 0, kWidth, kHeight, 1}}), m_mouse(m_sway), m_recorder(m_sway.Environment()) {}

    ChildProcess::Environment Environment() const { return m_sway.Environment(); }
    std::unique_ptr<ChildProcess> StartPlayer(const std::vector<std::string>& arguments) const {
        return std::make_unique<ChildProcess>(arguments, Environment());
    }

    std::vector<ButtonRecord> Buttons(std::size_t count) { return m_takings.Buttons(count); }
    // At least count presses, releases and wheel notches, also while the
    // player runs.
    std::vector<PointerRecord> Pointer(std::size_t count) { return m_takings.Pointer(count); }

    // Puts the pointer there with the test's mouse, once the recorder has
    // seen it go there; that move is left out of the next Pointer().
    void PlacePointer(int x, int y) {
        m_mouse.MoveTo(x, y, kWidth, kHeight);
        if (!m_takings.AwaitPointerAt(x, y, std::chrono::seconds(30))) {
            throw std::runtime_error("the recorder never saw the pointer at " + RecorderTakings::Place(x, y));
        }
    }

private:
    SwayServer m_sway;
    WaylandMouse m_mouse;
    WaylandClickRecorder m_recorder;
    RecorderTakings m_takings{m_recorder};
};

}  // namespace klikomat::testing
