// launch_timer ROUNDS COMMAND... : runs each COMMAND (one string, split at
// spaces, no shell) ROUNDS times, taking turns so that a change in the
// machine's load falls on all of them alike, with its output thrown away.
// Prints one line per command: median, minimum and mean wall time in
// milliseconds, and the largest peak resident memory in kB (from wait4).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: launch_timer ROUNDS COMMAND...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        std::istringstream words(argv[i]);
        commands.emplace_back();
        for (std::string word; words >> word;) commands.back().push_back(word);
    }
    std::vector<std::vector<double>> times(commands.size());
    std::vector<long> peakKb(commands.size(), 0);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            std::vector<char*> arguments;
            for (auto& word : commands[c]) arguments.push_back(word.data());
            arguments.push_back(nullptr);
            const auto start = std::chrono::steady_clock::now();
            pid_t pid = 0;
            if (posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ) != 0) {
                std::fprintf(stderr, "launch_timer: cannot start %s\n", arguments[0]);
                return 1;
            }
            int status = 0;
            rusage usage{};
            wait4(pid, &status, 0, &usage);
            times[c].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            peakKb[c] = std::max(peakKb[c], usage.ru_maxrss);
        }
    }
    for (std::size_t c = 0; c < commands.size(); ++c) {
        auto& t = times[c];
        std::sort(t.begin(), t.end());
        const double mean = std::accumulate(t.begin(), t.end(), 0.0) / static_cast<double>(t.size());
        std::printf("%.3f %.3f %.3f %ld\n", t[t.size() / 2], t.front(), mean, peakKb[c]);
    }
    return 0;
}
