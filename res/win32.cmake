# The executable's resources on Windows: the icon (the images rendered from
# app_icon.svg), the version record and the manifest, compiled by windres into
# an object that the executable links.
find_program(KLIKOMAT_MAGICK NAMES convert magick REQUIRED)
set(ico_sizes 16 32 48 256)
set(ico_images "")
foreach(size IN LISTS ico_sizes)
  list(APPEND ico_images ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/${KLIKOMAT_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico
  COMMAND ${KLIKOMAT_MAGICK} ${ico_images} ${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico
  DEPENDS ${ico_images}
  VERBATIM)
add_custom_target(klikomat_icon DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico)

# Its own target: the project's compiler warnings mean nothing to windres.
add_library(klikomat_win32_resources OBJECT Klikomat.rc)
target_include_directories(klikomat_win32_resources PRIVATE
  ${CMAKE_CURRENT_BINARY_DIR}
  ${CMAKE_BINARY_DIR}/generated
  $<TARGET_PROPERTY:klikomat_platform_wx,INTERFACE_INCLUDE_DIRECTORIES>)
set_source_files_properties(Klikomat.rc PROPERTIES OBJECT_DEPENDS
  "${CMAKE_CURRENT_BINARY_DIR}/Klikomat.ico;${CMAKE_BINARY_DIR}/generated/res/version.h")
add_dependencies(klikomat_win32_resources klikomat_icon)
