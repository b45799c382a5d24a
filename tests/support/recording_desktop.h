#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "playback/mouse_input.h"
#include "playback/run_view.h"

namespace klikomat::testing {

// A window and desktop that record every call the scheduler makes, one line
// each, in the form the dry run prints (without the time).
class RecordingDesktop final : public RunView, public MouseInput {
public:
    std::vector<std::string> calls;
    ScreenPoint cursor;

    std::vector<std::string> Take() { return std::exchange(calls, {}); }

    void ShowCursorPosition(const std::string& text) override { calls.push_back("cursor " + text); }
    void ShowStatus(const std::string& text) override { calls.push_back("status " + text); }
    void ShowEvent(int n) override { calls.push_back("show " + std::to_string(n)); }
    void SetEditingEnabled(bool enabled) override { calls.push_back(enabled ? "editing 1" : "editing 0"); }
    void ShowMessage(const std::string& text) override { calls.push_back("message " + text); }
    void ArmTimer(std::uint32_t milliseconds) override { calls.push_back("timer " + std::to_string(milliseconds)); }

    void mouse_event(std::uint32_t flags, std::int32_t dx, std::int32_t dy, std::int32_t data,
                     std::uintptr_t extra) override {
        char line[96];
        std::snprintf(line, sizeof line, "mouse_event 0x%04x %d %d", flags, dx, dy);
        // A wheel's turn is its data, printed as the dry run prints it; no
        // other call has any.
        const bool wheel = (flags & (kMouseWheel | kMouseHWheel)) != 0;
        calls.push_back(wheel ? std::string(line) + ' ' + std::to_string(data) : std::string(line));
        if ((data != 0 && !wheel) || extra != 0) calls.push_back("unexpected wheel data or extra info");
    }
    void Sleep(std::uint32_t milliseconds) override { calls.push_back("sleep " + std::to_string(milliseconds)); }
    ScreenPoint GetCursorPos() override { return cursor; }
    ScreenSize GetScreenSize() override { return {1024, 768}; }
};

}  // namespace klikomat::testing
