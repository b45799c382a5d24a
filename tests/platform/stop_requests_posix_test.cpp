// Klikomat --stop's sockets, between two objects of one process: each
// DISPLAY below is what one process would see.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/system/stop_requests.h"
#include "tests/support/temp_dir.h"

namespace klikomat {
namespace {

using testing::TempDir;
using testing::WriteBytes;

// The variables of one session, put back as they were at the end.
class SessionVariables {
public:
    SessionVariables() {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            m_saved.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
        unsetenv("WAYLAND_DISPLAY");
    }
    ~SessionVariables() {
        for (const auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// Answers stop requests as a Klikomat in a run would, until it goes.
class RunningKlikomat {
public:
    RunningKlikomat() {
        if (pipe(m_wake) != 0) throw std::runtime_error("pipe");
        m_thread = std::thread([this] {
            pollfd entries[2] = {{m_requests.Descriptor(), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            while (poll(entries, 2, -1) > 0 && entries[1].revents == 0) {
                m_requests.Answer([] { return true; });
            }
        });
    }
    ~RunningKlikomat() {
        close(m_wake[1]);
        m_thread.join();
        close(m_wake[0]);
    }
    const StopRequests& requests() const { return m_requests; }

private:
    StopRequests m_requests;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

// One X display, however DISPLAY spells it, is one session; the screen is no
// part of it, the host and the number are.
TEST(StopRequests, ReachTheRunsOfTheSameXDisplayHoweverItIsSpelt) {
    const struct {
        std::string run;
        std::string stop;
        bool reached;
    } cases[] = {
        {":72", ":72", true},          {":72", ":72.0", true},       {":72.0", ":72", true},
        {":72", "unix:72", true},      {"unix:72.1", ":72.0", true}, {":72", "unix/:72", true},
        {"host:5", "host:5.0", true},  {":72", ":73", false},        {":72", ":720", false},
        {":72", "host:72", false},     {"localhost:10", ":10", false},
    };
    SessionVariables variables;
    TempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run + " stopped from " + c.stop);
        setenv("DISPLAY", c.run.c_str(), 1);
        RunningKlikomat klikomat;
        ASSERT_GE(klikomat.requests().Descriptor(), 0) << klikomat.requests().Problem();
        setenv("DISPLAY", c.stop.c_str(), 1);
        EXPECT_EQ(SendStopRequest(), c.reached ? StopOutcome::Stopped : StopOutcome::NoKlikomat);
    }
}

// Where no socket can be made, the object says why in one sentence.
TEST(StopRequests, SayWhyTheyCannotListen) {
    SessionVariables variables;
    setenv("DISPLAY", ":72", 1);
    TempDir runtime;
    const std::string deep = (runtime.path() / std::string(120, 'd')).string();
    std::filesystem::create_directories(deep);
    // A file where the sockets' folder should be.
    TempDir blocked;
    WriteBytes(blocked.File("klikomat"), "");
    const std::string prefix = "Klikomat: Klikomat --stop cannot reach this Klikomat: ";
    const struct {
        std::string folder;
        std::string problem;
    } cases[] = {
        {blocked.path().string(),
         prefix + blocked.path().string() + "/klikomat is not a folder of this user's alone."},
        {deep, prefix + "the socket's path " + deep + "/klikomat/x11-:72." + std::to_string(getpid()) +
                   " is too long."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        setenv("XDG_RUNTIME_DIR", c.folder.c_str(), 1);
        StopRequests requests;
        EXPECT_EQ(requests.Descriptor(), -1);
        EXPECT_EQ(requests.Problem(), c.problem);
    }
}

// A runtime folder that does not exist, as outside a desktop session, is as
// none: the requests are heard in /tmp, where Klikomat --stop looks too.
TEST(StopRequests, WithoutTheirRuntimeFolderListenInTmp) {
    SessionVariables variables;
    setenv("DISPLAY", ":72", 1);
    setenv("XDG_RUNTIME_DIR", "/nonexistent-klikomat-runtime", 1);
    StopRequests requests;
    EXPECT_GE(requests.Descriptor(), 0) << requests.Problem();
    EXPECT_EQ(requests.Problem(), "");
}

}  // namespace
}  // namespace klikomat
