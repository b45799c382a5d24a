#pragma once

#include <gtest/gtest.h>

#include <string>

namespace klikomat::testing {

// A player's standard error holding nothing, or only what the desktop may
// make it say in any run (a stop key it could not bind).
inline ::testing::AssertionResult SaysNothingBut(const std::string& err, const std::string& maySay) {
    if (err.empty() || err == maySay) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "standard error: " << err;
}

}  // namespace klikomat::testing
