#pragma once

// The tests' native Wayland click recorder (WAYLAND_CLICK_RECORDER, which the
// including target defines; tests/wayland/wayland_click_recorder_main.cpp)
// started on a desktop, and what it printed. Every query first syncs with
// it: the recorder answers once a round trip to the compositor is done, so
// whatever the compositor had delivered by then is in the answer.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/button_record.h"
#include "tests/support/child_process.h"
#include "tests/support/pointer_record.h"

namespace klikomat::testing {

// Which surface the recorder shows.
enum class RecorderSurface {
    Layer,   // a top-layer surface on every output, above ordinary windows (sway)
    Window,  // one full-screen window, which says when it loses the activation (mutter, KWin)
};

// The recorder's press and release lines as "press 1 at X,Y", as
// ExpectedButtons writes them.
inline std::string RecordedButtons(const std::string& output) {
    std::string text;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, button, x, y;
        words >> kind >> button >> x >> y;
        if (kind == "press" || kind == "release") text += kind + " " + button + " at " + x + "," + y + "\n";
    }
    return text;
}

class WaylandClickRecorder {
public:
    // Shown on the desktop of environment; limit ends it after that many
    // presses and releases.
    explicit WaylandClickRecorder(const ChildProcess::Environment& environment,
                                  RecorderSurface surface = RecorderSurface::Layer, int limit = -1)
        : m_process(Arguments(surface, limit), environment, Options()) {
        using namespace std::chrono_literals;
        const char* shown = surface == RecorderSurface::Window ? "activated\n" : "ready\n";
        if (!m_process.WaitForOutput(shown, 20s)) throw std::runtime_error("recorder: " + m_process.err);
    }

    // Takes in everything the compositor had sent the recorder when it
    // answered; once the recorder has ended, whatever it printed.
    void Sync() {
        using namespace std::chrono_literals;
        const std::string id = std::to_string(++m_syncs);
        if (!m_process.Write("sync " + id + "\n")) {
            m_process.Wait(10s);
            return;
        }
        if (!m_process.WaitForOutput("synced " + id + "\n", 30s) && !m_process.Wait(10s)) {
            throw std::runtime_error("the recorder did not answer a sync: " + m_process.err);
        }
    }

    // Everything it printed, after a sync.
    const std::string& Output() {
        Sync();
        return m_process.out;
    }
    // The presses and releases, "press 1 at 10,20" a line, after a sync.
    std::string Buttons() { return RecordedButtons(Output()); }
    // The button events with the compositor's time stamps, after a sync.
    std::vector<ButtonRecord> Records() { return ParseButtons(Output()); }
    // Everything the pointer did, after a sync.
    std::vector<PointerRecord> Pointer() { return ParsePointerLines(Output()); }
    // The last place the pointer was seen at, "x,y", after a sync.
    std::string LastMotion() {
        std::string last;
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind, x, y;
            words >> kind >> x >> y;
            if (kind == "motion") last = x + "," + y;
        }
        return last;
    }

    // Until ready() holds for what it printed, reading as it comes; false
    // at the limit or when it ended first.
    bool WaitUntil(const std::function<bool(const std::string&)>& ready, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        if (m_process.WaitUntil([&] { return ready(m_process.out); }, limit)) return true;
        // Ended: what it printed last may still be in the pipe.
        using std::chrono::milliseconds;
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
        m_process.Wait(std::max(left, milliseconds(0)));
        return ready(m_process.out);
    }
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
        return WaitUntil([&](const std::string& out) { return out.find(text) != std::string::npos; }, limit);
    }
    bool WaitForButtons(std::size_t count, std::chrono::milliseconds limit) {
        return WaitUntil([&](const std::string& out) { return ParseButtons(out).size() >= count; }, limit);
    }
    bool WaitForPointer(const std::function<bool(const std::vector<PointerRecord>&)>& done,
                        std::chrono::milliseconds limit) {
        return WaitUntil([&](const std::string& out) { return done(ParsePointerLines(out)); }, limit);
    }

    // Ends it (it may have ended by itself at its limit), with all it printed.
    void Stop() {
        using namespace std::chrono_literals;
        m_process.Signal(SIGTERM);
        m_process.Wait(10s);
    }

private:
    static std::vector<std::string> Arguments(RecorderSurface surface, int limit) {
        std::vector<std::string> arguments = {WAYLAND_CLICK_RECORDER,
                                              surface == RecorderSurface::Window ? "--window" : "--layer"};
        if (limit >= 0) arguments.insert(arguments.end(), {"--events", std::to_string(limit)});
        return arguments;
    }
    static ChildOptions Options() {
        ChildOptions options;
        options.input = ChildStream::Pipe;
        return options;
    }
    static std::vector<ButtonRecord> ParseButtons(const std::string& output) {
        std::vector<ButtonRecord> records;
        std::istringstream lines(output);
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

    ChildProcess m_process;
    long m_syncs = 0;
};

// What a recorder saw, given out in parts: each call gives what came since
// the last. What the compositor sent reaches the recorder in its own time:
// wait for the count, then sync for anything beyond it.
class RecorderTakings {
public:
    using Parse = std::function<std::vector<PointerRecord>(const std::string&)>;

    explicit RecorderTakings(WaylandClickRecorder& recorder, Parse parse = ParsePointerLines)
        : m_recorder(recorder), m_parse(std::move(parse)) {}

    std::vector<ButtonRecord> Buttons(std::size_t count) {
        m_recorder.WaitForButtons(m_buttonsTaken + count, std::chrono::seconds(30));
        const std::vector<ButtonRecord> all = m_recorder.Records();
        std::vector<ButtonRecord> taken(all.begin() + static_cast<std::ptrdiff_t>(m_buttonsTaken), all.end());
        m_buttonsTaken = all.size();
        return taken;
    }
    std::vector<PointerRecord> Pointer(std::size_t count) {
        m_recorder.WaitUntil([&](const std::string& out) { return Happenings(Since(m_parse(out))) >= count; },
                             std::chrono::seconds(30));
        const std::vector<PointerRecord> taken = Since(m_parse(m_recorder.Output()));
        m_pointerTaken += taken.size();
        return taken;
    }
    // Waits until the pointer was last seen at x,y; what came until then is
    // left out of the next Pointer().
    bool AwaitPointerAt(int x, int y, std::chrono::milliseconds limit) {
        const bool seen =
            m_recorder.WaitUntil([&](const std::string& out) { return LastMove(m_parse(out)) == Place(x, y); }, limit);
        m_pointerTaken = m_parse(m_recorder.Output()).size();
        return seen;
    }
    // Waits until the pointer was last seen elsewhere than at place ("x,y").
    bool AwaitPointerAway(const std::string& place, std::chrono::milliseconds limit) {
        return m_recorder.WaitUntil([&](const std::string& out) { return LastMove(m_parse(out)) != place; }, limit);
    }
    // Where the pointer was last seen, "x,y"; empty before it came.
    std::string LastPlace() { return LastMove(m_parse(m_recorder.Output())); }

    static std::string Place(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }

private:
    static std::string LastMove(const std::vector<PointerRecord>& all) {
        for (auto r = all.rbegin(); r != all.rend(); ++r) {
            if (r->kind == PointerRecord::Kind::Move) return Place(r->x, r->y);
        }
        return "";
    }
    std::vector<PointerRecord> Since(const std::vector<PointerRecord>& all) const {
        return {all.begin() + static_cast<std::ptrdiff_t>(std::min(m_pointerTaken, all.size())), all.end()};
    }

    WaylandClickRecorder& m_recorder;
    Parse m_parse;
    std::size_t m_buttonsTaken = 0;
    std::size_t m_pointerTaken = 0;
};

}  // namespace klikomat::testing
