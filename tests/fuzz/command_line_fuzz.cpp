// Any bytes as a command line and, where it parses as one, the --dry-run or
// --dump it asks for. The input is the arguments, one per line, then a NUL
// byte and the bytes of the program file the command reads (whatever name
// the command line gives it).
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/headless_commands.h"

namespace {

// Takes whatever is printed, so formatting runs but nothing is kept.
class Discard final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char_type*, std::streamsize count) override { return count; }
};

// Enough ticks to go round a program a few times, few enough for speed.
constexpr long kMaxTicks = 64;

std::string g_programPath;

void RemoveProgramFile() {
    std::remove(g_programPath.c_str());
    rmdir(g_programPath.substr(0, g_programPath.rfind('/')).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/klikomat-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    g_programPath = pattern + "/program.klk";
    std::atexit(RemoveProgramFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = std::min(input.find('\0'), input.size());
    std::vector<std::string> arguments;
    for (std::size_t start = 0; start < split;) {
        const std::size_t end = std::min(input.find('\n', start), split);
        arguments.push_back(input.substr(start, end - start));
        start = end + 1;
    }

    klikomat::CommandLine line;
    try {
        line = klikomat::ParseCommandLine(arguments);
    } catch (const klikomat::UsageError&) {
        return 0;
    }
    Discard discard;
    std::ostream out(&discard);
    using Mode = klikomat::CommandLine::Mode;
    if (line.mode == Mode::Help) out << klikomat::UsageText("Klikomat");
    if (line.mode != Mode::DryRun && line.mode != Mode::Dump) return 0;

    std::FILE* file = std::fopen(g_programPath.c_str(), "wb");
    if (file == nullptr) std::abort();
    if (split < input.size()) std::fwrite(input.data() + split + 1, 1, input.size() - split - 1, file);
    std::fclose(file);
    if (line.mode == Mode::Dump) {
        klikomat::RunDump(g_programPath, out, out);
    } else {
        klikomat::RunDryRun(g_programPath, std::min(line.ticks.value_or(20), kMaxTicks), line.screen, out, out);
    }
    return 0;
}
