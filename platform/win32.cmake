# The Windows platform layer: SendInput, the console's stop events, and the
# wxMSW helpers. Included by this folder's CMakeLists.txt in place of the
# X11/GTK one.

# The desktop's pointer, buttons and screen (OpenDesktopInput).
add_library(klikomat_platform_input STATIC
  desktop_input_win32.cpp
)
target_link_libraries(klikomat_platform_input PUBLIC klikomat_core PRIVATE winmm)

# The player's clock: a monotonic timer and the console's stop events.
add_library(klikomat_platform_clock STATIC
  monotonic_timer.cpp
  stop_signals_win32.cpp
)
target_link_libraries(klikomat_platform_clock PUBLIC klikomat_options PRIVATE winmm)

# The console the command-line modes print to, linked into the executable.
add_library(klikomat_platform_console OBJECT
  console_win32.cpp
)
target_link_libraries(klikomat_platform_console PRIVATE klikomat_options)

# The wxMSW helpers: the portable ones are those of the other systems; the
# message box, help, pointer capture, layer and window menu are Windows' own.
find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base)
include(${wxWidgets_USE_FILE})
add_library(klikomat_platform_wx STATIC
  dialog_layout_wx.cpp
  entry_style_win32.cpp
  help_launcher_win32.cpp
  menu_bar_wx.cpp
  message_box_win32.cpp
  pointer_grab_win32.cpp
  text_box_wx.cpp
  toolkit_environment_win32.cpp
  up_down_control_wx.cpp
  window_layer_win32.cpp
  window_menu_win32.cpp
)
target_link_libraries(klikomat_platform_wx PUBLIC klikomat_resources ${wxWidgets_LIBRARIES})
target_include_directories(klikomat_platform_wx SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(klikomat_platform_wx PUBLIC ${wxWidgets_DEFINITIONS})
