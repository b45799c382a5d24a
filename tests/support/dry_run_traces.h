#pragma once

// The programs whose --dry-run output is kept in tests/data/dry_run, byte for
// byte, with the options and the exit status of each run; every system's
// executable is held to the same traces.

#include <string>
#include <vector>

namespace klikomat::testing {

struct TraceCase {
    const char* name;     // the trace, tests/data/dry_run/NAME.trace
    const char* program;  // in tests/data/dry_run, without .klk
    std::vector<std::string> options;
    int status;
};

inline std::vector<TraceCase> KeptDryRunTraces() {
    return {
        {"every_action", "every_action", {"--ticks", "40"}, 0},
        {"wrap_from_first", "wrap_from_first", {"--ticks", "25", "--screen", "1920x1080"}, 0},
        {"odd_values", "odd_values", {"--ticks", "12", "--screen", "800x600"}, 0},
        {"gives_up", "gives_up", {}, 0},
        {"nothing_enabled", "nothing_enabled", {}, 1},
        {"zero_wait", "zero_wait", {}, 1},
        {"one_pixel_screen", "every_action", {"--ticks", "3", "--screen", "1x1"}, 0},
        // Double clicks, one held, a drag and a click on the block's timing:
        // each event starts its wait after the one before started.
        {"extension_timing", "extension_timing", {"--ticks", "11"}, 0},
    };
}

}  // namespace klikomat::testing
