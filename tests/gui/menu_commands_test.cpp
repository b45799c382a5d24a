#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>

#include "model/configuration_file.h"
#include "model/extended_actions.h"
#include "model/extension_block.h"
#include "res/resource_ids.h"
#include "tests/gui/gui_harness.h"
#include "tests/support/click_recorder.h"
#include "tests/support/keyboard.h"
#include "tests/support/program_file.h"
#include "tests/support/temp_dir.h"
#include "ui/event_settings_dialog.h"
#include "ui/info_boxes.h"
#include "platform/system/user_settings.h"
#include "ui/widgets/menu_bar.h"

namespace klikomat::testing {
namespace {

constexpr int kFileDialogMs = 2 * kGenerousWaitMs;

void Xdotool(const std::string& arguments) {
    EXPECT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
}

// Answers a file dialog from the keyboard, from another thread so that the
// dialog runs between the keys: types the full path into its name field and
// confirms with the button's mnemonic. Tab first: when the field offers to
// complete an existing name, its list holds the keyboard until then. When
// answerQuestion is given, it runs once the overwrite question is up (as
// questionShown says, from the dialog's own loop), and Enter then accepts the
// question.
std::thread AnswerFileDialog(std::string path, bool replaceName, char confirmKey,
                             std::function<void()> answerQuestion, const std::atomic<bool>& questionShown) {
    return std::thread([=, &questionShown] {
        if (replaceName) Xdotool("key ctrl+a");
        Xdotool("type --delay 20 '" + path + "'");
        // The completion list comes from a folder read in the background, and
        // nothing shows from outside that it is done.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        Xdotool("key Tab");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Xdotool(std::string("key alt+") + confirmKey);
        if (answerQuestion) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGenerousWaitMs);
            while (!questionShown && std::chrono::steady_clock::now() < limit) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_TRUE(questionShown) << "the overwrite question did not show";
            answerQuestion();
            Xdotool("key Return");
        }
    });
}

// Whether the toolkit shows a question of its own (the file dialog's
// overwrite question), active, so keys go to it.
bool ToolkitQuestionShown() {
    bool shown = false;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr && !shown; item = item->next) {
        auto* window = static_cast<GtkWindow*>(item->data);
        shown = GTK_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window)) &&
                gtk_window_is_active(window);
    }
    g_list_free(windows);
    return shown;
}

// Whether the window manager keeps the window above others, as the state it
// puts on the window says.
bool WindowManagerKeepsAbove(wxWindow* window) {
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const ::Window id = GDK_WINDOW_XID(gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle())));
    const Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, id, XInternAtom(display, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM, &type,
                       &format, &count, &after, &data);
    bool kept = false;
    if (data != nullptr) {
        const auto* states = reinterpret_cast<const Atom*>(data);
        kept = std::find(states, states + count, above) != states + count;
        XFree(data);
    }
    return kept;
}

class MenuCommandsTest : public MainWindowTest {
protected:
    // Opens a menu from the keyboard and chooses an item by its mnemonic. The
    // File menu opens with Alt+F and the arrows move to the others: "&Options"
    // shares its letter with "St&op", and the toolkit cycles between the two.
    // Each menu is open before the next key goes to it.
    void Menu(char menuKey, char itemKey) {
        int opened = 0;
        const auto count = [&](wxMenuEvent& event) {
            ++opened;
            event.Skip();
        };
        m_window->Bind(wxEVT_MENU_OPEN, count);
        Key('f', wxMOD_ALT);
        EXPECT_TRUE(PumpUntil([&] { return opened == 1; })) << "the File menu did not open";
        for (size_t i = 0; i < std::string("foh").find(menuKey); ++i) {
            Key(WXK_RIGHT);
            EXPECT_TRUE(PumpUntil([&] { return opened == static_cast<int>(i) + 2; })) << "menu " << menuKey;
        }
        m_window->Unbind(wxEVT_MENU_OPEN, count);
        Key(itemKey);
    }

    // Whether the window manager's state comes to keep the window above or
    // not, as expected: the change makes a round trip through it.
    bool KeptAboveBecomes(bool expected) {
        return PumpUntil([&] { return WindowManagerKeepsAbove(m_window) == expected; });
    }

    void SaveThroughDialog(const std::string& path, std::function<void()> answerQuestion = {}) {
        UseFileDialog(path, true, 's', std::move(answerQuestion), [this] { Menu('f', 's'); });
    }

    void LoadThroughDialog(const std::string& path) {
        UseFileDialog(path, false, 'o', {}, [this] { Menu('f', 'l'); });
    }

    void UseFileDialog(const std::string& path, bool replaceName, char confirmKey,
                       std::function<void()> answerQuestion, const std::function<void()>& open) {
        std::thread answering;
        std::atomic<bool> questionShown = false;
        wxTimer watch;
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { questionShown = questionShown || ToolkitQuestionShown(); });
        ModalHandler dialog([&](wxDialog* shown) {
            if (dynamic_cast<wxFileDialog*>(shown) && !answering.joinable()) {
                answering = AnswerFileDialog(path, replaceName, confirmKey, answerQuestion, questionShown);
                if (answerQuestion) watch.Start(30);
            }
        });
        open();
        EXPECT_TRUE(PumpUntil([&] { return dialog.handled() >= 1 && !ShownModalDialog(); }, kFileDialogMs));
        if (answering.joinable()) answering.join();
        AwaitInput();
    }

    // Chooses an entry of the action list from the keyboard: the list opens on
    // a click, Home goes to its first entry.
    void ChooseAction(int index) {
        Click(Control(IDC_EVENT_ACTION));
        Key(WXK_HOME);
        for (int i = 0; i < index; ++i) Key(WXK_DOWN);
        Key(WXK_RETURN);
    }

    bool AlwaysOnTopChecked() {
        return m_window->GetMenuBar()->IsChecked(WxIdOfCommand(ID_OPTIONS_ALWAYS_ON_TOP));
    }

    // Answers a box with xdotool commands ("type 50; key Return": type takes
    // the rest of its line) once it has the keyboard.
    static void AnswerBox(wxDialog* shown, std::string commands) {
        // Back from a message, the keys go to the box once it is active again.
        EXPECT_TRUE(PumpUntil([&] { return shown->IsActive(); })) << "the box did not get the keyboard";
        // The toolkit ties the labels' letters to their boxes once idle: a
        // user never types sooner, a test can.
        wxTheApp->ProcessIdle();
        for (size_t end; (end = commands.find("; ")) != std::string::npos; commands.erase(0, end + 2)) {
            Xdotool(commands.substr(0, end));
        }
        Xdotool(commands);
    }

    // Chooses an Options entry and answers the box it opens (AnswerBox). Each
    // answer goes to one showing of the box, which shows again after a
    // refusal's message (closed with Enter). Returns the messages.
    std::vector<SeenMessage> AnswerOptionsBox(char itemKey, const std::vector<std::string>& answers) {
        MessageCatcher messages;
        size_t given = 0;
        ModalHandler box([&](wxDialog* shown) {
            if (dynamic_cast<wxGenericMessageDialog*>(shown) || given == answers.size()) return;
            AnswerBox(shown, answers[given++]);
        });
        Menu('o', itemKey);
        EXPECT_TRUE(PumpUntil([&] { return given == answers.size() && !ShownModalDialog(); }))
            << "the box did not take " << answers.size() << " answers and close";
        return messages.seen();
    }

    TempDir m_dir;
};

TEST_F(MenuCommandsTest, SavingAFreshProgramWritesThe1984ExpectedBytes) {
    const std::string path = m_dir.File("fresh.klk");
    SaveThroughDialog(path);
    EXPECT_EQ(ReadBytes(path), ProgramBytes({}));
}

TEST_F(MenuCommandsTest, ASavedProgramLoadsBackWithTheWindowOnTop) {
    m_program.eventX[1] = -100;
    m_program.eventY[1] = -32768;
    m_program.eventEnabled[1] = 1;
    m_program.eventWait[1] = 42;
    m_program.eventAction[1] = 3;
    m_program.eventX[99] = 32767;
    Menu('o', 't');  // always on top
    ASSERT_EQ(m_program.alwaysOnTop, 1);
    const std::string path = m_dir.File("roundtrip.klk");
    SaveThroughDialog(path);

    Menu('o', 't');
    m_program.ResetProgram();
    ASSERT_EQ(m_program.alwaysOnTop, 0);
    ASSERT_TRUE(KeptAboveBecomes(false));

    LoadThroughDialog(path);
    EXPECT_EQ(m_program.eventX[1], -100);
    EXPECT_EQ(m_program.eventY[1], -32768);
    EXPECT_EQ(m_program.eventEnabled[1], 1);
    EXPECT_EQ(m_program.eventWait[1], 42);
    EXPECT_EQ(m_program.eventAction[1], 3);
    EXPECT_EQ(m_program.eventX[99], 32767);
    EXPECT_EQ(m_program.alwaysOnTop, 1);
    EXPECT_TRUE(AlwaysOnTopChecked());
    EXPECT_TRUE(KeptAboveBecomes(true));
    EXPECT_EQ(Text(IDC_EVENT_X), "-100");
    EXPECT_EQ(Text(IDC_EVENT_Y), "-32768");
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetStringSelection(), "R Btn DblClick");
}

TEST_F(MenuCommandsTest, LoadsAFileWithLfEndingsAndAnUnknownAction) {
    std::string bytes = "12\n34\n1\n5\n9\n";
    const std::string path = m_dir.File("unix.klk");
    WriteBytes(path, bytes);
    LoadThroughDialog(path);
    EXPECT_EQ(Text(IDC_EVENT_X), "12");
    EXPECT_EQ(Text(IDC_EVENT_Y), "34");
    EXPECT_EQ(Text(IDC_EVENT_WAIT), "5");
    EXPECT_TRUE(Control<wxCheckBox>(IDC_EVENT_ENABLED)->GetValue());
    EXPECT_EQ(m_program.eventAction[1], 9);
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(m_program.eventWait[2], 0);  // past the end of the file

    // Choosing an entry stores it: the last, a right drag, is a move in the
    // record and the drag in the extension block.
    Click(Control(IDC_EVENT_ACTION));
    Key(WXK_END);
    Key(WXK_RETURN);
    EXPECT_EQ(m_program.eventAction[1], 4);
    EXPECT_EQ(m_program.extensions.events[1].action, ExtendedAction::RightDrag);
}

// The names in a folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

TEST_F(MenuCommandsTest, AcceptingTheSaveDialogAsItOpensSavesUnderAPlainName) {
    // The dialog starts in the working folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.path());
    std::thread answering;
    ModalHandler dialog([&](wxDialog* shown) {
        if (dynamic_cast<wxFileDialog*>(shown) && !answering.joinable()) {
            answering = std::thread([] { Xdotool("key Return"); });
        }
    });
    Menu('f', 's');
    EXPECT_TRUE(PumpUntil([&] { return dialog.handled() >= 1 && !ShownModalDialog(); }, kFileDialogMs));
    if (answering.joinable()) answering.join();
    std::filesystem::current_path(previous);

    EXPECT_EQ(NamesIn(m_dir.path()), std::vector<std::string>{"untitled.klk"});
    EXPECT_TRUE(ReadBytes(m_dir.File("untitled.klk")) == ProgramBytes({}));
}

TEST_F(MenuCommandsTest, ANameWithAWildcardIsRefusedAndNothingIsCreated) {
    for (const char* name : {"*.klk", "what?.klk"}) {
        MessageCatcher messages;
        const std::string path = m_dir.File(name);
        SaveThroughDialog(path);
        ASSERT_TRUE(PumpUntil([&] { return !messages.seen().empty(); }, kFileDialogMs)) << name;
        EXPECT_EQ(messages.seen()[0].text, "Cannot save to " + path + ": a file name cannot contain * or ?.");
        EXPECT_TRUE(messages.seen()[0].style & wxICON_ERROR);
        EXPECT_EQ(NamesIn(m_dir.path()), std::vector<std::string>{}) << name;
    }
}

TEST_F(MenuCommandsTest, SavingToAFullDiskSaysSoAndChangesNothing) {
    m_program.eventX[1] = 7;
    MessageCatcher messages;
    // /dev/full exists: the overwrite question comes first.
    SaveThroughDialog("/dev/full", [] {});
    ASSERT_TRUE(PumpUntil([&] { return !messages.seen().empty(); }, kFileDialogMs));
    EXPECT_EQ(messages.seen()[0].text, "Disk full while accessing /dev/full.");
    EXPECT_EQ(messages.seen()[0].caption, wxTheApp->GetAppName());
    EXPECT_TRUE(messages.seen()[0].style & wxICON_ERROR);
    struct stat status {};
    ASSERT_EQ(stat("/dev/full", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(m_program.eventX[1], 7);
}

TEST_F(MenuCommandsTest, AnUnreadableFileSaysSoAndKeepsTheTable) {
    m_program.eventX[1] = 55;
    m_program.eventEnabled[1] = 1;
    MessageCatcher messages;
    // Reading a process's memory at offset 0 fails with an input error.
    LoadThroughDialog("/proc/self/mem");
    ASSERT_TRUE(PumpUntil([&] { return !messages.seen().empty(); }, kFileDialogMs));
    EXPECT_EQ(messages.seen()[0].text, "An unknown error occurred while accessing /proc/self/mem.");
    EXPECT_TRUE(messages.seen()[0].style & wxICON_ERROR);
    EXPECT_EQ(m_program.eventX[1], 55);
    EXPECT_EQ(m_program.eventEnabled[1], 1);
}

TEST_F(MenuCommandsTest, SavingOverAFileAsksFirst) {
    const std::string path = m_dir.File("existing.klk");
    WriteBytes(path, "keep me\n");
    std::string whileAsked;
    SaveThroughDialog(path, [&] { whileAsked = ReadBytes(path); });
    EXPECT_EQ(whileAsked, "keep me\n");  // nothing written while the question is open
    EXPECT_EQ(ReadBytes(path).size(), 1984u);
}

TEST_F(MenuCommandsTest, TogglingAlwaysOnTopTwiceReturnsToTheStart) {
    ASSERT_FALSE(AlwaysOnTopChecked());
    Menu('o', 't');
    EXPECT_TRUE(AlwaysOnTopChecked());
    EXPECT_TRUE(KeptAboveBecomes(true));
    EXPECT_EQ(m_program.alwaysOnTop, 1);
    Menu('o', 't');
    EXPECT_FALSE(AlwaysOnTopChecked());
    EXPECT_TRUE(KeptAboveBecomes(false));
    EXPECT_EQ(m_program.alwaysOnTop, 0);
}

TEST_F(MenuCommandsTest, ExitClosesTheWindow) {
    Menu('f', 'x');
    ExpectClosed();
}

struct SeenBox {
    std::string caption;
    std::string text;
    bool okFocused = false;
};

TEST_F(MenuCommandsTest, TheHelpAndAboutBoxesShowTheirTexts) {
    std::vector<SeenBox> boxes;
    ModalHandler handler([&](wxDialog* box) {
        auto* text = static_cast<wxTextCtrl*>(box->FindWindow(IDC_INFO_TEXT));
        boxes.push_back({box->GetTitle().ToStdString(), text->GetValue().ToStdString(),
                         wxWindow::FindFocus() == box->FindWindow(IDOK_BUTTON)});
        wxUIActionSimulator().Char(WXK_RETURN);
    });
    Menu('h', 'h');
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 1 && !ShownModalDialog(); }));
    Menu('h', 'a');
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 2 && !ShownModalDialog(); }));
    Click(Control(IDC_ABOUT_BUTTON));
    ASSERT_TRUE(PumpUntil([&] { return boxes.size() == 3 && !ShownModalDialog(); }));

    auto lines = [](std::string text) {
        for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, "\n");
        return text;
    };
    EXPECT_EQ(boxes[0].caption, "Klikomat Help");
    EXPECT_EQ(boxes[0].text, lines(kHelpText));
    EXPECT_EQ(boxes[1].caption, "About Klikomat 1.0");
    EXPECT_EQ(boxes[1].text, lines(kAboutText));
    EXPECT_EQ(boxes[2].caption, "About Klikomat 1.0");
    for (const SeenBox& box : boxes) EXPECT_TRUE(box.okFocused) << box.caption;
    EXPECT_NE(boxes[0].text.find("click on desired postion."), std::string::npos);
}

// Whether every line the box shows, or part of, is shown whole.
void ExpectOnlyWholeLines(wxTextCtrl* text, const std::string& when) {
    const std::vector<int> tops = LineTops(text);
    ASSERT_GE(tops.size(), 2u) << when;
    const int line = tops[1] - tops[0];
    const int height = text->GetClientSize().y;
    std::string shown;
    for (int top : tops) shown += std::to_string(top) + " ";
    for (int top : tops) {
        if (top >= height || top + line <= 0) continue;
        EXPECT_TRUE(top >= 0 && top + line <= height)
            << when << ": a line at " << top << ".." << top + line << " in a box " << height << " high; tops " << shown;
    }
}

// An info box shown and settled, with the pointer over its text.
wxTextCtrl* ShowInfoBox(CInfoBox* box) {
    box->Show();
    EXPECT_TRUE(PumpUntil([&] { return box->IsShownOnScreen() && box->IsActive(); })) << "the box did not show";
    AwaitInput();
    auto* text = static_cast<wxTextCtrl*>(box->FindWindow(IDC_INFO_TEXT));
    const wxRect area = text->GetScreenRect();
    wxUIActionSimulator().MouseMove(area.GetPosition() + area.GetSize() / 2);
    AwaitInput();
    return text;
}

// xdotool's input, handled by the box before the test looks.
void XdotoolIntoBox(const std::string& arguments) {
    Xdotool(arguments);
    AwaitInput();
}

TEST_F(MainWindowTest, TheHelpAndAboutBoxesShowOnlyWholeLines) {
    for (const bool help : {true, false}) {
        CInfoBox* box = help ? static_cast<CInfoBox*>(new CHelpBox(m_window)) : new CAboutBox(m_window);
        wxTextCtrl* text = ShowInfoBox(box);
        const std::string name = help ? "help" : "about";
        ExpectOnlyWholeLines(text, name + " as opened");

        XdotoolIntoBox("click --repeat 8 --delay 20 5");
        ExpectOnlyWholeLines(text, name + " scrolled to the end");
        const std::vector<int> tops = LineTops(text);
        EXPECT_LE(tops.back() + (tops[1] - tops[0]), text->GetClientSize().y) << name << ": the last line is out of reach";

        XdotoolIntoBox("click 4");
        ExpectOnlyWholeLines(text, name + " scrolled back a little");

        // From the keyboard, the cursor leads and the box follows it once the
        // toolkit lays the text out again.
        XdotoolIntoBox("click 1 key ctrl+Home");
        EXPECT_TRUE(PumpUntil([&] { return LineTops(text).front() == 0; })) << name << ": Ctrl+Home did not scroll";
        XdotoolIntoBox("key Page_Down");
        EXPECT_TRUE(PumpUntil([&] { return LineTops(text).front() != 0; })) << name << ": Page Down did not scroll";
        ExpectOnlyWholeLines(text, name + " a page down");
        box->Destroy();
        PumpUntil([&] { return wxTopLevelWindows.Find(box) == nullptr; });
    }
}

// With a text far longer than the box (a larger font does that too), each
// wheel notch moves three whole lines.
TEST_F(MainWindowTest, AWheelNotchScrollsAnInfoBoxByThreeWholeLines) {
    auto* box = new CHelpBox(m_window);
    auto* text = static_cast<wxTextCtrl*>(box->FindWindow(IDC_INFO_TEXT));
    wxString lines;
    for (int i = 1; i <= 40; ++i) lines << "line " << i << "\n";
    text->ChangeValue(lines);
    ShowInfoBox(box);
    const int line = LineTops(text)[1] - LineTops(text)[0];
    for (const int notches : {1, 2, 3}) {
        XdotoolIntoBox("click 5");
        EXPECT_EQ(LineTops(text).front(), -3 * notches * line) << notches;
        ExpectOnlyWholeLines(text, "after " + std::to_string(notches) + " notches");
    }
    box->Destroy();
    PumpUntil([&] { return wxTopLevelWindows.Find(box) == nullptr; });
}

TEST_F(MenuCommandsTest, EventTimingAndRepeatTypedFromTheKeyboardAreSavedInTheExtensionBlock) {
    TypeInto(IDC_EVENT_NUMBER, "3");
    // The box opens on the hold with its text selected; the labels' letters
    // reach the other boxes.
    AnswerOptionsBox('e', {"type 50; key alt+p; type 7; key alt+w; type 250; key Return"});
    AnswerOptionsBox('r', {"key alt+r Tab; type 3; key Return"});
    const std::string path = m_dir.File("timing.klk");
    SaveThroughDialog(path);
    EXPECT_EQ(ReadBytes(path), ProgramBytes({}) +
                                   "[Klikomat extensions 1]\r\r\n"
                                   "rounds=3\r\r\n"
                                   "event.3.hold_ms=50\r\r\n"
                                   "event.3.jitter_px=7\r\r\n"
                                   "event.3.wait_jitter_ms=250\r\r\n");
}

TEST_F(MenuCommandsTest, RepeatTakesEachChoiceFromTheKeyboard) {
    const struct {
        std::string keys;
        std::int32_t rounds;
        std::int64_t durationMs;
    } cases[] = {
        {"key alt+r Tab; type 12; key Return", 12, 0},
        // Typing in a box chooses its line.
        {"key Tab Tab; type 90.5; key Return", 0, 90500},
        {"key alt+s Tab ctrl+a; type 0.001; key Return", 0, 1},
        {"key alt+u Return", 0, 0},
        {"key alt+r Tab ctrl+a; type 2147483647; key Return", 2147483647, 0},
    };
    for (const auto& c : cases) {
        AnswerOptionsBox('r', {c.keys});
        EXPECT_EQ(m_program.extensions.rounds, c.rounds) << c.keys;
        EXPECT_EQ(m_program.extensions.durationMs, c.durationMs) << c.keys;
    }
}

TEST_F(MenuCommandsTest, AValueOutOfRangeIsRefusedAndItsBoxTypedOver) {
    const struct {
        char item;
        std::vector<std::string> answers;  // the refused one, then one taken
        std::string message;
        std::function<bool(const EventProgram&)> taken;
    } cases[] = {
        {'e', {"type 10001; key Return", "type 10000; key Return"},
         "The hold of event 1 must be a whole number of milliseconds from 0 to 10000, not \"10001\".",
         [](const EventProgram& p) { return p.extensions.events[1].holdMs == 10000; }},
        {'e', {"key alt+w BackSpace Return", "type 86400000; key Return"},
         "The wait jitter of event 1 must be a whole number of milliseconds from 0 to 86400000.",
         [](const EventProgram& p) { return p.extensions.events[1].waitJitterMs == 86400000; }},
        {'r', {"key alt+r Tab; type 0; key Return", "type 4; key Return"},
         "The number of rounds must be a whole number from 1 to 2147483647, not \"0\".",
         [](const EventProgram& p) { return p.extensions.rounds == 4; }},
        {'r', {"key alt+s Tab; type 604800.001; key Return", "type 604800; key Return"},
         "The run's time must be from 0.001 to 604800 seconds, with at most three decimals, not \"604800.001\".",
         [](const EventProgram& p) { return p.extensions.durationMs == 604800000 && p.extensions.rounds == 0; }},
    };
    for (const auto& c : cases) {
        const std::vector<SeenMessage> messages = AnswerOptionsBox(c.item, c.answers);
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_TRUE(c.taken(m_program)) << c.message;
    }
}

TEST_F(MenuCommandsTest, EscapeLeavesTimingAndRepeatAsTheyWere) {
    m_program.extensions.events[1].holdMs = 30;
    m_program.extensions.durationMs = 5000;
    const std::string before = FormatExtensionBlock(m_program, "\n");
    for (const auto& [item, keys] : std::vector<std::pair<char, std::string>>{
             {'e', "type 999; key alt+p; type 5; key alt+w; type 6; key Escape"},
             {'r', "key alt+r Tab; type 4; key Escape"},
             {'r', "key alt+u Escape"},
         }) {
        AnswerOptionsBox(item, {keys});
        EXPECT_EQ(FormatExtensionBlock(m_program, "\n"), before) << keys;
    }
}

TEST_F(MenuCommandsTest, EventTimingAndRepeatAreLockedWhileARunGoesOn) {
    m_program.eventEnabled[1] = 1;
    m_program.eventWait[1] = 10;
    m_program.eventAction[1] = static_cast<std::int16_t>(MouseAction::MoveOnly);
    const auto entriesEnabled = [&](bool expected) {
        for (const int command : {ID_OPTIONS_EVENT_SETTINGS, ID_OPTIONS_REPEAT, ID_OPTIONS_KEYS}) {
            EXPECT_EQ(m_window->GetMenuBar()->IsEnabled(WxIdOfCommand(command)), expected) << command;
        }
    };
    entriesEnabled(true);
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped == 0; }));
    entriesEnabled(false);
    ClickStop();
    ASSERT_EQ(m_program.stopped, 1);
    entriesEnabled(true);
}

// The action list's index of an extended action.
int ListIndexOf(ExtendedAction action) {
    return kMouseActionCount + static_cast<int>(action) - 1;
}

TEST_F(MenuCommandsTest, ScrollDownFromTheListAndItsNotchesAreSavedInTheExtensionBlock) {
    ChooseAction(0);
    ASSERT_EQ(m_program.eventAction[1], 0);
    ChooseAction(ListIndexOf(ExtendedAction::ScrollDown));
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetStringSelection(), "Scroll Down");
    AnswerOptionsBox('e', {"key alt+n; type 3; key Return"});
    const std::string path = m_dir.File("scroll.klk");
    SaveThroughDialog(path);
    // Line 5 holds a move, what a reader of the 496 lines alone can play.
    EXPECT_EQ(ReadBytes(path), ProgramBytes({}) +
                                   "[Klikomat extensions 1]\r\r\n"
                                   "event.1.action=scroll-down\r\r\n"
                                   "event.1.notches=3\r\r\n");

    // Loaded again, the list shows it.
    ChooseAction(0);
    m_window->OpenProgramFile(path);
    EXPECT_EQ(Control<wxChoice>(IDC_EVENT_ACTION)->GetStringSelection(), "Scroll Down");
    EXPECT_EQ(m_program.extensions.events[1].notches, 3);
}

TEST_F(MenuCommandsTest, TheSettingsBoxOpensTheNotchesAndTheEndOnlyToTheActionsThatUseThem) {
    const struct {
        int listIndex;
        bool notches;
        bool end;
    } cases[] = {
        {0, false, false},
        {4, false, false},
        {ListIndexOf(ExtendedAction::MiddleDoubleClick), false, false},
        {ListIndexOf(ExtendedAction::ScrollUp), true, false},
        {ListIndexOf(ExtendedAction::ScrollRight), true, false},
        {ListIndexOf(ExtendedAction::LeftDrag), false, true},
        {ListIndexOf(ExtendedAction::RightDrag), false, true},
    };
    for (const auto& c : cases) {
        const std::string action(ActionListText(c.listIndex));
        m_program.SetEventAction(c.listIndex);
        std::map<int, bool> open;
        ModalHandler box([&](wxDialog* shown) {
            for (const int id : {IDC_HOLD_MS, IDC_JITTER_PIXELS, IDC_WAIT_JITTER_MS, IDC_NOTCHES, IDC_DRAG_END_X,
                                 IDC_DRAG_END_Y, IDC_SET_DRAG_END, IDC_AT_POINTER}) {
                open[id] = shown->FindWindow(id)->IsEnabled();
            }
            AnswerBox(shown, "key Escape");
        });
        Menu('o', 'e');
        ASSERT_TRUE(PumpUntil([&] { return box.handled() == 1 && !ShownModalDialog(); })) << action;
        for (const int id : {IDC_HOLD_MS, IDC_JITTER_PIXELS, IDC_WAIT_JITTER_MS, IDC_AT_POINTER}) {
            EXPECT_TRUE(open[id]) << action << ": " << id;
        }
        EXPECT_EQ(open[IDC_NOTCHES], c.notches) << action;
        for (const int id : {IDC_DRAG_END_X, IDC_DRAG_END_Y, IDC_SET_DRAG_END}) {
            EXPECT_EQ(open[id], c.end) << action << ": " << id;
        }
    }
}

TEST_F(MenuCommandsTest, NotchesAndADragsEndOutOfRangeAreRefusedAndTypedOver) {
    const struct {
        ExtendedAction action;
        std::vector<std::string> answers;  // the refused one, then one taken
        std::string message;
        std::function<bool(const EventExtras&)> taken;
    } cases[] = {
        {ExtendedAction::ScrollUp, {"key alt+n; type 0; key Return", "type 100; key Return"},
         "The scroll of event 1 must be a whole number of notches from 1 to 100, not \"0\".",
         [](const EventExtras& e) { return e.notches == 100; }},
        {ExtendedAction::LeftDrag, {"key alt+x; type 32768; key Return", "type -- -32768; key Return"},
         "The drag's end X of event 1 must be a whole number from -32768 to 32767, not \"32768\".",
         [](const EventExtras& e) { return e.toX == -32768; }},
        // A minus sign can be typed anywhere; only a leading one is taken.
        {ExtendedAction::RightDrag, {"key alt+y; type 5-; key Return", "type -- -20; key alt+i Return"},
         "The drag's end Y of event 1 must be a whole number from -32768 to 32767, not \"5-\".",
         [](const EventExtras& e) { return e.toY == -20 && e.atPointer; }},
    };
    for (const auto& c : cases) {
        m_program.SetEventAction(ListIndexOf(c.action));
        const std::vector<SeenMessage> messages = AnswerOptionsBox('e', c.answers);
        ASSERT_EQ(messages.size(), 1u) << c.message;
        EXPECT_EQ(messages[0].text, c.message);
        EXPECT_TRUE(c.taken(m_program.extensions.events[1])) << c.message;
    }
}

// Set End closes the box, keeping its values as OK does; the next click
// anywhere on the screen is the drag's end and reaches no other program, Esc
// gives up; either way the box opens again, showing the end.
TEST_F(MenuCommandsTest, SetEndTakesTheNextClickAnywhereAsTheDragsEndAndEscGivesUp) {
    ClickRecorder target(getenv("DISPLAY"), 40, 560, 300, 160);
    const auto presses = [&] {
        target.Sync();
        return std::ranges::count_if(target.records, [](const ButtonRecord& record) { return record.press; });
    };
    const struct {
        const char* ending;
        bool click;
        std::int16_t toX;
        std::int16_t toY;
    } cases[] = {
        {"a click elsewhere", true, 150, 610},
        {"Esc", false, 5, 6},
    };
    for (const auto& c : cases) {
        m_program.SetEventAction(ListIndexOf(ExtendedAction::LeftDrag));
        m_program.eventX[1] = 12;
        m_program.eventY[1] = 34;
        EventExtras& extras = m_program.extensions.events[1];
        extras.toX = 5;
        extras.toY = 6;
        extras.holdMs = 10;
        std::vector<std::string> endsShown;
        ModalHandler box([&](wxDialog* shown) {
            const auto text = [&](int id) { return static_cast<wxTextCtrl*>(shown->FindWindow(id))->GetValue(); };
            endsShown.push_back((text(IDC_DRAG_END_X) + ", " + text(IDC_DRAG_END_Y)).ToStdString());
            AnswerBox(shown, endsShown.size() == 1 ? "type 70; key alt+e" : "key Return");
        });
        Menu('o', 'e');
        ASSERT_TRUE(PumpUntil([&] { return m_program.capturing == 1; })) << c.ending;
        EXPECT_EQ(Text(IDC_STATUS), kTeachingDragEndText) << c.ending;
        EXPECT_EQ(extras.holdMs, 70) << c.ending;
        if (c.click) {
            wxUIActionSimulator simulator;
            simulator.MouseMove(150, 610);
            ASSERT_TRUE(PumpUntil([&] { return Text(IDC_CURRENT_POS) == "150, 610"; }));
            simulator.MouseClick();
            AwaitInput();
        } else {
            // The keyboard is the window's again once the box has gone.
            ASSERT_TRUE(PumpUntil([&] { return m_window->IsActive(); })) << c.ending;
            Key(WXK_ESCAPE);
        }
        ASSERT_TRUE(PumpUntil([&] { return box.handled() == 2 && !ShownModalDialog(); })) << c.ending;
        ASSERT_FALSE(WindowClosed()) << c.ending;
        EXPECT_EQ(presses(), 0) << c.ending;
        EXPECT_EQ(m_program.capturing, 0) << c.ending;
        EXPECT_EQ(extras.toX, c.toX) << c.ending;
        EXPECT_EQ(extras.toY, c.toY) << c.ending;
        EXPECT_EQ(endsShown, (std::vector<std::string>{"5, 6", std::to_string(c.toX) + ", " + std::to_string(c.toY)}))
            << c.ending;
        // Only the end is taught: the event keeps its place, its action and its flag.
        EXPECT_EQ(m_program.eventX[1], 12) << c.ending;
        EXPECT_EQ(m_program.eventY[1], 34) << c.ending;
        EXPECT_EQ(extras.action, ExtendedAction::LeftDrag) << c.ending;
        EXPECT_EQ(m_program.eventEnabled[1], 0) << c.ending;
        EXPECT_EQ(Text(IDC_STATUS), "Event Execution Stopped") << c.ending;

        // The grab is gone: a click reaches the other program.
        ClickAt(wxPoint(150, 610));
        EXPECT_TRUE(PumpUntil([&] { return presses() == 1; })) << c.ending;
        target.records.clear();
    }
}

}  // namespace
}  // namespace klikomat::testing

namespace klikomat {
void PrintTo(const UserRunKeys& keys, std::ostream* out) {
    *out << "stop=" << keys.stop << " toggle=" << keys.toggle << " hold=" << keys.hold;
}
}  // namespace klikomat

namespace klikomat::testing {
namespace {

// The window's run keys live in the user's settings, not in the program:
// each window in turn starts with the keys the one before chose.
class KeysBoxTest : public MenuCommandsTest {
protected:
    void TearDown() override {
        MenuCommandsTest::TearDown();
        SaveUserRunKeys({});
    }

    // Closes the window and opens another, as a restart does.
    void Restart() {
        m_window->Destroy();
        PumpUntil([&] { return wxTopLevelWindows.Find(m_window) == nullptr; });
        m_window = new CAutomationDlg(m_program, *m_input);
        m_window->Show();
        ASSERT_TRUE(PumpUntil([&] { return m_window->IsShownOnScreen() && m_window->IsActive(); }));
        AwaitInput();
    }

    // What the fields of Options > Keys... show, the box then cancelled.
    UserRunKeys ShownKeys() {
        UserRunKeys shown;
        ModalHandler box([&](wxDialog* dialog) {
            if (dialog->GetId() != IDD_KEYS) return;
            const auto field = [dialog](int id) {
                return static_cast<wxTextCtrl*>(dialog->FindWindow(id))->GetValue().utf8_string();
            };
            shown = {field(IDC_STOP_KEY), field(IDC_TOGGLE_KEY), field(IDC_HOLD_KEY)};
            AnswerBox(dialog, "key Escape");
        });
        Menu('o', 'k');
        EXPECT_TRUE(PumpUntil([&] { return !ShownModalDialog(); }));
        return shown;
    }
};

TEST_F(KeysBoxTest, KeysPressedInTheBoxAreThereAfterARestart) {
    EXPECT_EQ(ShownKeys(), (UserRunKeys{"F8", "", ""}));
    // Each field, then its Clear, in tab order; Clear empties the hold key
    // a back button chose, and ctrl+1 is kept over a plain 1.
    AnswerOptionsBox('k', {"key F12 Tab Tab ctrl+F9 Tab Tab F7 Tab space shift+Tab; key 1 ctrl+1 Return"});
    EXPECT_EQ(LoadUserRunKeys(), (UserRunKeys{"F12", "ctrl+F9", "ctrl+1"}));
    Restart();
    EXPECT_EQ(ShownKeys(), (UserRunKeys{"F12", "ctrl+F9", "ctrl+1"}));
    // Clear, and a stop key takes no Ctrl: the press with it is not chosen.
    AnswerOptionsBox('k', {"key Tab space Tab Tab space Tab shift+F3 shift+Tab shift+Tab shift+Tab shift+Tab; "
                           "key ctrl+F5 Return"});
    EXPECT_EQ(LoadUserRunKeys(), (UserRunKeys{"", "", "shift+F3"}));
    Restart();
    EXPECT_EQ(ShownKeys(), (UserRunKeys{"", "", "shift+F3"}));
}

// The start/stop key is held while the window is open: a press starts a
// run, the next stops it.
TEST_F(KeysBoxTest, TheChosenStartStopKeyStartsAndStopsARun) {
    AnswerOptionsBox('k', {"key Tab Tab F9 Return"});
    ASSERT_EQ(LoadUserRunKeys(), (UserRunKeys{"F8", "F9", ""}));
    Restart();  // a window starts on a fresh program
    m_program.eventEnabled[1] = 1;
    m_program.eventWait[1] = 86400;
    m_program.eventAction[1] = static_cast<std::int16_t>(MouseAction::MoveOnly);
    Keyboard keyboard(getenv("DISPLAY"));
    keyboard.Tap("F9");
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped == 0; }));
    keyboard.Tap("F9");
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped != 0; }));
    // Between runs the box says which key starts one; its tip names them all.
    EXPECT_EQ(Text(IDC_STATUS), "Press F9 to start");
    EXPECT_EQ(m_window->FindWindow(IDC_STATUS)->GetToolTipText().utf8_string(),
              "Stop key F8: stops a run\nStart/stop key F9: starts and stops runs");
    keyboard.Tap("F9");
    EXPECT_TRUE(PumpUntil([&] { return m_program.stopped == 0; }));
}

// The hold key is held while the window is open: held down, it starts a run
// that plays at once; let go, it pauses the run; held again, it plays on.
TEST_F(KeysBoxTest, TheChosenHoldKeyStartsARunThatPlaysOnlyWhileItIsHeld) {
    AnswerOptionsBox('k', {"key Tab Tab Tab Tab F7 Return"});
    ASSERT_EQ(LoadUserRunKeys(), (UserRunKeys{"F8", "", "F7"}));
    Restart();
    m_program.eventEnabled[1] = 1;
    m_program.eventWait[1] = 86400;
    m_program.eventAction[1] = static_cast<std::int16_t>(MouseAction::MoveOnly);
    Keyboard keyboard(getenv("DISPLAY"));
    keyboard.Press("F7");
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; })) << Text(IDC_STATUS);
    keyboard.Release("F7");
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Paused: hold F7 to play"; })) << Text(IDC_STATUS);
    EXPECT_EQ(m_program.stopped, 0);
    keyboard.Press("F7");
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; })) << Text(IDC_STATUS);
    keyboard.Release("F7");
    keyboard.Tap("F8");
    ASSERT_TRUE(PumpUntil([&] { return m_program.stopped != 0; }));
    // Between runs too.
    keyboard.Press("F7");
    EXPECT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; })) << Text(IDC_STATUS);
    keyboard.Release("F7");
}

// A start/stop key another program holds cannot start a run: the status box
// says so between runs, and Start still starts one.
TEST_F(KeysBoxTest, AStartStopKeyAnotherProgramHoldsIsSaidInTheStatusBox) {
    SaveUserRunKeys({"F8", "F9", ""});  // chosen in an earlier session
    KeyHolder holder(getenv("DISPLAY"), "F9");
    Restart();
    EXPECT_EQ(Text(IDC_STATUS), "Start/stop key F9 is taken");
    m_program.eventEnabled[1] = 1;
    m_program.eventWait[1] = 86400;
    m_program.eventAction[1] = static_cast<std::int16_t>(MouseAction::MoveOnly);
    Click(Control(IDC_START));
    ASSERT_TRUE(PumpUntil([&] { return Text(IDC_STATUS) == "Executing event: 1"; })) << Text(IDC_STATUS);
    ClickStop();
    EXPECT_EQ(Text(IDC_STATUS), "Start/stop key F9 is taken");
}

}  // namespace
}  // namespace klikomat::testing
