/*
 * Converts text between UTF-8 and the system's UTF-16, and turns error codes into wording that can
 * end a sentence. Both conversions ask for the length in a first call and fill a string of that
 * size in a second. An error's text is fetched with its inserts untouched, filled by WithInserts,
 * stripped of closing full stops and white space, and given back as UTF-8.
 */
#include "platform/win32/wide_text.h"

#include <windows.h>

#include <cwctype>

namespace klikomat {

std::wstring WideText(std::string_view utf8) {
    // The API treats a length of 0 as an error, so empty text is answered here.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8Text(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace klikomat

namespace klikomat {

namespace {

// The message's inserts (%1, %2!s!) filled with subject. The system passes
// them through as they stand: it would read its arguments from a list we
// cannot size for a message we have not seen.
std::wstring WithInserts(const std::wstring& message, const std::wstring& subject) {
    std::wstring filled;
    for (std::size_t i = 0; i < message.size(); ++i) {
        // Only a % before a digit from 1 to 9 opens an insert; %0, %% and a % at the very end are
        // copied as they stand.
        if (message[i] != L'%' || i + 1 == message.size() || !iswdigit(message[i + 1]) || message[i + 1] == L'0') {
            filled += message[i];
            continue;
        }
        while (i + 1 < message.size() && iswdigit(message[i + 1])) ++i;
        if (i + 1 < message.size() && message[i + 1] == L'!') {
            const std::size_t end = message.find(L'!', i + 2);
            if (end != std::wstring::npos) i = end;
        }
        filled += subject;
        // An insert left out takes a space beside it along.
        if (subject.empty() && i + 1 < message.size() && message[i + 1] == L' ' &&
            (filled.empty() || filled.back() == L' ')) {
            // Without a subject, "The file %1 is locked" becomes "The file is locked", and "%1 is
            // locked" becomes "is locked".
            ++i;
        }
    }
    return filled;
}

}  // namespace

std::string SystemMessage(unsigned long error, std::string_view subject) {
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer in text, hence the cast
    // of &text; LocalFree releases it once copied. On failure length is 0 and the number stands in
    // for the wording.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = WithInserts(std::wstring(text != nullptr ? text : L"", length), WideText(subject));
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == L'.' || iswspace(message.back()))) message.pop_back();
    if (message.empty()) return "system error " + std::to_string(error);
    return Utf8Text(message);
}

}  // namespace klikomat
