#pragma once

// Numbers of the dialog templates, controls, menu commands and resources.
// Controls are found by these numbers at run time.

// Dialog templates.
constexpr int IDD_ABOUT = 100;
constexpr int IDD_MAIN = 102;
constexpr int IDD_HELP = 131;
constexpr int IDD_EVENT_SETTINGS = 132;
constexpr int IDD_REPEAT = 133;
constexpr int IDD_KEYS = 134;

// Strings, icon and menu bar.
constexpr int IDS_ABOUT_ITEM = 101;
constexpr int IDR_APP_ICON = 128;
constexpr int IDR_MAIN_MENU = 130;
constexpr int IDM_ABOUT_ITEM = 16;

// Controls of the main window.
constexpr int IDC_START = 1000;
constexpr int IDC_CURRENT_POS = 1001;
constexpr int IDC_EVENT_X = 1002;
constexpr int IDC_STOP = 1003;
constexpr int IDC_EVENT_WAIT = 1016;
constexpr int IDC_EVENT_ACTION = 1028;
constexpr int IDC_EVENT_ENABLED = 1029;
constexpr int IDC_SET_POSITION = 1030;
constexpr int IDC_EVENT_Y = 1041;
constexpr int IDC_EVENT_NUMBER = 1050;
constexpr int IDC_EVENT_SPIN = 1051;
constexpr int IDC_STATUS = 1052;
constexpr int IDC_ABOUT_BUTTON = 1063;

// Controls of the information boxes.
constexpr int IDC_INFO_TEXT = 1001;
constexpr int IDOK_BUTTON = 1;

// Controls of the event settings and repeat boxes.
constexpr int IDC_HOLD_MS = 1100;
constexpr int IDC_JITTER_PIXELS = 1101;
constexpr int IDC_WAIT_JITTER_MS = 1102;
constexpr int IDC_NOTCHES = 1103;
constexpr int IDC_DRAG_END_X = 1104;
constexpr int IDC_DRAG_END_Y = 1105;
constexpr int IDC_SET_DRAG_END = 1106;
constexpr int IDC_AT_POINTER = 1107;
constexpr int IDC_REPEAT_UNTIL_STOPPED = 1110;
constexpr int IDC_REPEAT_FOR_ROUNDS = 1111;
constexpr int IDC_ROUNDS = 1112;
constexpr int IDC_REPEAT_FOR_SECONDS = 1113;
constexpr int IDC_SECONDS = 1114;

// Controls of the keys box: each key's field, and its Clear beside it.
constexpr int IDC_STOP_KEY = 1120;
constexpr int IDC_TOGGLE_KEY = 1121;
constexpr int IDC_HOLD_KEY = 1122;
constexpr int IDC_CLEAR_STOP_KEY = 1123;
constexpr int IDC_CLEAR_TOGGLE_KEY = 1124;
constexpr int IDC_CLEAR_HOLD_KEY = 1125;
constexpr int IDC_BIND_LINES = 1126;

// Menu commands.
constexpr int ID_HELP_ABOUT = 32771;
constexpr int ID_FILE_EXIT = 32772;
constexpr int ID_HELP_CONTENTS = 32773;
constexpr int ID_FILE_LOAD_CONFIG = 32774;
constexpr int ID_FILE_SAVE_CONFIG = 32775;
constexpr int ID_OPTIONS_ALWAYS_ON_TOP = 32778;
constexpr int ID_OPTIONS_EVENT_SETTINGS = 32779;
constexpr int ID_OPTIONS_REPEAT = 32780;
constexpr int ID_OPTIONS_KEYS = 32781;
