# The Windows program and its tests, cross-built by scripts/build-windows: korvane.exe
# beside Config.ini and Data/ in program/ (the script adds Qt's and MinGW's DLLs), and
# the tests that run under Wine (tests/windows).

# The help documents are printed at build time by a tool that must run here, so it is
# built for this machine first (cmake/hosttools) and named here.
set(KORVANE_HOST_HELPGEN "" CACHE FILEPATH "korvane_helpgen built for the build machine")

if(NOT KORVANE_CORE_ONLY)
  if(NOT KORVANE_HOST_HELPGEN)
    message(FATAL_ERROR "KORVANE_HOST_HELPGEN: build cmake/hosttools for this machine first (scripts/build-windows does)")
  endif()
  add_subdirectory(data)
  add_executable(korvane WIN32 src/main.cpp)
  target_link_libraries(korvane PRIVATE korvane_ui)
  set_target_properties(korvane PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVANE_PROGRAM_DIR})
  add_dependencies(korvane korvane_data)
endif()

enable_testing()
add_subdirectory(tests/windows)
