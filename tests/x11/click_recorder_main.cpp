// click_recorder [--events N]: covers the screen of $DISPLAY with a window,
// prints "ready" once it is mapped, then one line per button event:
//   press|release BUTTON ROOT_X ROOT_Y SERVER_MS RECEIVED_US
// RECEIVED_US is this process's monotonic clock in microseconds. Ends after N
// events when given, otherwise when killed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/click_recorder.h"

int main(int argc, char** argv) {
    long limit = -1;
    if (argc == 3 && std::strcmp(argv[1], "--events") == 0) limit = std::atol(argv[2]);
    const char* display = std::getenv("DISPLAY");
    klikomat::testing::ClickRecorder recorder(display != nullptr ? display : "");
    std::printf("ready\n");
    std::fflush(stdout);

    std::size_t printed = 0;
    while (limit < 0 || static_cast<long>(printed) < limit) {
        recorder.WaitUntil([&](const auto& records) { return records.size() > printed; }, std::chrono::hours(24));
        for (; printed < recorder.records.size(); ++printed) {
            const auto& r = recorder.records[printed];
            const auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(r.received.time_since_epoch()).count();
            std::printf("%s %u %d %d %lu %lld\n", r.press ? "press" : "release", r.button, r.x, r.y, r.serverTime,
                        static_cast<long long>(us));
        }
        std::fflush(stdout);
    }
    return 0;
}
