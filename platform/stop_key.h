#pragma once

#include <memory>
#include <string>

#include "platform/desktop_backend.h"

namespace klikomat {

inline constexpr char kDefaultStopKeyName[] = "F8";

// Whether a run on this backend gets a stop key (an X11 key grab needs the
// x11 backend; on Wayland, Klikomat --stop bound to a key of the desktop does it).
bool HasStopKey(DesktopBackend backend);

// Whether name is a key the stop key can be set to: an X key name such as
// "F8", "Pause" or "Scroll_Lock". Needs no display.
bool IsStopKeyName(const std::string& name);

// A key that stops a run from any program: while grabbed, a press of it goes
// to us whichever window has the keyboard focus, with Caps Lock and Num Lock
// on or off. Talks to the display over a connection of its own, whose
// descriptor the owner watches from its own loop and then calls TakePress().
class StopKey {
public:
    enum class GrabResult {
        Grabbed,
        Taken,        // another program holds the key
        Unavailable,  // no display, or the key is on no key of the keyboard
    };

    // name must pass IsStopKeyName. Opens the display named by DISPLAY.
    explicit StopKey(std::string name);
    ~StopKey();
    StopKey(const StopKey&) = delete;
    StopKey& operator=(const StopKey&) = delete;

    const std::string& Name() const { return m_name; }

    // Takes the key from every other program; harmless when already held.
    GrabResult Grab();
    // Leaves the key to other programs again; harmless when not held.
    void Release();
    bool Held() const { return m_held; }

    // Readable when something has arrived from the display; -1 without one.
    // On Windows, the value of an event handle that is set at each press.
    int Descriptor() const;
    // Reads everything that has arrived; true when the key was pressed while
    // held. Never blocks.
    bool TakePress();

    // Whether a key code the toolkit reports is this key's (the toolkit's raw
    // key codes are X key symbols; on Windows, virtual-key codes). A menu of our own that holds the keyboard
    // gets the key instead of the grab, and passes it on here.
    bool IsKeySymbol(unsigned long symbol) const;

    // What to tell the user when Grab() did not succeed, such as "Stop key F8
    // is taken by another program".
    std::string DescribeFailure(GrabResult result) const;

private:
    struct Connection;

    std::string m_name;
    unsigned long m_symbol = 0;
    std::unique_ptr<Connection> m_connection;
    bool m_held = false;
};

}  // namespace klikomat
