#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace klikomat::testing {

// Where a child's standard stream goes.
enum class ChildStream {
    Inherit,  // the test process's own
    Null,     // /dev/null
    Pipe,     // input: written by the test, ended by CloseInput; output: collected in out or err
    Log,      // output only: ChildOptions::log, made anew
};

struct ChildOptions {
    ChildStream input = ChildStream::Inherit;
    ChildStream output = ChildStream::Pipe;
    ChildStream error = ChildStream::Pipe;
    std::string log;
    // Variables the child does not get at all.
    std::vector<std::string> removed;
    // The child gets SIGTERM when the thread that started it ends, so a
    // crashed test leaves no server behind.
    bool dieWithParent = false;
    // The child leads a process group of its own, so that whatever it starts
    // can be ended with it (ChildProcess::SignalGroup).
    bool ownGroup = false;
};

// A program run with some environment variables replaced, its output
// collected while waiting (unless the options send it elsewhere).
class ChildProcess {
public:
    using Environment = std::vector<std::pair<std::string, std::string>>;

    ChildProcess(const std::vector<std::string>& arguments, const Environment& environment = {},
                 const ChildOptions& options = {}) {
        if (arguments.empty()) throw std::invalid_argument("no program to start");
        // Everything the child needs is made here: between fork and exec a
        // multi-threaded process may only make async-signal-safe calls, and
        // another thread may hold the allocator's lock.
        const std::string program = FindProgram(arguments[0]);
        std::vector<std::string> variables = ChildVariables(environment, options.removed);
        std::vector<char*> argv;
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        Descriptor in[2];
        Descriptor out[2];
        Descriptor err[2];
        Descriptor failure[2];
        Descriptor null;
        Descriptor log;
        MakePipe(failure);
        if (options.input == ChildStream::Pipe) MakePipe(in);
        if (options.output == ChildStream::Pipe) MakePipe(out);
        if (options.error == ChildStream::Pipe) MakePipe(err);
        if (options.input == ChildStream::Null || options.output == ChildStream::Null ||
            options.error == ChildStream::Null) {
            null.fd = open("/dev/null", O_RDWR | O_CLOEXEC);
            if (null.fd < 0) throw std::runtime_error("cannot open /dev/null");
        }
        if (options.output == ChildStream::Log || options.error == ChildStream::Log) {
            log.fd = open(options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (log.fd < 0) throw std::runtime_error("cannot open " + options.log);
        }
        const auto childEnd = [&](ChildStream stream, const Descriptor& pipeEnd) {
            switch (stream) {
                case ChildStream::Null: return null.fd;
                case ChildStream::Pipe: return pipeEnd.fd;
                case ChildStream::Log: return log.fd;
                case ChildStream::Inherit: break;
            }
            return -1;
        };
        const int streams[3] = {childEnd(options.input, in[0]), childEnd(options.output, out[1]),
                                childEnd(options.error, err[1])};
        const pid_t parent = getpid();

        m_pid = fork();
        if (m_pid < 0) throw std::runtime_error("fork");
        if (m_pid == 0) Exec(program.c_str(), argv.data(), envp.data(), streams, options.dieWithParent,
                             options.ownGroup, parent, failure[1].fd);
        // Also here, so that the group exists before anyone signals it.
        if (options.ownGroup) setpgid(m_pid, m_pid);
        m_ownGroup = options.ownGroup;

        failure[1].Close();
        int error = 0;
        ssize_t got = 0;
        do {
            got = read(failure[0].fd, &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        if (got > 0) {
            waitpid(m_pid, nullptr, 0);
            m_status = 127;
            throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
        }
        m_in = in[1].Release();
        m_out = out[0].Release();
        m_err = err[0].Release();
        m_outOpen = m_out >= 0;
        m_errOpen = m_err >= 0;
    }

    ~ChildProcess() {
        if (!m_status) Kill();
        for (int fd : {m_in, m_out, m_err}) {
            if (fd >= 0) close(fd);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return m_pid; }
    void Signal(int signal) {
        if (!m_status) kill(m_pid, signal);
    }
    // Signals the child's process group (ChildOptions::ownGroup): the child
    // and what it started that is still in the group, also once the child
    // itself has gone.
    void SignalGroup(int signal) {
        if (m_ownGroup) killpg(m_pid, signal);
    }

    // Ends the child's standard input (ChildStream::Pipe).
    void CloseInput() {
        if (m_in >= 0) close(m_in);
        m_in = -1;
    }

    // Writes text on the child's standard input (ChildStream::Pipe); false
    // when it cannot (the child has closed it or gone). A child gone does not
    // end the test process: SIGPIPE is ignored from the first write on.
    bool Write(const std::string& text) {
        if (m_in < 0) return false;
        signal(SIGPIPE, SIG_IGN);
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t wrote = write(m_in, text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    // Reads output until out contains text; false if the pipe closed or the
    // time ran out first.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (out.find(text) == std::string::npos) {
            if (!Pump(deadline)) return false;
        }
        return true;
    }

    // Polls ready until it holds; false if the child ended or the time ran
    // out first. Output is collected meanwhile.
    bool WaitUntil(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!ready()) {
            if (!Running() || Now() > deadline) return false;
            PumpFor(Step(deadline));
        }
        return true;
    }

    // The exit status (or 128 + signal) once the child has exited and closed
    // its collected output, or nothing when it has not by the limit.
    std::optional<int> Wait(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Pump(deadline)) {
        }
        if (m_outOpen || m_errOpen) return std::nullopt;
        // Both pipes closed: the child has exited or is about to.
        return WaitForExit(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now()));
    }

    // The exit status once the child has exited, whatever became of its
    // output, or nothing when it still runs at the limit.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (Running()) {
            if (Now() > deadline) return std::nullopt;
            PumpFor(Step(deadline));
        }
        return m_status;
    }

    // Asks the child to end with signal, and kills it if it has not within
    // the limit. The exit status, as Wait gives it.
    int Stop(int signal = SIGTERM, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
        Signal(signal);
        if (!WaitForExit(limit)) Kill();
        return *m_status;
    }

    // Kills the child outright and reaps it.
    void Kill() {
        if (m_status) return;
        kill(m_pid, SIGKILL);
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_status = ExitStatus(status);
    }

    std::string out;
    std::string err;

private:
    static constexpr std::chrono::milliseconds kPollStep{10};

    // Closes its descriptor unless released: the constructor may throw.
    struct Descriptor {
        int fd = -1;
        ~Descriptor() { Close(); }
        void Close() {
            if (fd >= 0) close(fd);
            fd = -1;
        }
        int Release() { return std::exchange(fd, -1); }
    };

    static void MakePipe(Descriptor (&ends)[2]) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        ends[0].fd = fds[0];
        ends[1].fd = fds[1];
    }

    // The path execve needs: a name without a slash is looked up in PATH, as
    // execvp would, but before the fork.
    static std::string FindProgram(const std::string& name) {
        if (name.find('/') != std::string::npos) return name;
        const char* path = std::getenv("PATH");
        std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = folders.find(':', start);
            std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
            const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
            struct stat info {};
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
            if (end == std::string::npos) break;
            start = end + 1;
        }
        throw std::runtime_error("cannot start " + name + ": not found in PATH");
    }

    // This process's environment with the given variables replaced or added
    // and the removed ones left out.
    static std::vector<std::string> ChildVariables(const Environment& environment,
                                                   const std::vector<std::string>& removed) {
        std::vector<std::string> variables;
        const auto named = [](const std::string& variable, const std::string& name) {
            return variable.rfind(name + "=", 0) == 0;
        };
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string variable = *entry;
            bool dropped = false;
            for (const auto& [name, value] : environment) dropped |= named(variable, name);
            for (const auto& name : removed) dropped |= named(variable, name);
            if (!dropped) variables.push_back(variable);
        }
        for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
        return variables;
    }

    // The child's side of the fork: async-signal-safe calls only.
    [[noreturn]] static void Exec(const char* program, char* const* argv, char* const* envp, const int (&streams)[3],
                                  bool dieWithParent, bool ownGroup, pid_t parent, int failure) {
        if (ownGroup) setpgid(0, 0);
        if (dieWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The parent may have gone before the request was in place.
            if (getppid() != parent) _exit(127);
        }
        // Default handling and nothing blocked, whatever the test process set up.
        struct sigaction standard {};
        standard.sa_handler = SIG_DFL;
        for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &standard, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int target = 0; target < 3; ++target) {
            const int fd = streams[target];
            if (fd < 0) continue;
            if (fd == target) {
                fcntl(fd, F_SETFD, 0);
            } else {
                dup2(fd, target);
            }
        }
        execve(program, argv, envp);
        const int error = errno;
        [[maybe_unused]] const ssize_t reported = write(failure, &error, sizeof error);
        _exit(127);
    }

    static int ExitStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    // How long to wait before looking again: a short step, never past the deadline.
    static std::chrono::milliseconds Step(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
        return std::clamp(left, std::chrono::milliseconds(1), kPollStep);
    }

    // Reaps the child if it has exited.
    bool Running() {
        if (m_status) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_status = ExitStatus(status);
        return false;
    }

    // Reads whatever arrives before the deadline; false when nothing more can.
    bool Pump(std::chrono::steady_clock::time_point deadline) {
        if (!m_outOpen && !m_errOpen) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
        if (left.count() <= 0) return false;
        return PumpFor(left);
    }

    // Waits up to limit for output and reads it; with nothing collected, just
    // waits. False when nothing arrived.
    bool PumpFor(std::chrono::milliseconds limit) {
        pollfd fds[2] = {{m_outOpen ? m_out : -1, POLLIN, 0}, {m_errOpen ? m_err : -1, POLLIN, 0}};
        if (poll(fds, 2, static_cast<int>(limit.count())) <= 0) return false;
        ReadFrom(fds[0], m_out, out, m_outOpen);
        ReadFrom(fds[1], m_err, err, m_errOpen);
        return true;
    }

    static void ReadFrom(const pollfd& entry, int fd, std::string& text, bool& open) {
        if (entry.fd < 0 || entry.revents == 0) return;
        char buffer[4096];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count > 0) {
            text.append(buffer, static_cast<std::size_t>(count));
        } else {
            open = false;
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    int m_err = -1;
    bool m_outOpen = false;
    bool m_errOpen = false;
    bool m_ownGroup = false;
    std::optional<int> m_status;
};

}  // namespace klikomat::testing
