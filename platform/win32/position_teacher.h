#pragma once

#include <memory>

#include "platform/input/position_teacher.h"

class wxWindow;

namespace klikomat {

// A nearly transparent window of our own over every monitor takes the
// teaching press: a capture does not bring a press over another program's
// window to us.
std::unique_ptr<PositionTeacher> OpenWin32CoverPositionTeacher(wxWindow* surface);

}  // namespace klikomat
