#include <wx/checkbox.h>
#include <wx/choice.h>

#include "res/resource_ids.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/click_recorder.h"
#include "tests/support/pointer_shape.h"
#include "tests/support/temp_dir.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

namespace klikomat::testing {
namespace {

// A window of the tests' own, on a part of the screen clear of the centred
// main window, that records the clicks it receives.
struct TargetWindow : ClickRecorder {
    TargetWindow() : ClickRecorder(getenv("DISPLAY"), 40, 560, 300, 160) {}
};

// Event n becomes an enabled left click, every second, on the TargetWindow.
void EnableLeftClickOnTarget(EventProgram& program, int n) {
    program.eventEnabled[n] = 1;
    program.eventX[n] = 200;
    program.eventY[n] = 650;
    program.eventWait[n] = 1;
    program.eventAction[n] = 0;
}

int Presses(ClickRecorder& recorder) {
    recorder.Sync();
    return static_cast<int>(std::count_if(recorder.records.begin(), recorder.records.end(),
                                          [](const ButtonRecord& record) { return record.press; }));
}

constexpr int kEditingControls[] = {IDC_EVENT_NUMBER, IDC_CURRENT_POS, IDC_EVENT_X, IDC_EVENT_Y,
                                    IDC_EVENT_WAIT,   IDC_EVENT_ACTION, IDC_SET_POSITION};
constexpr int kAlwaysEnabledControls[] = {IDC_EVENT_ENABLED, IDC_EVENT_SPIN, IDC_START, IDC_STOP, IDC_ABOUT_BUTTON};

TEST_F(MainWindowTest, StartsOnEventOneWithTheFocusOnStart) {
    EXPECT_EQ(m_window->GetTitle(), "Klikomat 1.0");
    EXPECT_EQ(Text(IDC_EVENT_NUMBER), "1");
    EXPECT_EQ(Text(IDC_EVENT_X), "0");
    EXPECT_EQ(Text(IDC_EVENT_Y), "0");
    EXPECT_EQ(Text(IDC_EVENT_WAIT), "1");
    EXPECT_FALSE(Control<wxCheckBox>(IDC_EVENT_ENABLED)->GetValue());
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetStringSelection(), "Nothing");
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetCount(), 13u);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
    EXPECT_EQ(wxWindow::FindFocus(), Control(IDC_START));
    EXPECT_EQ(m_program.currentEvent, 1);
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(m_program.screenWidth, 1024);
    EXPECT_EQ(m_program.screenHeight, 768);

    // The current position follows the pointer at the 30 ms ticks.
    wxUIActionSimulator().MouseMove(123, 456);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "123, 456"; }));
}

TEST_F(MainWindowTest, EveryControlFitsInsideTheWindowWithoutOverlapping) {
    const wxRect client(wxPoint(0, 0), Control(IDC_START)->GetParent()->GetClientSize());
    std::vector<wxWindow*> controls;
    for (wxWindow* child : Control(IDC_START)->GetParent()->GetChildren()) {
        EXPECT_TRUE(client.Contains(child->GetRect())) << child->GetId();
        if (!dynamic_cast<wxStaticBox*>(child)) controls.push_back(child);
    }
    for (size_t i = 0; i < controls.size(); ++i) {
        for (size_t j = i + 1; j < controls.size(); ++j) {
            EXPECT_FALSE(controls[i]->GetRect().Intersects(controls[j]->GetRect()))
                << controls[i]->GetId() << " and " << controls[j]->GetId();
        }
    }
}

// The closed list shows the whole text of every action, as the toolkit
// measures what it needs for the longest.
TEST_F(MainWindowTest, TheActionListShowsEveryActionWhole) {
    auto* actions = Control<wxChoice>(IDC_EVENT_ACTION);
    EXPECT_LE(actions->GetBestSize().x, actions->GetSize().x);
    EXPECT_LE(actions->GetBestSize().y, actions->GetSize().y);
}

// The list's arrow and the check box's marks are drawn without the SVG image
// loader, which would add 8 MB to the window: the theme's own are SVGs.
TEST_F(MainWindowTest, DrawsItsControlsWithoutTheSvgImageLoader) {
    auto* box = Control<wxCheckBox>(IDC_EVENT_ENABLED);
    for (const wxCheckBoxState state : {wxCHK_CHECKED, wxCHK_UNDETERMINED, wxCHK_UNCHECKED}) {
        box->Set3StateValue(state);
        m_window->Refresh();
        m_window->Update();
        Pump(50);
    }
    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    EXPECT_EQ(mapped.find("pixbufloader-svg"), std::string::npos);
    EXPECT_EQ(mapped.find("librsvg"), std::string::npos);
}

TEST_F(MainWindowTest, AnEventNumberAboveTheRangeSelectsEventOne) {
    m_program.eventX[15] = 1515;
    m_program.eventX[1] = 11;
    TypeInto(IDC_EVENT_NUMBER, "15");
    EXPECT_EQ(m_program.currentEvent, 15);
    EXPECT_EQ(Text(IDC_EVENT_X), "1515");

    TypeInto(IDC_EVENT_NUMBER, "0", false);  // 150
    EXPECT_EQ(Text(IDC_EVENT_NUMBER), "1");
    EXPECT_EQ(m_program.currentEvent, 1);
    EXPECT_EQ(Text(IDC_EVENT_X), "11");
}

TEST_F(MainWindowTest, EventNumberTextOutsideTheRangeKeepsThePreviousEvent) {
    TypeInto(IDC_EVENT_NUMBER, "7");
    ASSERT_EQ(m_program.currentEvent, 7);
    for (const char* text : {"0", ""}) {
        TypeInto(IDC_EVENT_NUMBER, text);
        EXPECT_EQ(m_program.currentEvent, 7) << '"' << text << '"';
    }
}

TEST_F(MainWindowTest, TheSpinArrowsAndArrowKeysStepWithinOneTo99) {
    wxWindow* spin = Control(IDC_EVENT_SPIN);
    const wxRect arrows = spin->GetScreenRect();
    const wxPoint up(arrows.x + arrows.width / 2, arrows.y + arrows.height / 4);
    const wxPoint down(arrows.x + arrows.width / 2, arrows.y + arrows.height * 3 / 4);

    ClickAt(up);
    EXPECT_EQ(Text(IDC_EVENT_NUMBER), "2");
    EXPECT_EQ(m_program.currentEvent, 2);
    ClickAt(down);
    ClickAt(down);  // stops at 1
    EXPECT_EQ(Text(IDC_EVENT_NUMBER), "1");

    TypeInto(IDC_EVENT_NUMBER, "98");
    Key(WXK_UP);
    Key(WXK_UP);  // stops at 99, no wrap to 1
    EXPECT_EQ(Text(IDC_EVENT_NUMBER), "99");
    EXPECT_EQ(m_program.currentEvent, 99);
    Key(WXK_DOWN);
    EXPECT_EQ(m_program.currentEvent, 98);
}

TEST_F(MainWindowTest, AWaitAboveOneDayBecomes86400) {
    TypeInto(IDC_EVENT_WAIT, "100000");
    EXPECT_EQ(Text(IDC_EVENT_WAIT), "86400");
    EXPECT_EQ(m_program.eventWait[1], 86400);
}

TEST_F(MainWindowTest, TheWaitBoxTakesSecondsWithDecimalsAsMilliseconds) {
    const struct {
        const char* typed;
        const char* shown;        // once the event is shown again
        std::int32_t seconds;     // the record's wait
        std::int32_t milliseconds;  // 0: whole seconds
    } cases[] = {
        {"0.25", "0.25", 1, 250}, {"1.5", "1.5", 2, 1500}, {"0.001", "0.001", 1, 1},
        {"2.000", "2", 2, 0},     {"3a.x7", "3.7", 4, 3700}, {"86400.5", "86400", 86400, 0},
        {"0", "0", 0, 0},
    };
    for (const auto& c : cases) {
        TypeInto(IDC_EVENT_WAIT, c.typed);
        EXPECT_EQ(m_program.eventWait[1], c.seconds) << c.typed;
        EXPECT_EQ(m_program.extensions.events[1].waitMs, c.milliseconds) << c.typed;
        TypeInto(IDC_EVENT_NUMBER, "2");
        TypeInto(IDC_EVENT_NUMBER, "1");
        EXPECT_EQ(Text(IDC_EVENT_WAIT), c.shown) << c.typed;
    }
}

TEST_F(MainWindowTest, DigitBoxesTakeTypedDigitsOnlyAndWrapToSixteenBits) {
    TypeInto(IDC_EVENT_X, "4a0-0 00");
    EXPECT_EQ(Text(IDC_EVENT_X), "40000");
    EXPECT_EQ(m_program.eventX[1], -25536);

    // Shown as stored the next time the event is displayed.
    TypeInto(IDC_EVENT_NUMBER, "2");
    TypeInto(IDC_EVENT_NUMBER, "1");
    EXPECT_EQ(Text(IDC_EVENT_X), "-25536");
}

TEST_F(MainWindowTest, TheCheckBoxAndActionListStoreIntoTheEvent) {
    Click(Control(IDC_EVENT_ENABLED));
    EXPECT_EQ(m_program.eventEnabled[1], 1);
    Click(Control(IDC_EVENT_ENABLED));
    EXPECT_EQ(m_program.eventEnabled[1], 0);

    Click(Control(IDC_EVENT_ACTION));
    Key(WXK_HOME);
    Key(WXK_RETURN);
    EXPECT_EQ(m_program.eventAction[1], 0);
}

// A flag other than 0 and 1 comes only from a file; such an event counts for
// Start but never plays, so the box shows neither a tick nor an empty box but
// its third, undetermined state. A click makes the flag 1, which the box then
// shows; clicks never bring the third state back.
TEST_F(MainWindowTest, AFlagOtherThanZeroAndOneShowsUndeterminedAndAClickMakesItOne) {
    const struct {
        const char* line;
        std::int16_t flag;
    } cases[] = {{"2", 2}, {"-1", -1}, {"32767", 32767}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TempDir dir;
        const std::string path = dir.File("flag.klk");
        WriteBytes(path, std::string("10\n20\n") + c.line + "\n5\n0\n");
        m_window->OpenProgramFile(path);
        ASSERT_EQ(m_program.eventEnabled[1], c.flag);
        auto* box = Control<wxCheckBox>(IDC_EVENT_ENABLED);
        EXPECT_EQ(box->Get3StateValue(), wxCHK_UNDETERMINED);

        // Shown again the same way when the event comes back into view.
        TypeInto(IDC_EVENT_NUMBER, "2");
        EXPECT_EQ(box->Get3StateValue(), wxCHK_UNCHECKED);
        TypeInto(IDC_EVENT_NUMBER, "1");
        EXPECT_EQ(box->Get3StateValue(), wxCHK_UNDETERMINED);

        for (const int expected : {1, 0, 1}) {
            Click(box);
            EXPECT_EQ(m_program.eventEnabled[1], expected);
            EXPECT_EQ(box->Get3StateValue(), expected != 0 ? wxCHK_CHECKED : wxCHK_UNCHECKED) << "flag " << expected;
        }
    }
}

TEST_F(MainWindowTest, SetThenAClickElsewhereTeachesThePositionAndSwallowsTheClick) {
    TargetWindow target;
    m_program.eventAction[1] = 3;
    m_program.eventWait[1] = 77;

    Click(Control(IDC_SET_POSITION));
    ASSERT_EQ(m_program.capturing, 1);
    wxUIActionSimulator simulator;
    simulator.MouseMove(150, 610);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "150, 610"; }));
    simulator.MouseClick();
    AwaitInput();

    EXPECT_EQ(Presses(target), 0);
    EXPECT_EQ(m_program.capturing, 0);
    EXPECT_EQ(m_program.eventX[1], 150);
    EXPECT_EQ(m_program.eventY[1], 610);
    EXPECT_EQ(m_program.eventEnabled[1], 1);
    EXPECT_EQ(m_program.eventAction[1], 0);
    EXPECT_EQ(m_program.eventWait[1], 10);
    EXPECT_EQ(Text(IDC_EVENT_X), "150");
    EXPECT_EQ(Text(IDC_EVENT_WAIT), "10");
    EXPECT_TRUE(Control<wxCheckBox>(IDC_EVENT_ENABLED)->GetValue());
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetStringSelection(), "L Btn Click");

    // The grab is gone: the next click reaches the other window.
    simulator.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return Presses(target) == 1; }));
}

// A flick to the target, a click and a flick away, all before the next tick:
// the event takes where the press happened, not where a tick saw the pointer.
TEST_F(MainWindowTest, TeachingRecordsWhereThePressHappened) {
    TargetWindow target;
    Click(Control(IDC_SET_POSITION));
    ASSERT_EQ(m_program.capturing, 1);
    wxUIActionSimulator().MouseMove(700, 650);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "700, 650"; }));

    // The window's loop does not run while xdotool does.
    ASSERT_EQ(std::system("xdotool mousemove 150 610 click 1 mousemove 700 650"), 0);
    ASSERT_TRUE(PumpUntil([&] { return m_program.capturing == 0; }));
    EXPECT_EQ(m_program.eventX[1], 150);
    EXPECT_EQ(m_program.eventY[1], 610);
    EXPECT_EQ(Text(IDC_EVENT_X), "150");
    EXPECT_EQ(Text(IDC_EVENT_Y), "610");
    EXPECT_EQ(Presses(target), 0);
}

// A press held after it has taught: its release, when it comes, reaches
// neither the program under the pointer nor a button of the window.
TEST_F(MainWindowTest, TheReleaseOfAHeldTeachingPressReachesNoOne) {
    struct Case {
        const char* where;
        std::function<wxPoint()> point;
    };
    const Case cases[] = {
        {"another program", [] { return wxPoint(150, 610); }},
        {"Start", [&] { return Control(IDC_START)->GetScreenRect().GetPosition() + Control(IDC_START)->GetSize() / 2; }},
    };
    TargetWindow target;
    for (const Case& c : cases) {
        const wxPoint point = c.point();
        target.Sync();
        target.records.clear();
        Click(Control(IDC_SET_POSITION));
        ASSERT_EQ(m_program.capturing, 1) << c.where;
        wxUIActionSimulator simulator;
        simulator.MouseMove(point);
        const std::string shown = std::to_string(point.x) + ", " + std::to_string(point.y);
        ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == shown; })) << c.where;
        simulator.MouseDown();
        ASSERT_TRUE(PumpUntil([&] { return m_program.capturing == 0; })) << c.where;
        EXPECT_EQ(m_program.eventX[1], point.x) << c.where;
        EXPECT_EQ(m_program.eventY[1], point.y) << c.where;
        simulator.MouseUp();
        Pump(150);

        target.Sync();
        EXPECT_TRUE(target.records.empty()) << c.where << ": " << target.records.size() << " button events";
        EXPECT_EQ(m_program.stopped, 1) << c.where;
        EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped") << c.where;
    }
    // The grab is gone with the release: a click reaches the other program whole.
    target.records.clear();
    ClickAt(wxPoint(150, 610));
    ASSERT_TRUE(target.WaitUntil([](const auto& records) { return records.size() == 2; }, std::chrono::seconds(3)));
    EXPECT_TRUE(target.records[0].press);
    EXPECT_FALSE(target.records[1].press);
}

TEST_F(MainWindowTest, SetThenAClickOnStartRecordsInsteadOfStarting) {
    Click(Control(IDC_SET_POSITION));
    Click(Control(IDC_START));
    const wxRect start = Control(IDC_START)->GetScreenRect();
    EXPECT_TRUE(start.Contains(m_program.eventX[1], m_program.eventY[1]));
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
}

TEST_F(MainWindowTest, APressOnTheWindowWithoutSetChangesNothing) {
    const wxRect window = m_window->GetScreenRect();
    ClickAt(wxPoint(window.GetRight() - 3, window.GetBottom() - 3));
    EXPECT_EQ(m_program.eventEnabled[1], 0);
    EXPECT_EQ(m_program.eventX[1], 0);
}

TEST_F(MainWindowTest, StartRefusalsShowTheirMessages) {
    MessageCatcher messages;
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return messages.seen().size() == 1; }));

    m_program.eventEnabled[5] = 1;
    m_program.eventWait[5] = 0;
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return messages.seen().size() == 2; }));

    EXPECT_EQ(messages.seen()[0].text, "No events are enabled!");
    EXPECT_EQ(messages.seen()[1].text,
              "One or more enabled events have a delay of 0 seconds.\n"
              "Please either disable the Event or change the delay.");
    for (const SeenMessage& message : messages.seen()) {
        EXPECT_EQ(message.caption, wxTheApp->GetAppName());
        EXPECT_TRUE(message.style & wxICON_EXCLAMATION);
    }
    EXPECT_EQ(m_program.stopped, 1);
}

TEST_F(MainWindowTest, ARunClicksTheTargetAndLocksTheEditorUntilStop) {
    TargetWindow target;
    EnableLeftClickOnTarget(m_program, 3);

    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return Presses(target) >= 1; }));
    EXPECT_EQ(Text(IDC_STATUS), "Executing event: 3");
    EXPECT_EQ(Text(IDC_EVENT_NUMBER), "3");
    for (int id : kEditingControls) EXPECT_FALSE(Control(id)->IsEnabled()) << id;
    for (int id : kAlwaysEnabledControls) EXPECT_TRUE(Control(id)->IsEnabled()) << id;

    ASSERT_TRUE(PumpUntil([&] { return Presses(target) >= 2; }));
    const ButtonRecord press = target.records.front();
    EXPECT_EQ(press.button, 1u);
    EXPECT_EQ(press.x, 200);
    EXPECT_EQ(press.y, 650);

    ClickStop();
    EXPECT_EQ(m_program.stopped, 1);
    EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped");
    for (int id : kEditingControls) EXPECT_TRUE(Control(id)->IsEnabled()) << id;
}

// A window the window manager manages, as large as the screen, as a program
// run full screen under it; it takes the focus when mapped, as new windows do.
class ScreenSizedWindow {
public:
    ScreenSizedWindow() : m_display(XOpenDisplay(getenv("DISPLAY"))) {
        const int screen = DefaultScreen(m_display);
        m_root = RootWindow(m_display, screen);
        m_window = XCreateSimpleWindow(m_display, m_root, 0, 0, DisplayWidth(m_display, screen),
                                       DisplayHeight(m_display, screen), 0, 0, WhitePixel(m_display, screen));
        XStoreName(m_display, m_window, "full-screen target");
        XWMHints hints{};
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints(m_display, m_window, &hints);
        XSelectInput(m_display, m_window, StructureNotifyMask | ButtonPressMask);
        XMapWindow(m_display, m_window);
        for (XEvent event; XNextEvent(m_display, &event), event.type != MapNotify;) {
        }
    }
    ~ScreenSizedWindow() { XCloseDisplay(m_display); }
    ScreenSizedWindow(const ScreenSizedWindow&) = delete;
    ScreenSizedWindow& operator=(const ScreenSizedWindow&) = delete;

    Window id() const { return m_window; }

    bool Pressed() {
        XSync(m_display, False);
        XEvent event;
        return XCheckTypedWindowEvent(m_display, m_window, ButtonPress, &event);
    }

    Window Focus() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        return focus;
    }

    // The window manager's stacking order of its client windows, bottom first.
    std::vector<Window> Stacking() {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(m_display, m_root, XInternAtom(m_display, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &count, &after, &data);
        std::vector<Window> windows;
        if (data != nullptr) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
            XFree(data);
        }
        return windows;
    }

    // The client window whose name is title.
    Window Named(const std::string& title) {
        for (Window window : Stacking()) {
            char* name = nullptr;
            const bool match = XFetchName(m_display, window, &name) && name != nullptr && title == name;
            if (name != nullptr) XFree(name);
            if (match) return window;
        }
        return 0;
    }

private:
    Display* m_display;
    Window m_root = 0;
    Window m_window = 0;
};

// Each event shown brings the window back above a program that covers the
// screen, so Stop stays in reach, and leaves the keyboard with that program.
TEST_F(MainWindowTest, EachEventShownBringsTheWindowAboveTheProgramWithoutTakingTheFocus) {
    ScreenSizedWindow target;
    ASSERT_TRUE(PumpUntil([&] { return target.Focus() == target.id(); }));
    EnableLeftClickOnTarget(m_program, 1);
    m_window->Raise();
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsActive(); }));
    Click(Control(IDC_START));

    const auto klikomatAbove = [&] {
        const std::vector<Window> stacking = target.Stacking();
        const auto klikomat = std::ranges::find(stacking, target.Named("Klikomat 1.0"));
        const auto program = std::ranges::find(stacking, target.id());
        return klikomat != stacking.end() && program != stacking.end() && klikomat > program;
    };
    for (int event = 1; event <= 2; ++event) {
        ASSERT_TRUE(PumpUntil([&] { return target.Pressed(); })) << "event " << event;
        // The click takes the program above; the restack follows the event shown.
        EXPECT_TRUE(PumpUntil(klikomatAbove)) << "event " << event << ": Klikomat is below the program it clicks";
        EXPECT_EQ(target.Focus(), target.id()) << "event " << event;
    }
    ClickStop();
    EXPECT_EQ(m_program.stopped, 1);
}

TEST_F(MainWindowTest, EnterInTheXBoxClosesTheWindow) {
    Click(Control(IDC_EVENT_X));
    Key(WXK_RETURN);
    ExpectClosed();
}

TEST_F(MainWindowTest, EscapeClosesTheWindow) {
    Key(WXK_ESCAPE);
    ExpectClosed();
}

// An open menu of the menu bar, opened by a click or by F10, takes Esc and
// Enter for itself, with the focus on a button or in a text box; once no menu
// is open, Esc closes the window again.
TEST_F(MainWindowTest, EscapeAndEnterGoToAnOpenMenuNotToTheWindow) {
    int openMenus = 0;
    m_window->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
        ++openMenus;
        event.Skip();
    });
    m_window->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& event) {
        --openMenus;
        event.Skip();
    });
    const wxRect bar = m_window->GetMenuBar()->GetScreenRect();
    const wxPoint fileMenu(bar.x + 15, bar.y + bar.height / 2);
    struct Case {
        const char* how;
        bool byClick;
        int focus;
        int key;
    };
    const Case cases[] = {
        {"click, Esc", true, IDC_START, WXK_ESCAPE},
        {"F10, Esc", false, IDC_START, WXK_ESCAPE},
        {"click, Enter in a text box", true, IDC_EVENT_X, WXK_RETURN},
        {"F10, Enter in a text box", false, IDC_EVENT_X, WXK_RETURN},
    };
    for (const Case& c : cases) {
        Control(c.focus)->SetFocus();
        ASSERT_TRUE(PumpUntil([&] { return wxWindow::FindFocus() == Control(c.focus); })) << c.how;
        if (c.byClick) {
            ClickAt(fileMenu);
        } else {
            Key(WXK_F10);
        }
        ASSERT_TRUE(PumpUntil([&] { return openMenus > 0; })) << c.how;
        AwaitInput();
        Key(c.key);
        EXPECT_FALSE(WindowClosed()) << c.how;
        if (WindowClosed()) {
            m_closed = true;
            return;
        }
        // Whatever the key did to the menu, none is open for the next case.
        if (openMenus > 0) Key(WXK_ESCAPE);
        ASSERT_TRUE(PumpUntil([&] { return openMenus == 0; })) << c.how;
        EXPECT_FALSE(ShownModalDialog()) << c.how;
    }
    Key(WXK_ESCAPE);
    ExpectClosed();
}

TEST_F(MainWindowTest, EnterOnAFocusedButtonPressesIt) {
    MessageCatcher messages;
    ASSERT_EQ(wxWindow::FindFocus(), Control(IDC_START));
    Key(WXK_RETURN);  // Start, with nothing enabled: refused
    ASSERT_TRUE(PumpUntil([&] { return messages.seen().size() == 1; }));
    EXPECT_FALSE(WindowClosed());
}

TEST_F(MainWindowTest, AProgramNamedOnTheCommandLineIsLoaded) {
    TempDir dir;
    const std::string path = dir.File("named.klk");
    WriteBytes(path, "321\n-45\n1\n9\n2\n");
    m_window->OpenProgramFile(path);
    EXPECT_EQ(Text(IDC_EVENT_X), "321");
    EXPECT_EQ(Text(IDC_EVENT_Y), "-45");
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetStringSelection(), "R Btn Click");
}

TEST_F(MainWindowTest, AnUnopenableProgramOnTheCommandLineSaysWhyAndLeavesAnEmptyProgram) {
    MessageCatcher messages;
    m_window->OpenProgramFile("/nonexistent/missing.klk");
    ASSERT_EQ(messages.seen().size(), 1u);
    EXPECT_EQ(messages.seen()[0].text, "Cannot open /nonexistent/missing.klk: No such file or directory.");
    EXPECT_TRUE(messages.seen()[0].style & wxICON_ERROR);
    EXPECT_EQ(m_program.FindFirstEnabled(), 100);
    EXPECT_EQ(Text(IDC_EVENT_WAIT), "1");
}

TEST_F(MainWindowTest, AFileThatNeverEndsIsRefusedAtOnce) {
    MessageCatcher messages;
    m_window->OpenProgramFile("/dev/zero");
    ASSERT_EQ(messages.seen().size(), 1u);
    EXPECT_EQ(messages.seen()[0].text, "Cannot open /dev/zero: not a regular file.");
    EXPECT_FALSE(WindowClosed());
}

TEST_F(MainWindowTest, F1WithoutAHelpPageSaysHelpFailed) {
    // The tests' executable has no page named after it beside it.
    MessageCatcher messages;
    Key(WXK_F1);
    ASSERT_TRUE(PumpUntil([&] { return messages.seen().size() == 1; }));
    EXPECT_EQ(messages.seen()[0].text, "Failed to launch help.");
    EXPECT_FALSE(WindowClosed());
}

// Esc while Set waits gives up teaching: the event stays as it was, the
// window stays, and presses reach other programs again; Esc then closes.
TEST_F(MainWindowTest, EscapeWhileTeachingGivesUpAndLetsGoOfThePointer) {
    TargetWindow target;
    m_program.eventX[1] = 12;
    m_program.eventY[1] = 34;
    m_program.eventWait[1] = 56;
    m_program.eventAction[1] = 2;
    Click(Control(IDC_SET_POSITION));
    ASSERT_EQ(m_program.capturing, 1);
    wxUIActionSimulator().MouseMove(150, 610);
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "150, 610"; }));
    Key(WXK_ESCAPE);
    ASSERT_TRUE(PumpUntil([&] { return m_program.capturing == 0 || WindowClosed(); }));
    EXPECT_FALSE(WindowClosed());
    if (WindowClosed()) {
        m_closed = true;
        return;
    }
    EXPECT_EQ(m_program.capturing, 0);
    EXPECT_EQ(m_program.eventEnabled[1], 0);
    EXPECT_EQ(m_program.eventX[1], 12);
    EXPECT_EQ(m_program.eventY[1], 34);
    EXPECT_EQ(m_program.eventWait[1], 56);
    EXPECT_EQ(m_program.eventAction[1], 2);

    ClickAt(wxPoint(150, 610));
    EXPECT_TRUE(PumpUntil([&] { return Presses(target) == 1; }));
    EXPECT_EQ(m_program.eventEnabled[1], 0);
    EXPECT_EQ(m_program.eventX[1], 12);

    m_window->Raise();
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsActive(); }));
    Key(WXK_ESCAPE);
    ExpectClosed();
}

// Closed by the window manager while Set waits, the window lets go of the pointer.
// Whether the window manager has made window its active one, as the root
// window's property says: the one its keys (Alt+F4) act on.
bool WindowManagerHasActive(wxWindow* window) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const ::Window id = GDK_WINDOW_XID(gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle())));
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_ACTIVE_WINDOW", False), 0, 1,
                       False, XA_WINDOW, &type, &format, &count, &after, &data);
    bool active = false;
    if (data != nullptr) {
        active = count == 1 && *reinterpret_cast<const ::Window*>(data) == id;
        XFree(data);
    }
    return active;
}

TEST_F(MainWindowTest, ClosingWhileTeachingLetsGoOfThePointer) {
    TargetWindow target;
    // The window manager closes the window that has the focus, once it has
    // taken the window as its active one.
    m_window->Raise();
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsActive() && WindowManagerHasActive(m_window); }));
    Click(Control(IDC_SET_POSITION));
    ASSERT_EQ(m_program.capturing, 1);
    // Again while the window stays: on a busy machine openbox was seen to
    // drop an Alt+F4 that came right behind the click on Set, as a user
    // would see a key go unheeded.
    for (int attempt = 0; attempt < 3 && !WindowClosed(); ++attempt) {
        Key(WXK_F4, wxMOD_ALT);
        PumpUntil([&] { return WindowClosed(); }, 5000);
    }
    ExpectClosed();
    ClickAt(wxPoint(150, 610));
    EXPECT_TRUE(PumpUntil([&] { return Presses(target) == 1; })) << Presses(target);
}

// While Set waits the pointer is a cross-hair, over other programs and over
// the window itself; once teaching ends, by a click or by Esc, it is not.
TEST_F(MainWindowTest, WhileSetWaitsThePointerIsACrossHair) {
    TargetWindow target;
    PointerShape shape(getenv("DISPLAY"));
    const wxPoint overTarget(150, 610);
    const wxPoint overWindow =
        Control(IDC_EVENT_X)->GetScreenRect().GetPosition() + Control(IDC_EVENT_X)->GetSize() / 2;
    wxUIActionSimulator simulator;
    simulator.MouseMove(overTarget);
    ASSERT_TRUE(PumpUntil([&] { return !shape.IsCrossHair(); })) << shape.Name();

    struct Ending {
        const char* how;
        std::function<void()> end;
    };
    const Ending endings[] = {
        {"a click", [&] { ClickAt(overTarget); }},
        {"Esc", [&] { Key(WXK_ESCAPE); }},
    };
    for (const Ending& ending : endings) {
        Click(Control(IDC_SET_POSITION));
        ASSERT_EQ(m_program.capturing, 1) << ending.how;
        for (const wxPoint& point : {overTarget, overWindow}) {
            simulator.MouseMove(point);
            EXPECT_TRUE(PumpUntil([&] { return shape.IsCrossHair(); }))
                << ending.how << ": " << point.x << ", " << point.y << " " << shape.Name();
        }
        simulator.MouseMove(overTarget);
        ending.end();
        ASSERT_TRUE(PumpUntil([&] { return m_program.capturing == 0; })) << ending.how;
        simulator.MouseMove(overTarget + wxPoint(5, 5));
        EXPECT_TRUE(PumpUntil([&] { return !shape.IsCrossHair(); })) << ending.how << ": " << shape.Name();
    }
}

TEST_F(MainWindowTest, AfterTheGrabIsLostAPressOnTheWindowStillRecords) {
    TargetWindow other;
    Click(Control(IDC_SET_POSITION));
    ASSERT_EQ(m_program.capturing, 1);
    // Minimising the window breaks the grab.
    m_window->Iconize(true);
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsIconized(); }));
    m_window->Iconize(false);
    m_window->Raise();
    ASSERT_TRUE(PumpUntil([&] { return m_window->IsShownOnScreen() && !m_window->IsIconized(); }));
    AwaitInput();

    // Presses reach other windows again, and teaching is still on.
    ClickAt(wxPoint(150, 610));
    EXPECT_EQ(Presses(other), 1);
    EXPECT_EQ(m_program.capturing, 1);
    EXPECT_EQ(m_program.eventEnabled[1], 0);

    // The next press on the window's own surface records the position.
    const wxRect surface = Control(IDC_START)->GetParent()->GetScreenRect();
    const wxPoint corner(surface.GetRight() - 2, surface.GetBottom() - 2);
    wxUIActionSimulator().MouseMove(corner);
    ASSERT_TRUE(PumpUntil([&] { return m_program.cursorX == corner.x && m_program.cursorY == corner.y; }));
    ClickAt(corner);
    EXPECT_EQ(m_program.capturing, 0);
    EXPECT_EQ(m_program.eventEnabled[1], 1);
    EXPECT_EQ(m_program.eventX[1], corner.x);
    EXPECT_EQ(m_program.eventY[1], corner.y);
}

TEST_F(MainWindowTest, ARunGoesOnWhileABoxIsOpen) {
    TargetWindow target;
    EnableLeftClickOnTarget(m_program, 1);
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return Presses(target) >= 1; }));

    // Counted from inside the box's own loop: the box stays open until two
    // more presses are in, however long that takes the machine.
    int pressesWhenOpened = -1;
    int pressesWhenClosing = 0;
    wxTimer probe;
    probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (pressesWhenOpened < 0 || !ShownModalDialog()) return;
        pressesWhenClosing = Presses(target);
        if (pressesWhenClosing - pressesWhenOpened >= 2) {
            probe.Stop();
            EXPECT_EQ(std::system("xdotool key Return"), 0);
        }
    });
    ModalHandler about([&](wxDialog*) {
        pressesWhenOpened = Presses(target);
        probe.Start(30);
    });
    Click(Control(IDC_ABOUT_BUTTON));
    ASSERT_TRUE(PumpUntil([&] { return about.handled() == 1 && !ShownModalDialog(); }));
    EXPECT_GE(pressesWhenClosing - pressesWhenOpened, 2);
    ClickStop();
}

// During a run the position box shows where the event being played put the
// pointer, through the whole of its wait, not where the one before it did.
TEST_F(MainWindowTest, DuringARunTheBoxShowsTheEventBeingPlayed) {
    const int points[][2] = {{150, 610}, {700, 650}};
    for (const int n : {1, 2}) {
        m_program.eventEnabled[n] = 1;
        m_program.eventAction[n] = 4;  // the pointer moves, nothing is clicked
        m_program.eventX[n] = static_cast<std::int16_t>(points[n - 1][0]);
        m_program.eventY[n] = static_cast<std::int16_t>(points[n - 1][1]);
    }
    m_program.eventWait[1] = 1;
    m_program.eventWait[2] = 86400;
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Executing event: 2"; })) << Text(IDC_STATUS);
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "700, 650"; })) << Text(IDC_CURRENT_POS);
    EXPECT_EQ(m_program.stopped, 0);
    ClickStop();
}

}  // namespace
}  // namespace klikomat::testing
