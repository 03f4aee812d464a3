# The Debian packages, made from the build folder with cpack -G DEB:
#
# - tarvell: the six programs, the picture file, the man pages, the desktop
#   entry, icons and AppStream metainfo. Its Depends are the shared
#   libraries the programs link, found by dpkg-shlibdeps (libc, libstdc++,
#   zlib).
# - tarvell-window: the window host module, which alone links SDL2; its
#   Depends (by dpkg-shlibdeps) hold SDL2, and tarvell Recommends it.
#
# The programs run without SDL2 (in the terminal, headless) and load the
# module only when a window is to open, so SDL2 is a recommendation, not a
# need. dpkg-shlibdeps reads every ELF file of a package, so a module inside
# tarvell would have put SDL2 into tarvell's Depends: hence its own package.
#
# What lintian --pedantic asks of a package, and where it is met: stripped
# programs and module (CPACK_STRIP_FILES; the debug information is left
# out), man pages compressed (man/CMakeLists.txt), a machine-readable
# copyright file and a changelog in each package's doc folder (below), a
# summary of its own for each package, a section, the hardening flags (the
# top CMakeLists.txt), and no ldconfig call: the module lies in a private
# folder of the architecture (TARVELL_WINDOW_MODULE_DIR).
set(CPACK_PACKAGE_NAME tarvell)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TARVELL team")
set(CPACK_PACKAGE_CONTACT "TARVELL team <tarvell-team@example.org>")
# No CPACK_PACKAGE_DESCRIPTION_SUMMARY: CPack would put it before each
# package's own summary, the first line of its description below.
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME tarvell)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "course editor and tools of the golf game TARVELL
Six programs with which the courses of the golf game TARVELL are made,
kept and looked at: vendrall, the course editor; courseutil, the course
file utility (Connect, Divide); coursegen, the random course maker;
perlomat, the updater of course files of the previous format; courseview,
which draws a course into a PNG picture; coursecheck, which finds the
broken holes of course files. The editor and the utility draw a 640 x 200
one-bit screen in a window (with tarvell-window), in the terminal, or
headless.")
# A build without the window host has the one component, which CPack packs
# as a package of the whole project, with the project's description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_COMPONENT_PROGRAMS_DESCRIPTION}")
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME tarvell-window)
set(CPACK_COMPONENT_WINDOW_DESCRIPTION
  "window host of the TARVELL course tools
The module through which vendrall and courseutil, of the package tarvell,
show their screen in a window (SDL2). Without it they run in the terminal
and headless.")

# Each package's copyright file and changelog, in its own doc folder.
set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_command(
  OUTPUT ${changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(package_changelog ALL DEPENDS ${changelog})
set(package_components programs)
if(TARVELL_WINDOW_HOST)
  list(APPEND package_components window)
endif()
foreach(component IN LISTS package_components)
  string(TOUPPER ${component} upper)
  install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${changelog}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_${upper}_PACKAGE_NAME} COMPONENT ${component})
endforeach()

if(TARVELL_WINDOW_HOST)
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_RECOMMENDS "tarvell-window (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "tarvell (= ${PROJECT_VERSION})")
endif()

include(CPack)
