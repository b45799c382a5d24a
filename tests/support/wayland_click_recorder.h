#pragma once

// Starts the tests' native Wayland click recorder (WAYLAND_CLICK_RECORDER,
// which the including target defines) on a compositor.
#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/button_record.h"
#include "tests/support/child_process.h"
#include "tests/support/pointer_record.h"
#include "tests/support/wayland_compositor.h"

namespace klikomat::testing {

// The recorder, started on the compositor and shown on every output.
class WaylandClickRecorder {
public:
    explicit WaylandClickRecorder(const WaylandCompositor& compositor)
        : m_process({WAYLAND_CLICK_RECORDER}, compositor.Environment()) {
        using namespace std::chrono_literals;
        if (!m_process.WaitForOutput("ready\n", 10s)) throw std::runtime_error("recorder: " + m_process.err);
    }

    // The button lines so far, without their times: "press 1 at 10,20".
    std::string Buttons() {
        std::string text;
        for (const ButtonRecord& r : Records()) {
            text += std::string(r.press ? "press " : "release ") + std::to_string(r.button) + " at " +
                    std::to_string(r.x) + "," + std::to_string(r.y) + "\n";
        }
        return text;
    }
    // The button events so far, with the compositor's time stamps.
    std::vector<ButtonRecord> Records() {
        std::vector<ButtonRecord> records;
        std::istringstream lines(m_process.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind;
            ButtonRecord record;
            words >> kind >> record.button >> record.x >> record.y >> record.serverTime;
            if (kind != "press" && kind != "release") continue;
            record.press = kind == "press";
            records.push_back(record);
        }
        return records;
    }
    // Everything the pointer did so far.
    std::vector<PointerRecord> Pointer() { return ParsePointerLines(m_process.out); }
    // The last place the pointer was seen at, "x,y".
    std::string LastMotion() {
        std::string last;
        std::istringstream lines(m_process.out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind, x, y;
            words >> kind >> x >> y;
            if (kind == "motion") last = x + "," + y;
        }
        return last;
    }
    bool WaitForButtons(std::size_t count, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Records().size() < count) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            m_process.WaitForOutput("\n\n", std::chrono::milliseconds(20));  // reads what came meanwhile
        }
        return true;
    }
    // Until done holds for everything the pointer did so far.
    bool WaitForPointer(const std::function<bool(const std::vector<PointerRecord>&)>& done,
                        std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done(Pointer())) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            m_process.WaitForOutput("\n\n", std::chrono::milliseconds(20));  // reads what came meanwhile
        }
        return true;
    }
    // Takes in what the recorder printed in the next moment.
    void Settle() { m_process.WaitForOutput("\n\n", std::chrono::milliseconds(300)); }

private:
    ChildProcess m_process;
};

}  // namespace klikomat::testing
