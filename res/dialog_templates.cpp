/*
 * Holds the layouts of the main window, the About box and the Help box as constant tables. Each
 * dialog pairs an id, a title and a size with its array of controls, and the functions at the end
 * hand out references to these. Positions are relative to the dialog, so moving or enlarging a
 * control may mean changing its group box and the dialog's size as well.
 */
#include "res/dialog_templates.h"

#include "res/resource_ids.h"
#include "res/version.h"

namespace klikomat {

namespace {

using enum ControlKind;

// Group boxes have the id -1 and frame the controls whose rectangles lie inside them:
// "Co-ordinates" spans 40 to 100 across and holds X at 45 to 70 and Y at 70 to 95. The ampersands
// mark the access keys S, E and O, which must stay distinct. The spin control overlaps the right
// end of the event number box.
constexpr ControlTemplate kMainControls[] = {
    {IDC_START,         PushButton,     "&Start",       60,  10, 35,  15, kTabStop},
    {IDC_CURRENT_POS,   EditBox,        "",             5,   10, 40,  15, kTabStop | kCentred},
    {IDC_EVENT_X,       DigitsOnlyBox,  "",             45,  40, 25,  15, kTabStop},
    {-1,                GroupBox,       "Current Pos.", 0,   0,  50,  30, kNoStyle},
    {-1,                GroupBox,       "Co-ordinates", 40,  30, 60,  30, kNoStyle},
    {IDC_EVENT_WAIT,    SecondsBox,     "",             184, 40, 40,  15, kTabStop},
    {-1,                GroupBox,       "Do Action",    105, 30, 70,  30, kNoStyle},
    {-1,                GroupBox,       "Wait (secs)",  180, 30, 50,  30, kNoStyle},
    {IDC_EVENT_ACTION,  DropDownList,   "",             109, 41, 60,  55, kTabStop},
    {-1,                GroupBox,       "Enable / Set", 235, 30, 50,  30, kNoStyle},
    {IDC_EVENT_ENABLED, CheckBox,       "",             239, 40, 10,  15, kTabStop | kThreeState},
    {IDC_SET_POSITION,  PushButton,     "S&et",         254, 40, 25,  15, kTabStop},
    {IDC_EVENT_Y,       DigitsOnlyBox,  "",             70,  40, 25,  15, kTabStop},
    {IDC_EVENT_NUMBER,  DigitsOnlyBox,  "",             5,   40, 25,  15, kTabStop},
    {IDC_EVENT_SPIN,    UpDown,         "",             20,  40, 11,  15, kNoStyle},
    {-1,                GroupBox,       "Event #",      0,   30, 35,  30, kNoStyle},
    {-1,                GroupBox,       "Automation",   55,  0,  195, 30, kNoStyle},
    {IDC_STATUS,        MultiLineBox,   "",             140, 10, 105, 15, kTabStop | kCentred},
    {IDC_STOP,          PushButton,     "St&op",        100, 10, 35,  15, kTabStop},
    {IDC_ABOUT_BUTTON,  FlatIconButton, "",             255, 5,  25,  20, kTabStop},
};

// IDOK_BUTTON and IDC_INFO_TEXT also appear in the Help box, so an id identifies a control only
// within its own dialog.
constexpr ControlTemplate kAboutControls[] = {
    {-1,            StaticText,   "Freeware: share it freely.", 5, 85, 105, 8, kNoStyle},
    {IDOK_BUTTON,   PushButton,   "OK",                         160, 85, 50, 14, kTabStop | kDefaultButton},
    {IDC_INFO_TEXT, MultiLineBox, "",                           10, 5, 200, 75, kTabStop | kNoBorder},
    {-1,            GroupBox,     "",                           5, 0, 210, 80, kNoStyle},
};

constexpr ControlTemplate kHelpControls[] = {
    {IDOK_BUTTON,   PushButton,   "OK", 165, 105, 55, 14, kTabStop | kDefaultButton},
    {IDC_INFO_TEXT, MultiLineBox, "",   10, 5, 205, 90, kTabStop | kNoBorder},
    {-1,            GroupBox,     "",   5, 0, 215, 100, kNoStyle},
};

constexpr DialogTemplate kMainDialog{IDD_MAIN, KLIKOMAT_NAME_AND_VERSION, 287, 61, kMainControls};
// The title is joined from adjacent literals, so KLIKOMAT_NAME_AND_VERSION must remain a macro for
// a string literal.
constexpr DialogTemplate kAboutBox{IDD_ABOUT, "About " KLIKOMAT_NAME_AND_VERSION, 217, 101, kAboutControls};
constexpr DialogTemplate kHelpBox{IDD_HELP, "Klikomat Help", 227, 121, kHelpControls};

}  // namespace

// The templates have static storage, so the references stay valid for the whole program.
const DialogTemplate& MainDialogTemplate() { return kMainDialog; }
const DialogTemplate& AboutBoxTemplate() { return kAboutBox; }
const DialogTemplate& HelpBoxTemplate() { return kHelpBox; }

}  // namespace klikomat
