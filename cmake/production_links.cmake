# The check that no program or production library links test support,
# run at the end of the configuration over every target of the build.
#
# A target is test-only when the folder whose CMakeLists.txt defines it is
# named tests or testing, or lies in fuzz/ or bench/: the tests, the test
# support (platform/testing: the in-memory host, the process runner, ...),
# the fuzz targets and the benchmarks. Every other target is production,
# and may reach no test-only target through the libraries it links, nor
# through the libraries those link.

#
# Programs stand side by side: a program's library (NAME_lib, the whole
# program but its main) links no other program's, and no other library
# links a program's at all; what two programs share lives in a library
# below them both (holes/, course/, screenlib/).

# Every target defined in directory and the directories below it.
function(tarvell_targets_in directory out)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    tarvell_targets_in(${subdirectory} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tarvell_is_test_only target out)
  get_target_property(folder ${target} SOURCE_DIR)
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
  if("/${relative}/" MATCHES "/(tests|testing)/" OR relative MATCHES "^(fuzz|bench)(/|$)")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The targets of this build that target links directly (aliases resolved;
# imported libraries and plain library names left out).
function(tarvell_linked_targets target out)
  get_target_property(type ${target} TYPE)
  set(properties INTERFACE_LINK_LIBRARIES)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND properties LINK_LIBRARIES)
  endif()
  set(linked "")
  foreach(property IN LISTS properties)
    get_target_property(libraries ${target} ${property})
    if(NOT libraries)
      continue()
    endif()
    foreach(library IN LISTS libraries)
      # A static library's private links show as $<LINK_ONLY:name>.
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" library "${library}")
      if(library MATCHES "^(\\$<|::@)" OR NOT TARGET ${library})
        continue()
      endif()
      get_target_property(aliased ${library} ALIASED_TARGET)
      if(aliased)
        set(library ${aliased})
      endif()
      get_target_property(imported ${library} IMPORTED)
      if(NOT imported)
        list(APPEND linked ${library})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES linked)
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

function(tarvell_is_program_library target out)
  get_target_property(type ${target} TYPE)
  if(target MATCHES "_lib$" AND NOT type STREQUAL "EXECUTABLE")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Every target of this build that target reaches through the libraries it
# links and those link, each once, in out_libraries; in out_throughs, at
# the same place, the target that links it (the first found).
function(tarvell_reached_libraries target out_libraries out_throughs)
  set(libraries)
  set(throughs)
  set(to_visit ${target})
  set(seen ${target})
  while(to_visit)
    list(POP_FRONT to_visit current)
    tarvell_linked_targets(${current} linked)
    foreach(library IN LISTS linked)
      if(library IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${library})
      list(APPEND libraries ${library})
      list(APPEND throughs ${current})
      list(APPEND to_visit ${library})
    endforeach()
  endwhile()
  set(${out_libraries} ${libraries} PARENT_SCOPE)
  set(${out_throughs} ${throughs} PARENT_SCOPE)
endfunction()

# A library that is not a program's own reaches no program library, and a
# program library reaches no other one.
function(tarvell_check_program_links target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE" OR type STREQUAL "MODULE_LIBRARY")
    return()
  endif()
  tarvell_reached_libraries(${target} libraries throughs)
  foreach(library current IN ZIP_LISTS libraries throughs)
    tarvell_is_program_library(${library} program_library)
    if(program_library)
      message(FATAL_ERROR "${target} links the program library ${library} (through ${current}); "
                          "what programs share belongs in a library below them")
    endif()
  endforeach()
endfunction()

function(tarvell_check_production_links)
  tarvell_targets_in(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    tarvell_is_test_only(${target} test_only)
    if(type STREQUAL "UTILITY" OR test_only)
      continue()
    endif()
    tarvell_check_program_links(${target})
    tarvell_reached_libraries(${target} libraries throughs)
    foreach(library current IN ZIP_LISTS libraries throughs)
      tarvell_is_test_only(${library} library_test_only)
      if(library_test_only)
        message(FATAL_ERROR "${target} is production code but links the test support ${library} "
                            "(through ${current}); only tests may link it")
      endif()
    endforeach()
  endforeach()
endfunction()
