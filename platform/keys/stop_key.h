#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_backend.h"

namespace klikomat {

inline constexpr char kDefaultStopKeyName[] = "F8";

// Whether the window holds the stop key during its runs on this backend (an
// X11 key grab, the Windows hot key, a shortcut of the desktop's portal, on
// wlroots too where the session's portal binds one; elsewhere Klikomat
// --stop bound to a key of the compositor does it).
bool HasStopKey(DesktopBackend backend);
// Whether the backend grabs start/stop and hold keys (OpenRunKey); where it
// does not, Klikomat's verbs bound to keys of the desktop do their work. For
// a backend whose keys come from the session's shortcuts service, it asks
// the service.
bool HasRunKeys(DesktopBackend backend);
// Whether the backend's keys come from a row this program lacks (the player
// module has no portal): a run that wants keys is the portal module's.
bool KeysInAnotherProgram(DesktopBackend backend);
// Whether they come from the session's shortcuts service, which may have
// none (sway's portal): then only a run's start tells.
bool KeysFromTheSession(DesktopBackend backend);

// Whether name is a key the stop key can be set to: an X key name such as
// "F8", "Pause" or "Scroll_Lock". Needs no display.
bool IsStopKeyName(const std::string& name);
// What a refused name should have been, in this system's terms, to follow
// "--stop-key needs ".
std::string StopKeyNamesWanted();

// A key that stops a run from any program: while held, a press of it comes
// to us whichever window has the keyboard focus, with Caps Lock and Num Lock
// on or off. Presses arrive on a descriptor of its own, which the owner
// watches from its own loop and then calls TakePress().
class StopKey {
public:
    enum class GrabResult {
        Grabbed,
        Taken,        // another program holds the key
        Unavailable,  // no display, the key is on no key of the keyboard, or the desktop binds none
        Absent,       // the desktop has no way to bind a key for a program (no shortcuts service)
    };

    explicit StopKey(std::string name) : m_name(std::move(name)) {}
    virtual ~StopKey() = default;
    StopKey(const StopKey&) = delete;
    StopKey& operator=(const StopKey&) = delete;

    const std::string& Name() const { return m_name; }
    // The key's role in its messages: "Stop key" unless told otherwise.
    void SetWhat(std::string what) { m_what = std::move(what); }
    const std::string& What() const { return m_what; }

    // Takes the key from every other program; harmless when already held.
    virtual GrabResult Grab() = 0;
    // Leaves the key to other programs again; harmless when not held.
    virtual void Release() = 0;
    bool Held() const { return m_held; }

    // Readable when something has arrived for the key; -1 without one. On
    // Windows, the value of an event handle that is set at each press.
    virtual int Descriptor() const = 0;
    // Reads everything that has arrived; true when the key was pressed while
    // held. Never blocks.
    virtual bool TakePress() = 0;
    // The same for a key whose release counts too (a hold key's): each press
    // (true) and release (false) in order. A key held down gives one press
    // and one release, whatever the keyboard's repeat. Where the desktop
    // tells presses alone, each comes as a press.
    virtual std::vector<bool> TakeChanges() {
        if (TakePress()) return {true};
        return {};
    }

    // Whether a key code the toolkit reports is this key's (the toolkit's raw
    // key codes are X key symbols; on Windows, virtual-key codes). A menu of
    // our own that holds the keyboard gets the key instead of the grab, and
    // passes it on here.
    virtual bool IsKeySymbol(unsigned long symbol) const = 0;

    // Where the desktop answers a grab later (the portal asks it), Grab()
    // says Grabbed at once, and a refusal arrives like a press: TakePress()
    // then lets go of the key, and this tells the refusal, once.
    std::optional<GrabResult> TakeLateFailure() { return std::exchange(m_lateFailure, std::nullopt); }

    // What to tell the user when Grab() did not succeed, such as "Stop key F8
    // is taken by another program"; nothing where there is nothing to say.
    // RunKeys words an Absent key itself, as for a backend without one.
    std::string DescribeFailure(GrabResult result) const;
    // The same for the window's status box, whose one line holds about 30
    // characters: "Stop key F8 is taken", "Stop key F8 cannot be used".
    std::string DescribeFailureBriefly(GrabResult result) const;

protected:
    // The sentence for GrabResult::Unavailable.
    virtual std::string WhyUnavailable() const = 0;

    bool m_held = false;
    std::optional<GrabResult> m_lateFailure;

private:
    std::string m_name;
    std::string m_what = "Stop key";
};

// The stop key of a run on this backend; nullptr where the backend has none.
// Each backend's own opener is declared in its folder.
std::unique_ptr<StopKey> OpenStopKey(DesktopBackend backend, const std::string& name);
// A start/stop or hold key (a RunKeyName, modifiers and mouse buttons
// included), which tells its releases, where the desktop tells them apart
// from presses, when releases says they count (a hold key's); nullptr where
// the backend has none.
std::unique_ptr<StopKey> OpenRunKey(DesktopBackend backend, const std::string& name, bool releases);

}  // namespace klikomat
