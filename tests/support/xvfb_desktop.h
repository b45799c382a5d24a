#pragma once

// A private 1024x768 Xvfb with a full-screen X window of our own recording
// what reaches it, for the suites that play programs on every desktop
// (player_settings_suite.h, player_actions_suite.h); Klikomat reaches it
// through XTest, asking nothing.
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/button_record.h"
#include "tests/support/child_process.h"
#include "tests/support/click_recorder.h"
#include "tests/support/pointer_record.h"
#include "tests/support/xvfb_server.h"

namespace klikomat::testing {

class XvfbDesktop {
public:
    static constexpr const char* kBeforePlay = "";
    static constexpr const char* kMaySayOnError = "";
    static constexpr bool kStampsShowHolds = true;
    static constexpr bool kMergesFastMoves = false;
    static constexpr bool kAnswerMovesThePointer = false;
    static constexpr bool kPlayerSeesThePointer = true;
    static constexpr const char* kBackend = "x11";
    // The server stamps an event when it handles it, so a press it handles
    // late on a busy machine looks held for less than it was.
    static constexpr long kStampLagMs = 100;

    XvfbDesktop() : m_server(1024, 768), m_recorder(m_server.display()) {}

    ChildProcess::Environment Environment() const { return {{"DISPLAY", m_server.display()}}; }
    std::unique_ptr<ChildProcess> StartPlayer(const std::vector<std::string>& arguments) const {
        return std::make_unique<ChildProcess>(arguments, Environment());
    }

    // Once the player has exited its requests have all been handled: after a
    // round trip every event they caused is here. Each gives what came since
    // its last call.
    std::vector<ButtonRecord> Buttons(std::size_t) {
        m_recorder.Sync();
        return std::exchange(m_recorder.records, {});
    }
    // At least count presses, releases and wheel notches, and whatever came
    // with them, also while the player runs.
    std::vector<PointerRecord> Pointer(std::size_t count) {
        m_recorder.WaitUntil([&](const auto&) { return Happenings(m_recorder.pointer) >= count; },
                             std::chrono::seconds(30));
        m_recorder.Sync();
        return std::exchange(m_recorder.pointer, {});
    }

    // Puts the pointer there by the server's own request; what it caused is
    // taken in and left out of the next Pointer().
    void PlacePointer(int x, int y) {
        m_recorder.WarpPointer(x, y);
        m_recorder.Sync();
        const ClickRecorder::PointerState state = m_recorder.QueryPointer();
        if (state.x != x || state.y != y) throw std::runtime_error("the pointer did not go where it was put");
        m_recorder.pointer.clear();
    }

private:
    XvfbServer m_server;
    ClickRecorder m_recorder;
};

}  // namespace klikomat::testing
