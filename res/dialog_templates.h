#pragma once

#include <span>

namespace klikomat {

enum class ControlKind {
    PushButton,
    FlatIconButton,  // shows the application icon instead of text
    EditBox,         // read-only display box
    MultiLineBox,    // read-only, several lines
    DigitsOnlyBox,   // accepts typed digits only
    SecondsBox,      // accepts typed digits and a decimal point
    DropDownList,
    CheckBox,
    UpDown,          // takes the control before it as its buddy
    GroupBox,
    StaticText,
};

enum ControlStyle : unsigned {
    kNoStyle = 0,
    kCentred = 1u << 0,
    kDefaultButton = 1u << 1,
    kTabStop = 1u << 2,
    kNoBorder = 1u << 3,
    kThreeState = 1u << 4,  // a check box that can also show undetermined
};

// One control of a dialog template; positions and sizes in dialog units.
struct ControlTemplate {
    int id;  // -1 for a control that is never looked up
    ControlKind kind;
    const char* text;
    int x, y, width, height;
    unsigned style;
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width, height;  // client size in dialog units
    std::span<const ControlTemplate> controls;  // in tab order
};

const DialogTemplate& MainDialogTemplate();
const DialogTemplate& AboutBoxTemplate();
const DialogTemplate& HelpBoxTemplate();

}  // namespace klikomat
