# The menu icon drawn at the hicolor sizes desktops ask for, into ${KORVANE_ICON_DIR}/hicolor.
set(KORVANE_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(_iconargs)
set(_icons)
foreach(size 16 22 24 32 48 64 128 256)
  set(_png ${KORVANE_ICON_DIR}/hicolor/${size}x${size}/apps/korvane.png)
  list(APPEND _iconargs ${size} ${_png})
  list(APPEND _icons ${_png})
endforeach()
add_custom_command(OUTPUT ${_icons}
  COMMAND korvane_iconart ${_iconargs}
  DEPENDS korvane_iconart
  COMMENT "Drawing the menu icons"
  VERBATIM)
add_custom_target(korvane_icons ALL DEPENDS ${_icons})
