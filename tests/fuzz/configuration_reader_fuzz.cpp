// Any bytes read as a program file, written back and read again: the second
// read must give the table the first gave, and writing it again the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "model/configuration_file.h"

namespace {

using klikomat::EventProgram;

// What a file holds of a program: the five fields of every event and the option.
bool SameFileContents(const EventProgram& a, const EventProgram& b) {
    auto same = [](const auto& x, const auto& y) { return std::memcmp(x, y, sizeof x) == 0; };
    return same(a.eventX, b.eventX) && same(a.eventY, b.eventY) && same(a.eventEnabled, b.eventEnabled) &&
           same(a.eventWait, b.eventWait) && same(a.eventAction, b.eventAction) && a.alwaysOnTop == b.alwaysOnTop;
}

EventProgram Read(const void* bytes, std::size_t size) {
    EventProgram program;
    program.ResetProgram();
    // The reader only reads; an empty input still needs a buffer to point at.
    static char empty;
    std::FILE* file = fmemopen(size == 0 ? &empty : const_cast<void*>(bytes), size, "r");
    if (file == nullptr) std::abort();
    klikomat::ReadConfiguration(file, program, "fuzz input");
    std::fclose(file);
    return program;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const EventProgram first = Read(data, size);
    const std::string written = klikomat::FormatConfiguration(first);
    const EventProgram second = Read(written.data(), written.size());
    if (!SameFileContents(first, second)) {
        std::fprintf(stderr, "the table read back from its written form differs\n");
        std::abort();
    }
    if (klikomat::FormatConfiguration(second) != written) {
        std::fprintf(stderr, "writing the table read back gives other bytes\n");
        std::abort();
    }
    return 0;
}
