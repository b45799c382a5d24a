#pragma once

// Seeing GNOME 48's consent dialog come, for the tests on Debian 13: the
// test's pointer waits on a point of the dialog beside Klikomat's windows,
// over the full-screen recorder; the dialog showing takes the pointer from
// the recorder ("left"). Seen so, it is answered once it has opened, not
// while mutter still animates it and a click lands beside its switch.
#include <chrono>
#include <functional>
#include <string>

#include "tests/support/mutter_desktop.h"

namespace klikomat::testing {

// What a run says when the answer shared the screen only: the switch was
// clicked while the dialog was still opening, and a user would start again.
inline constexpr char kScreenOnly[] = "shared the screen but not the pointer";

// Puts the pointer on the dialog's margin and waits until the recorder sees
// it there (read by read(), which returns the recorder's output so far);
// where the recorder's output stood then, for DialogShown.
inline std::size_t ParkOnTheDialogMargin(MutterDesktop& desktop, const std::function<std::string()>& read) {
    const ConsentDialogLayout& dialog = desktop.Pointer().Dialog();
    const std::string there = "motion " + std::to_string(dialog.marginX) + " " + std::to_string(dialog.marginY) + "\n";
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limit) {
        const std::size_t before = read().size();
        desktop.MovePointer(dialog.marginX + 1, dialog.marginY);
        desktop.MovePointer(dialog.marginX, dialog.marginY);
        const std::string out = read();
        if (out.find(there, before) != std::string::npos) return out.size();
    }
    return read().size();
}

// Where in the recorder's output the dialog took the pointer after the
// parking, or npos while it has not.
inline std::size_t DialogShown(const std::string& out, std::size_t parked) { return out.find("left\n", parked); }

}  // namespace klikomat::testing
