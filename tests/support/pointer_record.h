#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace klikomat::testing {

// One thing a client of the desktop saw the pointer do.
struct PointerRecord {
    enum class Kind { Press, Release, Move, Scroll, Other };
    Kind kind = Kind::Other;
    unsigned button = 0;  // Press, Release: 1 left, 2 middle, 3 right, as X numbers them
    int x = 0;            // layout position: where it happened, or where a move went
    int y = 0;
    int down = 0;   // Scroll: wheel notches, down positive
    int right = 0;  // Scroll: wheel notches, right positive
    std::string text;  // Other: what came instead, as the recorder put it

    static PointerRecord Button(bool press, unsigned button, int x, int y) {
        PointerRecord r;
        r.kind = press ? Kind::Press : Kind::Release;
        r.button = button;
        r.x = x;
        r.y = y;
        return r;
    }
    static PointerRecord Move(int x, int y) {
        PointerRecord r;
        r.kind = Kind::Move;
        r.x = x;
        r.y = y;
        return r;
    }
    static PointerRecord Scroll(int down, int right, int x, int y) {
        PointerRecord r;
        r.kind = Kind::Scroll;
        r.down = down;
        r.right = right;
        r.x = x;
        r.y = y;
        return r;
    }
    static PointerRecord Other(std::string text) {
        PointerRecord r;
        r.text = std::move(text);
        return r;
    }
};

// Presses, releases and wheel notches: what the waits for a run count.
inline std::size_t Happenings(const std::vector<PointerRecord>& records) {
    std::size_t count = 0;
    for (const PointerRecord& r : records) {
        if (r.kind == PointerRecord::Kind::Press || r.kind == PointerRecord::Kind::Release) ++count;
        if (r.kind == PointerRecord::Kind::Scroll) {
            count += static_cast<std::size_t>(std::abs(r.down) + std::abs(r.right));
        }
    }
    return count;
}

// A line for each thing, in one form for every desktop:
//   press 2 at 400,300 / release 2 at 400,300
//   move to 420,310           (only while a button is down: a drag's path)
//   scroll down 3 at 10,20    (notches in a row one way at one place add up,
//                              as X reports each notch apart)
// Moves with no button down depend on where the pointer was before; tests
// that care look at them apart.
inline std::string DescribePointer(const std::vector<PointerRecord>& records) {
    std::vector<std::string> lines;
    // The last line, when it is a scroll: its way, place and notches so far.
    std::string runWay;
    int runX = 0, runY = 0, runNotches = 0;
    std::size_t runLine = 0;
    int held = 0;
    for (const PointerRecord& r : records) {
        const std::string place = std::to_string(r.x) + "," + std::to_string(r.y);
        switch (r.kind) {
        case PointerRecord::Kind::Press:
            ++held;
            lines.push_back("press " + std::to_string(r.button) + " at " + place);
            break;
        case PointerRecord::Kind::Release:
            if (held > 0) --held;
            lines.push_back("release " + std::to_string(r.button) + " at " + place);
            break;
        case PointerRecord::Kind::Move:
            if (held > 0) lines.push_back("move to " + place);
            break;
        case PointerRecord::Kind::Scroll: {
            // One wheel turns one way: both at once is shown as it came.
            if ((r.down != 0) == (r.right != 0)) {
                lines.push_back("scroll " + std::to_string(r.down) + " down, " + std::to_string(r.right) +
                                " right at " + place);
                break;
            }
            const std::string way = r.down > 0 ? "down" : r.down < 0 ? "up" : r.right > 0 ? "right" : "left";
            const int notches = std::abs(r.down + r.right);
            if (!lines.empty() && runLine == lines.size() - 1 && way == runWay && r.x == runX && r.y == runY) {
                runNotches += notches;
                lines.back() = "scroll " + way + " " + std::to_string(runNotches) + " at " + place;
                break;
            }
            lines.push_back("scroll " + way + " " + std::to_string(notches) + " at " + place);
            runWay = way;
            runX = r.x;
            runY = r.y;
            runNotches = notches;
            runLine = lines.size() - 1;
            break;
        }
        case PointerRecord::Kind::Other:
            lines.push_back(r.text);
            break;
        }
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The pointer lines of the tests' Wayland recorder (wayland_click_recorder):
//   press|release BUTTON X Y ...
//   motion X Y
//   scroll STEPS_DOWN STEPS_RIGHT X Y SOURCE VALUE_DOWN VALUE_RIGHT
// A scroll counts as the wheel's only when it says so and its steps and
// values turn the same way; otherwise it is kept as it came, as Other.
inline std::vector<PointerRecord> ParsePointerLines(const std::string& output) {
    std::vector<PointerRecord> records;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        PointerRecord record;
        if (kind == "press" || kind == "release") {
            record.kind = kind == "press" ? PointerRecord::Kind::Press : PointerRecord::Kind::Release;
            words >> record.button >> record.x >> record.y;
        } else if (kind == "motion") {
            record.kind = PointerRecord::Kind::Move;
            words >> record.x >> record.y;
        } else if (kind == "scroll") {
            std::string source;
            double valueDown = 0;
            double valueRight = 0;
            words >> record.down >> record.right >> record.x >> record.y >> source >> valueDown >> valueRight;
            const auto sameWay = [](int steps, double value) {
                return (steps > 0 && value > 0) || (steps < 0 && value < 0) || (steps == 0 && value == 0);
            };
            const bool wheel = source == "wheel" && (record.down != 0 || record.right != 0) &&
                               sameWay(record.down, valueDown) && sameWay(record.right, valueRight);
            record.kind = wheel ? PointerRecord::Kind::Scroll : PointerRecord::Kind::Other;
            record.text = line;
        } else {
            continue;
        }
        if (!words) {
            record.kind = PointerRecord::Kind::Other;
            record.text = line;
        }
        records.push_back(record);
    }
    return records;
}

}  // namespace klikomat::testing
