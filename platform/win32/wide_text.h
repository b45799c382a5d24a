#pragma once

#include <string>
#include <string_view>

namespace klikomat {

// Klikomat keeps names and messages in UTF-8; the system's API takes and gives
// UTF-16. A sequence that is not valid becomes U+FFFD, never a lost name.
std::wstring WideText(std::string_view utf8);
std::string Utf8Text(std::wstring_view wide);

// The system's own wording of an error code, in the user's language, without
// the final full stop, so that it ends a sentence of ours. A message that
// names what failed ("%1 is not a valid application") names subject there;
// without one, its insert is left out.
std::string SystemMessage(unsigned long error, std::string_view subject = {});

}  // namespace klikomat
