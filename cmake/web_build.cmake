# The web build: the platform core with the web host, the course and screen
# libraries, the two programs' libraries, the picture file, and web/ (the
# programs as WebAssembly and the page). Read by the top-level
# CMakeLists.txt when the compiler is emscripten's.

# The programs end through an exception (MachineHalt), which emscripten
# catches only when asked to.
target_compile_options(tarvell_options INTERFACE -fexceptions)
target_link_options(tarvell_options INTERFACE -fexceptions)

# The browser tests (web/tests/), and the native build whose headless
# programs they hold the page against.
option(TARVELL_WEB_TESTS "Build the browser tests of the page" ON)
set(TARVELL_NATIVE_BUILD_DIR "${PROJECT_SOURCE_DIR}/build/dev" CACHE PATH
    "The native build whose headless programs the browser tests compare with")
if(TARVELL_WEB_TESTS)
  enable_testing()
endif()

add_subdirectory(platform)
add_subdirectory(course)
add_subdirectory(holes)
add_subdirectory(screenlib)
add_subdirectory(tools)
add_subdirectory(data)
add_subdirectory(editor)
add_subdirectory(courseutil)
add_subdirectory(web)
