# The readers of outside data: Config.ini, Path.ini, the update check's answer, the
# mount table, the drive map (with the letter paths it reads) and volume labels. They
# need Qt Core and libblkid only.
# The main build compiles them as korvane_readers, beneath korvane_core, so a reader
# that starts to need more fails the ordinary build; the fuzz project (fuzz/) builds
# its targets from this list alone. A reader that moves or is added is listed here.
get_filename_component(_kv_src "${CMAKE_CURRENT_LIST_DIR}/../src" ABSOLUTE)
set(KORVANE_READER_SOURCES
  ${_kv_src}/platform/inputhold.cpp
  ${_kv_src}/app/programpaths.cpp
  ${_kv_src}/shell/firstrun.cpp
  ${_kv_src}/shell/updatecheck.cpp
  ${_kv_src}/upload/pathini.cpp
  ${_kv_src}/platform/linux/volumes/mounttable.cpp
  ${_kv_src}/platform/linux/volumes/drivemap.cpp
  ${_kv_src}/platform/letterpath.cpp
  ${_kv_src}/platform/linux/volumes/blockprobe.cpp)
# Windows asks the system for its drives: the Linux readers have nothing to read there.
if(WIN32)
  list(FILTER KORVANE_READER_SOURCES EXCLUDE REGEX "/platform/linux/")
endif()

# kv_reader_library(name): the readers as a static library, with what they need.
function(kv_reader_library name)
  add_library(${name} STATIC ${KORVANE_READER_SOURCES})
  target_include_directories(${name} PUBLIC ${_kv_src})
  target_link_libraries(${name} PUBLIC Qt6::Core)
  if(NOT WIN32)
    target_link_libraries(${name} PUBLIC PkgConfig::BLKID)
  endif()
endfunction()
