#include "platform/system/stop_requests.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace klikomat {

namespace {

constexpr char kStopWord[] = "stop\n";
// The request's word for each verb, in RunVerb's order.
constexpr const char* kVerbWords[] = {kStopWord, "toggle\n", "pause\n", "resume\n"};
// "stopped" answers every verb done, as it did the one verb there was first.
constexpr char kStoppedWord[] = "stopped\n";
constexpr char kIdleWord[] = "idle\n";
constexpr char kCannotWord[] = "cannot\n";
constexpr int kAnswerLimitMs = 2000;

constexpr char kUnreachable[] = "Klikomat: Klikomat --stop cannot reach this Klikomat: ";

// Whether path names a folder that exists.
bool IsFolder(const char* path) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder of the sockets, private to this user; empty, and why in problem,
// when none is usable. Without a runtime folder (none named, or the one named
// does not exist, as outside a desktop session) a folder in /tmp serves, the
// same for every Klikomat of this user.
std::string SocketFolder(std::string* problem = nullptr) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool hasRuntime = runtime != nullptr && *runtime == '/' && IsFolder(runtime);
    std::string folder = hasRuntime ? std::string(runtime) + "/klikomat" : "/tmp/klikomat-" + std::to_string(getuid());
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        if (problem != nullptr) *problem = kUnreachable + ("cannot make the folder " + folder + ": ") + std::strerror(errno) + ".";
        return {};
    }
    struct stat info {};
    // Someone else's folder (or a link to one) would let them hear, or fake, the requests.
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
        (info.st_mode & 077) != 0) {
        if (problem != nullptr) *problem = kUnreachable + folder + " is not a folder of this user's alone.";
        return {};
    }
    return folder;
}

// An X display by its host and number, the screen left out: ":72", ":72.0",
// "unix:72" and "unix/:72" all reach the same server.
std::string CanonicalX11Display(const std::string& name) {
    const std::size_t colon = name.rfind(':');
    if (name.empty() || name[0] == '/' || colon == std::string::npos) return name;
    std::string host = name.substr(0, colon);
    // "tcp/host", "unix/": the transport goes, the host stays.
    if (const std::size_t slash = host.find('/'); slash != std::string::npos) host.erase(0, slash + 1);
    if (host == "unix") host.clear();
    std::string number = name.substr(colon + 1, name.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return name;
    number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
    return host + ":" + number;
}

// The session's name in socket names: its Wayland display, else its X display.
std::string SessionName() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* x11 = std::getenv("DISPLAY");
    std::string name = wayland != nullptr && *wayland != '\0' ? std::string("wayland-") + wayland
                       : x11 != nullptr && *x11 != '\0'       ? "x11-" + CanonicalX11Display(x11)
                                                              : "none";
    for (char& c : name) {
        if (c == '/' || c == '.') c = '_';
    }
    return name;
}

std::string SessionPrefix() {
    return SessionName() + ".";
}

bool FillAddress(sockaddr_un& address, const std::string& path) {
    if (path.size() >= sizeof address.sun_path) return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool WriteAll(int fd, const char* text) {
    const std::size_t size = std::strlen(text);
    return send(fd, text, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

// Reads one short line within the limit.
std::string ReadLine(int fd) {
    std::string line;
    pollfd entry{fd, POLLIN, 0};
    while (line.find('\n') == std::string::npos && line.size() < 64 && poll(&entry, 1, kAnswerLimitMs) == 1) {
        char buffer[64];
        const ssize_t count = recv(fd, buffer, sizeof buffer, 0);
        if (count <= 0) break;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    return line;
}

}  // namespace

StopRequests::StopRequests() {
    const std::string folder = SocketFolder(&m_problem);
    if (folder.empty()) return;
    m_path = folder + "/" + SessionPrefix() + std::to_string(getpid());
    sockaddr_un address{};
    if (!FillAddress(address, m_path)) {
        m_problem = kUnreachable + ("the socket's path " + m_path) + " is too long.";
        return;
    }
    m_listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listener < 0) {
        m_problem = kUnreachable + std::string("cannot make a socket: ") + std::strerror(errno) + ".";
        return;
    }
    unlink(m_path.c_str());  // left by an earlier process of the same number
    if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(m_listener, 4) != 0) {
        m_problem = kUnreachable + ("cannot listen on " + m_path + ": ") + std::strerror(errno) + ".";
        close(m_listener);
        m_listener = -1;
    }
}

StopRequests::~StopRequests() {
    if (m_listener < 0) return;
    close(m_listener);
    unlink(m_path.c_str());
}

void StopRequests::Answer(const std::function<bool()>& stopRun) {
    Answer([&stopRun](RunVerb verb) {
        if (verb != RunVerb::Stop) return RunAnswer::CannotPause;
        return stopRun() ? RunAnswer::Done : RunAnswer::Idle;
    });
}

void StopRequests::Answer(const std::function<RunAnswer(RunVerb)>& act) {
    if (m_listener < 0) return;
    for (;;) {
        const int client = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        // Only the user's own processes can reach the folder; the word is
        // checked all the same, so that a stray connection does nothing.
        const std::string word = ReadLine(client);
        for (std::size_t verb = 0; verb < std::size(kVerbWords); ++verb) {
            if (word != kVerbWords[verb]) continue;
            const RunAnswer answer = act(static_cast<RunVerb>(verb));
            WriteAll(client, answer == RunAnswer::Done   ? kStoppedWord
                             : answer == RunAnswer::Idle ? kIdleWord
                                                         : kCannotWord);
        }
        close(client);
    }
}

StopRequestsAsSignal::StopRequestsAsSignal() {
    if (m_requests.Descriptor() < 0 || pipe2(m_wake, O_CLOEXEC) != 0) return;
    if (pipe2(m_verbs, O_CLOEXEC | O_NONBLOCK) != 0) m_verbs[0] = m_verbs[1] = -1;
    m_thread = std::thread([this] {
        pollfd entries[2] = {{m_requests.Descriptor(), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            if (poll(entries, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (entries[1].revents != 0) return;
            if (entries[0].revents == 0) continue;
            // The player always has a run: each verb is done as it is passed on.
            m_requests.Answer([this](RunVerb verb) {
                if (verb == RunVerb::Stop) return kill(getpid(), SIGTERM) == 0 ? RunAnswer::Done : RunAnswer::Idle;
                const char byte = static_cast<char>(verb);
                return m_verbs[1] >= 0 && write(m_verbs[1], &byte, 1) == 1 ? RunAnswer::Done : RunAnswer::CannotPause;
            });
        }
    });
}

StopRequestsAsSignal::~StopRequestsAsSignal() {
    // Closing the pipe's end wakes the thread.
    if (m_wake[1] >= 0) close(m_wake[1]);
    if (m_thread.joinable()) m_thread.join();
    if (m_wake[0] >= 0) close(m_wake[0]);
    for (int end : m_verbs) {
        if (end >= 0) close(end);
    }
}

std::vector<RunVerb> StopRequestsAsSignal::TakeVerbs() {
    std::vector<RunVerb> verbs;
    char bytes[16];
    ssize_t count = 0;
    while (m_verbs[0] >= 0 && (count = read(m_verbs[0], bytes, sizeof bytes)) > 0) {
        for (ssize_t i = 0; i < count; ++i) verbs.push_back(static_cast<RunVerb>(bytes[i]));
    }
    return verbs;
}

StopOutcome SendRunRequest(RunVerb verb) {
    const std::string folder = SocketFolder();
    if (folder.empty()) return StopOutcome::NoKlikomat;
    DIR* directory = opendir(folder.c_str());
    if (directory == nullptr) return StopOutcome::NoKlikomat;
    const std::string prefix = SessionPrefix();
    bool reached = false;
    bool stopped = false;
    bool cannot = false;
    while (const dirent* entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        const std::string path = folder + "/" + name;
        sockaddr_un address{};
        if (!FillAddress(address, path)) continue;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            // Nobody listens: the process that made it is gone.
            if (errno == ECONNREFUSED) unlink(path.c_str());
            close(fd);
            continue;
        }
        reached = true;
        if (WriteAll(fd, kVerbWords[static_cast<std::size_t>(verb)])) {
            const std::string answer = ReadLine(fd);
            if (answer == kStoppedWord) stopped = true;
            if (answer == kCannotWord) cannot = true;
        }
        close(fd);
    }
    closedir(directory);
    if (stopped) return StopOutcome::Stopped;
    if (cannot) return StopOutcome::CannotPause;
    return reached ? StopOutcome::NothingRunning : StopOutcome::NoKlikomat;
}

}  // namespace klikomat
