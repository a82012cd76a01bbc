# The Debian package (scripts/package): the program folder under /opt/korvane, owned by
# root and written by nobody, so the program keeps each person's Config.ini and Path.ini
# in their own configuration folder; the menu entry, icons and AppStream metainfo under
# /usr/share; `korvane` on the PATH. Dependencies come from dpkg-shlibdeps.
include(${CMAKE_CURRENT_LIST_DIR}/KorvaneIcons.cmake)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)  # cpack builds nothing: scripts/package does
set(_dest opt/korvane)
set(_exe OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS korvane RUNTIME DESTINATION ${_dest} PERMISSIONS ${_exe})
install(TARGETS korvane_music korvane_http korvane_desktop LIBRARY DESTINATION ${_dest} PERMISSIONS ${_exe})
install(DIRECTORY ${KORVANE_PROGRAM_DIR}/Data DESTINATION ${_dest}
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
  PATTERN Path.ini EXCLUDE)
# Whatever the build folder's flag says: everyone's first start is a first run.
file(WRITE ${CMAKE_BINARY_DIR}/package/Config.ini "0\r\n")
install(FILES ${CMAKE_BINARY_DIR}/package/Config.ini DESTINATION ${_dest})
file(CREATE_LINK /opt/korvane/korvane ${CMAKE_BINARY_DIR}/package/korvane SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package/korvane DESTINATION usr/bin)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/korvane.desktop DESTINATION usr/share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/com.halvexa.korvane.metainfo.xml DESTINATION usr/share/metainfo)
install(DIRECTORY ${KORVANE_ICON_DIR}/hicolor DESTINATION usr/share/icons)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VERSION 2.1.0)
set(CPACK_PACKAGE_VENDOR Halvexa)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Move music and other files between the computer and a removable drive")
set(CPACK_PACKAGE_DESCRIPTION "Korvane copies music and other files between the computer and an MP3 player
or flash drive, one step at a time: onto the drive, back into a remembered folder,
and the drive's name, size, use and format.")
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvane developers <korvane@halvexa.com>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE http://www.halvexa.com/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library names them: the window system's plugin and the
# intro's sound. Sticks formatted exFAT, the disk service and the fonts the windows are
# drawn with are used when there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "udisks2, exfat-fuse, fonts-dejavu-core")
include(CPack)
