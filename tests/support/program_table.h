#pragma once

#include <gtest/gtest.h>

#include <string>

#include "model/event_program.h"
#include "tests/support/program_file.h"

namespace klikomat::testing {

// The table as a reset leaves it.
inline EventProgram ResetProgram() {
    EventProgram program;
    program.ResetProgram();
    return program;
}

// The saved form of a reset table.
inline std::string ResetFileBytes(int alwaysOnTop) { return ProgramBytes({}, alwaysOnTop); }

// Every event's five values and the option, each mismatch reported on its own.
inline void ExpectSameTable(const EventProgram& a, const EventProgram& b) {
    for (int n = 1; n <= kMaxEvents; ++n) {
        EXPECT_EQ(a.eventX[n], b.eventX[n]) << "event " << n;
        EXPECT_EQ(a.eventY[n], b.eventY[n]) << "event " << n;
        EXPECT_EQ(a.eventEnabled[n], b.eventEnabled[n]) << "event " << n;
        EXPECT_EQ(a.eventWait[n], b.eventWait[n]) << "event " << n;
        EXPECT_EQ(a.eventAction[n], b.eventAction[n]) << "event " << n;
    }
    EXPECT_EQ(a.alwaysOnTop, b.alwaysOnTop);
}

}  // namespace klikomat::testing
