#pragma once

#include <string>

class wxWindow;

namespace klikomat {

enum class MessageIcon { Exclamation, Stop };

// A modal box owned by owner, with the application's name as caption and an
// OK button. CR LF line breaks in text are shown as line breaks.
void ShowMessageBox(wxWindow* owner, const std::string& text, MessageIcon icon);

}  // namespace klikomat
