#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/win32/stop_key.h"

namespace klikomat {

namespace {

// The keys a stop key can be set to, by the names of the other systems, and
// their virtual-key codes. Letters and digits are added by StopKeyCode.
struct NamedKey {
    const char* name;
    unsigned code;
};

constexpr NamedKey kNamedKeys[] = {
    {"Pause", VK_PAUSE},       {"Break", VK_CANCEL},    {"Scroll_Lock", VK_SCROLL}, {"Print", VK_SNAPSHOT},
    {"Insert", VK_INSERT},     {"Delete", VK_DELETE},   {"Home", VK_HOME},          {"End", VK_END},
    {"Prior", VK_PRIOR},       {"Page_Up", VK_PRIOR},   {"Next", VK_NEXT},          {"Page_Down", VK_NEXT},
    {"Left", VK_LEFT},         {"Right", VK_RIGHT},     {"Up", VK_UP},              {"Down", VK_DOWN},
    {"Escape", VK_ESCAPE},     {"Tab", VK_TAB},         {"Return", VK_RETURN},      {"BackSpace", VK_BACK},
    {"space", VK_SPACE},       {"Menu", VK_APPS},       {"Num_Lock", VK_NUMLOCK},   {"Caps_Lock", VK_CAPITAL},
    {"KP_Multiply", VK_MULTIPLY}, {"KP_Add", VK_ADD},   {"KP_Subtract", VK_SUBTRACT}, {"KP_Divide", VK_DIVIDE},
    {"KP_Decimal", VK_DECIMAL},
};

// The virtual-key code of a key name, 0 for none.
unsigned StopKeyCode(const std::string& name) {
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int number = 0;
        for (std::size_t i = 1; i < name.size(); ++i) {
            if (name[i] < '0' || name[i] > '9') return 0;
            number = number * 10 + (name[i] - '0');
        }
        if (name[1] == '0' || number < 1 || number > 24) return 0;
        return VK_F1 + static_cast<unsigned>(number - 1);
    }
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 'A');
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<unsigned>(c);
        return 0;
    }
    if (name.size() == 4 && name.compare(0, 3, "KP_") == 0 && name[3] >= '0' && name[3] <= '9') {
        return VK_NUMPAD0 + static_cast<unsigned>(name[3] - '0');
    }
    for (const NamedKey& key : kNamedKeys) {
        if (name == key.name) return key.code;
    }
    return 0;
}

constexpr UINT kGrabMessage = WM_APP + 1;
constexpr UINT kReleaseMessage = WM_APP + 2;
constexpr int kHotKeyId = 1;

// A hot key belongs to the thread that registered it, and reaches it as a
// message in that thread's queue whichever program has the keyboard, also
// while a menu or a box of ours holds it. A thread of its own registers it and
// reads its presses, so that the player's waits and the window's loop alike
// can watch one event for them.
struct Connection {
    unsigned code = 0;
    HANDLE pressed = nullptr;   // set at each press while the key is held
    HANDLE answered = nullptr;  // set when the thread has answered a request
    std::atomic<bool> press{false};
    std::atomic<bool> registered{false};
    DWORD error = 0;
    DWORD threadId = 0;
    std::thread thread;

    explicit Connection(unsigned keyCode) : code(keyCode) {
        pressed = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        answered = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        thread = std::thread([this] { Run(); });
        WaitForSingleObject(answered, INFINITE);
    }

    ~Connection() {
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
        thread.join();
        CloseHandle(pressed);
        CloseHandle(answered);
    }

    // Posts a request to the thread and waits for its answer.
    void Ask(UINT request) {
        if (PostThreadMessageW(threadId, request, 0, 0)) WaitForSingleObject(answered, INFINITE);
    }

    void Run() {
        MSG message;
        // The queue exists once the thread has looked at it.
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        threadId = GetCurrentThreadId();
        SetEvent(answered);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            switch (message.message) {
            case kGrabMessage:
                error = 0;
                // MOD_NOREPEAT: a key held down is one press.
                if (RegisterHotKey(nullptr, kHotKeyId, MOD_NOREPEAT, code)) {
                    registered = true;
                } else {
                    error = GetLastError();
                }
                SetEvent(answered);
                break;
            case kReleaseMessage:
                if (registered) UnregisterHotKey(nullptr, kHotKeyId);
                registered = false;
                press = false;
                SetEvent(answered);
                break;
            case WM_HOTKEY:
                if (registered && message.wParam == kHotKeyId) {
                    press = true;
                    SetEvent(pressed);
                }
                break;
            default:
                break;
            }
        }
        if (registered) UnregisterHotKey(nullptr, kHotKeyId);
    }
};

// The key registered as a system-wide hot key.
class Win32StopKey final : public StopKey {
public:
    explicit Win32StopKey(const std::string& name) : StopKey(name) {
        m_code = IsStopKeyName(name) ? StopKeyCode(name) : 0;
        if (m_code != 0) m_connection = std::make_unique<Connection>(m_code);
    }
    ~Win32StopKey() override { Win32StopKey::Release(); }

    GrabResult Grab() override {
        if (m_held) return GrabResult::Grabbed;
        if (!m_connection) return GrabResult::Unavailable;
        m_connection->Ask(kGrabMessage);
        if (!m_connection->registered) {
            return m_connection->error == ERROR_HOTKEY_ALREADY_REGISTERED ? GrabResult::Taken
                                                                          : GrabResult::Unavailable;
        }
        m_held = true;
        return GrabResult::Grabbed;
    }

    void Release() override {
        if (!m_held) return;
        m_held = false;
        m_connection->Ask(kReleaseMessage);
    }

    int Descriptor() const override {
        if (!m_connection) return -1;
        return static_cast<int>(reinterpret_cast<std::intptr_t>(m_connection->pressed));
    }

    bool TakePress() override { return m_connection && m_connection->press.exchange(false) && m_held; }

    bool IsKeySymbol(unsigned long symbol) const override { return m_code != 0 && symbol == m_code; }

private:
    std::string WhyUnavailable() const override { return "Stop key " + Name() + " cannot be used on this desktop"; }

    unsigned m_code = 0;
    std::unique_ptr<Connection> m_connection;
};

}  // namespace

bool IsStopKeyName(const std::string& name) {
    return name.find('\0') == std::string::npos && StopKeyCode(name) != 0;
}

// The names --help lists on Windows.
std::string StopKeyNamesWanted() {
    return "a key name: F1 to F24, Pause, Scroll_Lock, Insert, Home, a letter, a digit or KP_0 to KP_9";
}

std::unique_ptr<StopKey> OpenWin32StopKey(const std::string& name) {
    return std::make_unique<Win32StopKey>(name);
}

}  // namespace klikomat
