# The executable's resources on Windows: the icon (made from the window's XPM
# images), the version record and the manifest, compiled by windres into an
# object that the executable links.
find_program(KLIKOMAT_MAGICK NAMES convert magick REQUIRED)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico
  COMMAND ${KLIKOMAT_MAGICK} ${CMAKE_CURRENT_SOURCE_DIR}/app_icon_32.xpm ${CMAKE_CURRENT_SOURCE_DIR}/app_icon_16.xpm
          ${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico
  DEPENDS app_icon_32.xpm app_icon_16.xpm
  VERBATIM)
add_custom_target(klikomat_icon DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico)

# Its own target: the project's compiler warnings mean nothing to windres.
add_library(klikomat_win32_resources OBJECT Klikomat.rc)
target_include_directories(klikomat_win32_resources PRIVATE
  ${CMAKE_CURRENT_BINARY_DIR}
  $<TARGET_PROPERTY:klikomat_platform_wx,INTERFACE_INCLUDE_DIRECTORIES>)
set_source_files_properties(Klikomat.rc PROPERTIES OBJECT_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico)
add_dependencies(klikomat_win32_resources klikomat_icon)
