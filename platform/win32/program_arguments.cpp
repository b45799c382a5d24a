#include "platform/system/program_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/wide_text.h"

namespace klikomat {

// The C runtime's argv is in the ANSI code page, where a name such as
// C:\Users\Дмитрий on a Western system has already lost its letters.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr) return std::vector<std::string>(argv, argv + (argc > 0 ? argc : 0));
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(Utf8Text(words[i]));
    LocalFree(words);
    return arguments;
}

}  // namespace klikomat
