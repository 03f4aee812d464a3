# The Debian packages, made from the build folder with cpack -G DEB:
#
# - tarvell: the four programs, the picture file, the man pages, the
#   desktop entry and icon. Its Depends are the shared libraries the
#   programs link, found by dpkg-shlibdeps (libc, libstdc++, libpng).
# - tarvell-window: the window host module, which alone links SDL2; its
#   Depends (by dpkg-shlibdeps) hold SDL2, and tarvell Recommends it.
#
# The programs run without SDL2 (in the terminal, headless) and load the
# module only when a window is to open, so SDL2 is a recommendation, not a
# need. dpkg-shlibdeps reads every ELF file of a package, so a module inside
# tarvell would have put SDL2 into tarvell's Depends: hence its own package.
set(CPACK_PACKAGE_NAME tarvell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TARVELL team")
set(CPACK_PACKAGE_CONTACT "TARVELL team <tarvell-team@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "course editor and tools of the golf game TARVELL")
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME tarvell)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "course editor and tools of the golf game TARVELL
Four keyboard-driven programs with which the courses of the golf game
TARVELL are made and kept: vendrall, the course editor; courseutil, the
course file utility (Connect, Divide); coursegen, the random course maker;
perlomat, the updater of course files of the previous format. The editor
and the utility draw a 640 x 200 one-bit screen in a window, in the
terminal, or headless.")
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tarvell-window)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
  "window host of the TARVELL course tools
The module through which vendrall and courseutil show their screen in a
window (SDL2). Without it they run in the terminal and headless.")

if(TARVELL_WINDOW_HOST)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "tarvell-window (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "tarvell (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_SECTION games)
endif()

include(CPack)
