# The Windows platform layer: SendInput, program files through the Win32 file
# API, the F8 hot key, the console's stop events, and the wxMSW helpers.
# Included by this folder's CMakeLists.txt in place of the X11/GTK one.

# The desktop's pointer, buttons and screen, and the one backend there is.
add_library(klikomat_platform_input STATIC
  desktop_backend_names.cpp
  desktop_backend_win32.cpp
  desktop_input_win32.cpp
)
target_link_libraries(klikomat_platform_input PUBLIC klikomat_core PRIVATE winmm)

# Program files: saved by replacing the old file in one step, read only when
# they are regular files.
add_library(klikomat_platform_files STATIC
  configuration_store_win32.cpp
)
target_link_libraries(klikomat_platform_files PUBLIC klikomat_model)

# The stop key: a system-wide hot key, taken by a thread of its own.
add_library(klikomat_platform_stop_key STATIC
  stop_key_win32.cpp
)
target_link_libraries(klikomat_platform_stop_key PUBLIC klikomat_options)
add_library(klikomat_platform_stop_key_name ALIAS klikomat_platform_stop_key)

# The player's clock: a monotonic timer and the console's stop events.
add_library(klikomat_platform_clock STATIC
  monotonic_timer.cpp
  stop_requests_win32.cpp
  stop_signals_win32.cpp
)
target_link_libraries(klikomat_platform_clock PUBLIC klikomat_options PRIVATE winmm)

# The window, linked into the executable: Windows loads no modules.
add_library(klikomat_platform_module STATIC
  program_modules_win32.cpp
)
target_link_libraries(klikomat_platform_module PUBLIC klikomat_options)

# No remote-desktop portal and no separate pointer tracker on Windows: the
# window polls GetCursorPos through its input.
add_library(klikomat_platform_portal INTERFACE)
add_library(klikomat_platform_pointer INTERFACE)

# The console the command-line modes print to, linked into the executable.
add_library(klikomat_platform_console OBJECT
  console_win32.cpp
)
target_link_libraries(klikomat_platform_console PRIVATE klikomat_options)

# The wxMSW helpers: the portable ones are those of the other systems; the
# rest are Windows' own.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})
add_library(klikomat_platform_wx STATIC
  app_icon_win32.cpp
  close_signals_win32.cpp
  descriptor_watch_win32.cpp
  dialog_layout_wx.cpp
  entry_style_win32.cpp
  help_launcher_win32.cpp
  key_press_hook_win32.cpp
  lost_display_win32.cpp
  menu_bar_wx.cpp
  message_box_win32.cpp
  position_teacher_grab_wx.cpp
  position_teacher_win32.cpp
  text_box_wx.cpp
  tick_timer_wx.cpp
  toolkit_environment_win32.cpp
  up_down_control_wx.cpp
  whole_lines_win32.cpp
  window_desktop_win32.cpp
  window_layer_win32.cpp
  window_menu_win32.cpp
  window_raise_win32.cpp
)
target_link_libraries(klikomat_platform_wx PUBLIC klikomat_resources klikomat_platform_clock ${wxWidgets_LIBRARIES}
  klikomat_platform_input)
target_include_directories(klikomat_platform_wx SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(klikomat_platform_wx PUBLIC ${wxWidgets_DEFINITIONS})
