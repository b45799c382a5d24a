#include <windows.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/keys/run_key_name.h"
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

// What a key is held through.
enum class Watch {
    HotKey,    // RegisterHotKey: presses alone, the key taken from every other program
    Keyboard,  // WH_KEYBOARD_LL: presses and releases
    Mouse,     // WH_MOUSE_LL: a mouse button's presses and releases
};

// The modifiers of a run key as RegisterHotKey takes them.
UINT HotKeyModifiers(unsigned modifiers) {
    UINT flags = 0;
    if ((modifiers & kRunKeyCtrl) != 0) flags |= MOD_CONTROL;
    if ((modifiers & kRunKeyAlt) != 0) flags |= MOD_ALT;
    if ((modifiers & kRunKeyShift) != 0) flags |= MOD_SHIFT;
    if ((modifiers & kRunKeySuper) != 0) flags |= MOD_WIN;
    return flags;
}

bool Down(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The modifiers held now, as HotKeyModifiers gives them.
UINT HeldModifiers() {
    UINT flags = 0;
    if (Down(VK_CONTROL)) flags |= MOD_CONTROL;
    if (Down(VK_MENU)) flags |= MOD_ALT;
    if (Down(VK_SHIFT)) flags |= MOD_SHIFT;
    if (Down(VK_LWIN) || Down(VK_RWIN)) flags |= MOD_WIN;
    return flags;
}

// A hot key belongs to the thread that registered it, and reaches it as a
// message in that thread's queue whichever program has the keyboard, also
// while a menu or a box of ours holds it; a low-level hook is called on the
// thread that set it, from its message loop. A thread of its own holds the
// key and reads its presses, so that the player's waits and the window's
// loop alike can watch one event for them.
struct Connection {
    Watch watch = Watch::HotKey;
    unsigned code = 0;       // the virtual-key code; 0 for a mouse button
    UINT modifiers = 0;      // MOD_CONTROL and the like
    int button = 0;          // 2, 8 or 9
    HANDLE pressed = nullptr;   // set at each press or release while the key is held
    HANDLE answered = nullptr;  // set when the thread has answered a request
    std::atomic<bool> registered{false};
    DWORD error = 0;
    DWORD threadId = 0;
    std::thread thread;
    HHOOK hook = nullptr;
    bool down = false;  // the key's press was told, its release not yet (the key thread's)
    std::mutex lock;
    std::vector<bool> changes;  // under lock

    // The thread's own connection, for its hooks.
    static thread_local Connection* t_current;

    Connection(Watch how, unsigned keyCode, UINT keyModifiers, int mouseButton)
        : watch(how), code(keyCode), modifiers(keyModifiers), button(mouseButton) {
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

    std::vector<bool> Take() {
        const std::lock_guard<std::mutex> guard(lock);
        return std::exchange(changes, {});
    }

    // Records a change and wakes the owner; the hooks keep it short.
    void Tell(bool isDown) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            changes.push_back(isDown);
        }
        SetEvent(pressed);
    }

    // Whether the hook takes the event from the other programs: a press with
    // exactly the key's modifiers, and its release whatever is held then. A
    // key held down repeats its press: one press is told.
    bool Change(bool isDown) {
        if (isDown) {
            if (!down && HeldModifiers() != modifiers) return false;
            if (!std::exchange(down, true)) Tell(true);
            return true;
        }
        if (!std::exchange(down, false)) return false;
        Tell(false);
        return true;
    }

    // Our own input (SendInput, the run's middle clicks included) comes
    // marked as injected, and is left alone.
    static LRESULT CALLBACK KeyboardHook(int code, WPARAM message, LPARAM data) {
        const auto* event = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
        Connection* self = t_current;
        if (code == HC_ACTION && self != nullptr && (event->flags & LLKHF_INJECTED) == 0 &&
            event->vkCode == self->code) {
            const bool isDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
            if (self->Change(isDown)) return 1;
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    static LRESULT CALLBACK MouseHook(int code, WPARAM message, LPARAM data) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(data);
        Connection* self = t_current;
        if (code == HC_ACTION && self != nullptr && (event->flags & LLMHF_INJECTED) == 0) {
            int button = 0;
            bool isDown = false;
            switch (message) {
            case WM_MBUTTONDOWN:
            case WM_MBUTTONUP:
                button = 2;
                isDown = message == WM_MBUTTONDOWN;
                break;
            case WM_XBUTTONDOWN:
            case WM_XBUTTONUP:
                button = HIWORD(event->mouseData) == XBUTTON1 ? 8 : HIWORD(event->mouseData) == XBUTTON2 ? 9 : 0;
                isDown = message == WM_XBUTTONDOWN;
                break;
            default:
                break;
            }
            if (button != 0 && button == self->button && self->Change(isDown)) return 1;
        }
        return CallNextHookEx(nullptr, code, message, data);
    }

    bool Hold() {
        error = 0;
        if (watch == Watch::HotKey) {
            // MOD_NOREPEAT: a key held down is one press.
            if (RegisterHotKey(nullptr, kHotKeyId, modifiers | MOD_NOREPEAT, code)) return true;
        } else {
            down = false;
            hook = SetWindowsHookExW(watch == Watch::Keyboard ? WH_KEYBOARD_LL : WH_MOUSE_LL,
                                     watch == Watch::Keyboard ? KeyboardHook : MouseHook, GetModuleHandleW(nullptr),
                                     0);
            if (hook != nullptr) return true;
        }
        error = GetLastError();
        return false;
    }

    void LetGo() {
        if (watch == Watch::HotKey) {
            UnregisterHotKey(nullptr, kHotKeyId);
        } else if (hook != nullptr) {
            UnhookWindowsHookEx(hook);
            hook = nullptr;
        }
    }

    void Run() {
        t_current = this;
        MSG message;
        // The queue exists once the thread has looked at it.
        PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
        threadId = GetCurrentThreadId();
        SetEvent(answered);
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            switch (message.message) {
            case kGrabMessage:
                registered = Hold();
                SetEvent(answered);
                break;
            case kReleaseMessage:
                if (registered) LetGo();
                registered = false;
                Take();
                SetEvent(answered);
                break;
            case WM_HOTKEY:
                if (registered && message.wParam == kHotKeyId) Tell(true);
                break;
            default:
                break;
            }
        }
        if (registered) LetGo();
    }
};

thread_local Connection* Connection::t_current = nullptr;

// The key held through a hot key or a hook.
class Win32StopKey final : public StopKey {
public:
    // A key that IsStopKeyName knows, without modifiers: the stop key.
    explicit Win32StopKey(const std::string& name) : StopKey(name) {
        m_code = IsStopKeyName(name) ? StopKeyCode(name) : 0;
        if (m_code != 0) m_connection = std::make_unique<Connection>(Watch::HotKey, m_code, 0, 0);
    }
    Win32StopKey(const std::string& name, bool releases) : StopKey(name) {
        const std::optional<RunKeyName> parsed = ParseRunKeyName(name);
        if (!parsed) return;
        if (parsed->button != 0) {
            m_connection = std::make_unique<Connection>(Watch::Mouse, 0, 0, parsed->button);
            return;
        }
        m_code = StopKeyCode(parsed->key);
        if (m_code == 0) return;
        m_connection = std::make_unique<Connection>(releases ? Watch::Keyboard : Watch::HotKey, m_code,
                                                    HotKeyModifiers(parsed->modifiers), 0);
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

    bool TakePress() override {
        bool pressed = false;
        for (bool down : TakeChanges()) pressed = pressed || down;
        return pressed;
    }

    std::vector<bool> TakeChanges() override {
        if (!m_connection) return {};
        std::vector<bool> changes = m_connection->Take();
        if (!m_held) changes.clear();
        return changes;
    }

    bool IsKeySymbol(unsigned long symbol) const override { return m_code != 0 && symbol == m_code; }

private:
    std::string WhyUnavailable() const override { return What() + " " + Name() + " cannot be used on this desktop"; }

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

std::unique_ptr<StopKey> OpenWin32RunKey(const std::string& name, bool releases) {
    return std::make_unique<Win32StopKey>(name, releases);
}

}  // namespace klikomat
