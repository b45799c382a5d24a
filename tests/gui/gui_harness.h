#pragma once

#include <filesystem>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include <wx/evtloop.h>
#include <wx/msgdlg.h>
#include <wx/generic/msgdlgg.h>
#include <wx/init.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/wx.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "model/event_program.h"
#include "platform/input/desktop_input.h"
#include "platform/window/entry_style.h"
#include "res/resource_ids.h"
#include "tests/support/test_toolkit.h"
#include "tests/support/window_manager.h"
#include "tests/support/xvfb_server.h"
#include "ui/automation_dlg.h"

namespace klikomat::testing {

// Each test process gets its own X server with a window manager, and the
// toolkit started on it.
class GuiEnvironment : public ::testing::Environment {
public:

    void SetUp() override {
        m_server = std::make_unique<XvfbServer>(1024, 768);
        setenv("DISPLAY", m_server->display().c_str(), 1);
        m_windowManager = std::make_unique<WindowManager>(m_server->display());
        // No session bus: GTK's file chooser would otherwise have one
        // autolaunched on the private display, and that bus's launcher ends
        // the test process when the display goes away.
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        // The user's settings (the window's run keys) of this run alone.
        char config[] = "/tmp/klikomat-gui-config-XXXXXX";
        if (mkdtemp(config) != nullptr) {
            m_config = config;
            setenv("XDG_CONFIG_HOME", config, 1);
        }
        m_toolkit = std::make_unique<TestToolkit>("x11", "gui_tests");
        // A scroll lands at once rather than over the next frames, so a test
        // sees where it ends as soon as the toolkit has taken it.
        g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    }
    void TearDown() override {
        m_toolkit.reset();
        m_windowManager.reset();
        m_server.reset();
        if (!m_config.empty()) std::filesystem::remove_all(m_config);
    }

private:
    std::string m_config;
    std::unique_ptr<XvfbServer> m_server;
    std::unique_ptr<WindowManager> m_windowManager;
    std::unique_ptr<TestToolkit> m_toolkit;
};

// Input sent through XTest has become events once the sender's connection is
// synced (wxUIActionSimulator syncs after each action; xdotool when it
// exits). A property changed afterwards on the toolkit's own connection comes
// back behind all of them: once the toolkit has read it and emptied its queue,
// the input has been handled, however slowly the machine runs.
class InputMarker {
public:
    static InputMarker& Instance() {
        static InputMarker marker;
        return marker;
    }

    bool Await(int timeoutMs) {
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        if (m_window == 0) {
            m_window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
            XSelectInput(display, m_window, PropertyChangeMask);
            m_atom = XInternAtom(display, "KLIKOMAT_TEST_MARKER", False);
            gdk_window_add_filter(nullptr, &InputMarker::Filter, this);
        }
        const unsigned long wanted = ++m_sent;
        XChangeProperty(display, m_window, m_atom, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&wanted), 1);
        XFlush(display);
        const bool arrived = PumpUntil([&] { return m_seen >= wanted && !wxTheApp->Pending(); }, timeoutMs);
        wxTheApp->ProcessIdle();
        return arrived;
    }

private:
    static GdkFilterReturn Filter(GdkXEvent* native, GdkEvent*, gpointer data) {
        auto* self = static_cast<InputMarker*>(data);
        const auto* event = static_cast<const XEvent*>(native);
        if (event->type != PropertyNotify || event->xproperty.window != self->m_window) return GDK_FILTER_CONTINUE;
        ++self->m_seen;
        return GDK_FILTER_REMOVE;
    }

    Window m_window = 0;
    Atom m_atom = 0;
    unsigned long m_sent = 0;
    unsigned long m_seen = 0;
};

// Waits until the toolkit has handled every input sent so far.
inline void AwaitInput() {
    EXPECT_TRUE(InputMarker::Instance().Await(kGenerousWaitMs)) << "the toolkit did not take the input";
}

// Tracks the modal dialogs being shown, the toolkit's native file dialogs
// included (they are not among its top-level windows).
class ModalDialogs : public wxModalDialogHook {
public:
    ModalDialogs() { Register(); }
    ~ModalDialogs() override { Unregister(); }

    static ModalDialogs& Instance() {
        static ModalDialogs dialogs;
        return dialogs;
    }
    wxDialog* Top() const { return m_open.empty() ? nullptr : m_open.back().dialog; }
    // The number of the top dialog's showing, 0 when none is shown: a box
    // shown again, even at the address of the last one, has a new number.
    int TopShowing() const { return m_open.empty() ? 0 : m_open.back().showing; }

protected:
    int Enter(wxDialog* dialog) override {
        m_open.push_back({dialog, ++m_showings});
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        std::erase_if(m_open, [dialog](const Shown& shown) { return shown.dialog == dialog; });
    }

private:
    struct Shown {
        wxDialog* dialog;
        int showing;
    };
    std::vector<Shown> m_open;
    int m_showings = 0;
};

// The modal dialog on top, if any.
inline wxDialog* ShownModalDialog() {
    return ModalDialogs::Instance().Top();
}

// Handles the next modal dialog from inside its own event loop: polls until
// one is shown, then hands it to handle (which closes it, typically with real
// key presses). Lets the test go on once the dialog has gone.
class ModalHandler {
public:
    using Handler = std::function<void(wxDialog*)>;

    explicit ModalHandler(Handler handle) : m_handle(std::move(handle)) {
        ModalDialogs::Instance();
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        m_timer.Start(30);
    }
    ~ModalHandler() { m_timer.Stop(); }

    int handled() const { return m_handled; }

private:
    void Poll() {
        wxDialog* dialog = ShownModalDialog();
        const int showing = ModalDialogs::Instance().TopShowing();
        if (!dialog) return;
        if (showing == m_last) {
            // A box the handler failed to close would hold the test forever.
            if (std::chrono::steady_clock::now() - m_handledAt > std::chrono::milliseconds(kGenerousWaitMs)) {
                ADD_FAILURE() << "a modal box stayed open: " << dialog->GetTitle();
                dialog->EndModal(wxID_CANCEL);
            }
            return;
        }
        if (showing != m_seen) {
            m_seen = showing;
            m_seenAt = std::chrono::steady_clock::now();
        }
        // Handled once the window manager has activated it; the toolkit's file
        // dialogs do not always report that, so half a second will do too.
        const bool settled = dialog->IsActive() ||
                             std::chrono::steady_clock::now() - m_seenAt > std::chrono::milliseconds(500);
        if (!settled) return;
        m_last = showing;
        m_handledAt = std::chrono::steady_clock::now();
        ++m_handled;
        m_handle(dialog);
    }

    Handler m_handle;
    wxTimer m_timer;
    // Showings (ModalDialogs::TopShowing), not addresses: the next box may reuse the last one's.
    int m_last = 0;
    int m_seen = 0;
    std::chrono::steady_clock::time_point m_seenAt;
    std::chrono::steady_clock::time_point m_handledAt;
    int m_handled = 0;
};

// What a message box showed.
struct SeenMessage {
    std::string caption;
    std::string text;
    long style = 0;
};

// Closes every message box with a real Enter key, remembering what it showed.
class MessageCatcher {
public:
    MessageCatcher()
        : m_handler([this](wxDialog* dialog) {
              auto* box = dynamic_cast<wxGenericMessageDialog*>(dialog);
              if (!box) return;
              m_seen.push_back({box->GetTitle().ToStdString(), box->GetMessage().ToStdString(),
                                box->GetMessageDialogStyle()});
              wxUIActionSimulator().Char(WXK_RETURN);
          }) {}

    const std::vector<SeenMessage>& seen() const { return m_seen; }

private:
    std::vector<SeenMessage> m_seen;
    ModalHandler m_handler;
};

// The main window on its own event program, shown and settled.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_input = OpenDesktopInput();
        m_window = new CAutomationDlg(m_program, *m_input);
        m_window->Show();
        ASSERT_TRUE(PumpUntil([&] {
            return m_window->IsShownOnScreen() && m_window->IsActive() && wxWindow::FindFocus() != nullptr;
        }));
        AwaitInput();
    }

    void TearDown() override {
        if (!m_closed) m_window->Destroy();
        PumpUntil([&] { return wxTopLevelWindows.Find(m_window) == nullptr; });
        AwaitInput();
    }

    template <typename T = wxWindow>
    T* Control(int id) {
        return static_cast<T*>(m_window->FindWindow(id));
    }

    std::string Text(int id) { return Control<wxTextCtrl>(id)->GetValue().ToStdString(); }

    // A real click at the centre of a window, or at a screen point.
    void ClickAt(wxPoint screen, int button = wxMOUSE_BTN_LEFT) {
        wxUIActionSimulator simulator;
        simulator.MouseMove(screen);
        AwaitInput();
        simulator.MouseClick(button);
        AwaitInput();
    }
    void Click(wxWindow* window) { ClickAt(window->GetScreenRect().GetPosition() + window->GetSize() / 2); }

    // Clicks Stop as a user would, again if the run went on: an event played
    // between the move onto Stop and the press takes the pointer, and the
    // press with it, to the event's place.
    void ClickStop() {
        for (int attempt = 0; attempt < 5 && m_program.stopped == 0; ++attempt) {
            Click(Control(IDC_STOP));
            PumpUntil([&] { return m_program.stopped != 0; }, 500);
        }
    }

    // Puts the keyboard focus on a box by clicking it, then types, after what
    // it holds unless clearFirst. End puts the cursor after the text wherever
    // the click left it: two clicks in quick succession select a word.
    void TypeInto(int id, const std::string& text, bool clearFirst = true) {
        Click(Control(id));
        wxUIActionSimulator simulator;
        if (clearFirst) {
            simulator.Char('a', wxMOD_CONTROL);
            simulator.Char(WXK_DELETE);
        } else {
            simulator.Char(WXK_END);
        }
        simulator.Text(text.c_str());
        AwaitInput();
    }

    void Key(int key, int modifiers = wxMOD_NONE) {
        wxUIActionSimulator().Char(key, modifiers);
        AwaitInput();
    }

    bool WindowClosed() {
        for (wxWindow* window : wxTopLevelWindows) {
            if (window == m_window) return window->IsBeingDeleted();
        }
        return true;
    }

    // Marks the window as gone, once a test has closed it.
    void ExpectClosed() {
        ASSERT_TRUE(PumpUntil([&] { return WindowClosed(); }));
        m_closed = true;
    }

    EventProgram m_program;
    std::unique_ptr<MouseInput> m_input;
    CAutomationDlg* m_window = nullptr;
    bool m_closed = false;
};

}  // namespace klikomat::testing
