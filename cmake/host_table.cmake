# The host table (platform/selection/host_table.hpp): each host's folder
# registers its host with tarvell_host, and the build writes from the
# entries one table for each use and the list of every host.

# tarvell_host(NAME name USE graphics|text|web PLACE n HELP "words"
#              [LIBRARY target HEADERS file... OPEN function
#               [OPEN_AUTOMATICALLY function] [SETTINGS function]])
#
# NAME is the value of TARVELL_DISPLAY that asks for it; PLACE its place in
# the automatic choice among the hosts of its use, from 1, or 0 for a host
# opened only when asked for by name (which needs no OPEN_AUTOMATICALLY);
# HELP what it shows the screen on, as --help and the documents name it.
# LIBRARY is the host's library, when this build has the host; HEADERS
# declare OPEN (the function that opens it when asked for),
# OPEN_AUTOMATICALLY (when the program chooses) and SETTINGS (the
# function that gives its own settings, platform/settings.hpp).
function(tarvell_host)
  cmake_parse_arguments(PARSE_ARGV 0 HOST "" "NAME;USE;PLACE;HELP;LIBRARY;OPEN;OPEN_AUTOMATICALLY;SETTINGS"
                        "HEADERS")
  if(NOT HOST_NAME OR NOT HOST_USE MATCHES "^(graphics|text|web)$" OR NOT HOST_PLACE MATCHES "^[0-9]+$"
     OR NOT HOST_HELP)
    message(FATAL_ERROR "tarvell_host: NAME, USE graphics|text|web, PLACE and HELP are needed (${HOST_NAME})")
  endif()
  if(HOST_LIBRARY AND (NOT HOST_OPEN OR NOT HOST_HEADERS))
    message(FATAL_ERROR "tarvell_host(${HOST_NAME}): a LIBRARY needs HEADERS and OPEN")
  endif()
  if(HOST_PLACE EQUAL 0 AND HOST_OPEN_AUTOMATICALLY)
    message(FATAL_ERROR "tarvell_host(${HOST_NAME}): PLACE 0 is never chosen automatically")
  endif()
  if(HOST_LIBRARY AND HOST_PLACE GREATER 0 AND NOT HOST_OPEN_AUTOMATICALLY)
    message(FATAL_ERROR "tarvell_host(${HOST_NAME}): a PLACE in the automatic choice needs OPEN_AUTOMATICALLY")
  endif()
  get_property(hosts GLOBAL PROPERTY TARVELL_HOSTS)
  foreach(other IN LISTS hosts)
    get_property(other_use GLOBAL PROPERTY TARVELL_HOST_${other}_USE)
    get_property(other_place GLOBAL PROPERTY TARVELL_HOST_${other}_PLACE)
    if(other STREQUAL HOST_NAME)
      message(FATAL_ERROR "tarvell_host: two hosts named ${HOST_NAME}")
    endif()
    if(other_use STREQUAL HOST_USE AND HOST_PLACE GREATER 0 AND other_place EQUAL HOST_PLACE)
      message(FATAL_ERROR "tarvell_host: ${HOST_NAME} and ${other} both at place ${HOST_PLACE}")
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TARVELL_HOSTS ${HOST_NAME})
  foreach(field USE PLACE HELP LIBRARY HEADERS OPEN OPEN_AUTOMATICALLY SETTINGS)
    set_property(GLOBAL PROPERTY TARVELL_HOST_${HOST_NAME}_${field} "${HOST_${field}}")
  endforeach()
endfunction()

# The names of the hosts of a use, by place: those asked for by name only
# (place 0) first, then the rest from place 1 on.
function(tarvell_hosts_by_place use out)
  get_property(hosts GLOBAL PROPERTY TARVELL_HOSTS)
  set(keyed "")
  foreach(host IN LISTS hosts)
    get_property(host_use GLOBAL PROPERTY TARVELL_HOST_${host}_USE)
    get_property(place GLOBAL PROPERTY TARVELL_HOST_${host}_PLACE)
    if(use STREQUAL "all" OR host_use STREQUAL use)
      string(LENGTH "${place}" digits)
      math(EXPR pad "6 - ${digits}")
      string(REPEAT "0" ${pad} zeros)
      list(APPEND keyed "${zeros}${place}:${host}")
    endif()
  endforeach()
  list(SORT keyed)
  list(TRANSFORM keyed REPLACE "^[0-9]+:" "")
  set(${out} ${keyed} PARENT_SCOPE)
endfunction()

# Writes the table of the use's hosts that this build has into output.
function(tarvell_write_host_table use output)
  tarvell_hosts_by_place(${use} hosts)
  set(TARVELL_HOST_USE ${use})
  set(TARVELL_HOST_INCLUDES "")
  set(TARVELL_HOST_ENTRIES "")
  set(libraries "")
  foreach(host IN LISTS hosts)
    get_property(library GLOBAL PROPERTY TARVELL_HOST_${host}_LIBRARY)
    if(NOT library)
      continue()
    endif()
    list(APPEND libraries ${library})
    foreach(field HEADERS OPEN OPEN_AUTOMATICALLY SETTINGS PLACE HELP)
      get_property(${field} GLOBAL PROPERTY TARVELL_HOST_${host}_${field})
    endforeach()
    foreach(header IN LISTS HEADERS)
      string(APPEND TARVELL_HOST_INCLUDES "#include \"${header}\"\n")
    endforeach()
    if(NOT OPEN_AUTOMATICALLY)
      set(OPEN_AUTOMATICALLY nullptr)
    endif()
    if(NOT SETTINGS)
      set(SETTINGS nullptr)
    endif()
    string(APPEND TARVELL_HOST_ENTRIES
      "    {\"${host}\", ${OPEN}, ${OPEN_AUTOMATICALLY}, ${PLACE}, ${SETTINGS}, \"${HELP}\"},\n")
  endforeach()
  configure_file(${PROJECT_SOURCE_DIR}/platform/selection/host_table.cpp.in ${output} @ONLY)
  set(TARVELL_HOST_TABLE_LIBRARIES ${libraries} PARENT_SCOPE)
endfunction()

# Writes generated/platform/selection/host_list.hpp: every registered host
# of every use, and the graphics hosts' names as --help lists them (by
# place from 1, then those asked for by name only).
function(tarvell_write_host_list)
  tarvell_hosts_by_place(all hosts)
  set(entries "")
  set(automatic "")
  set(by_name "")
  foreach(host IN LISTS hosts)
    get_property(use GLOBAL PROPERTY TARVELL_HOST_${host}_USE)
    get_property(place GLOBAL PROPERTY TARVELL_HOST_${host}_PLACE)
    get_property(help GLOBAL PROPERTY TARVELL_HOST_${host}_HELP)
    string(APPEND entries "    {\"${host}\", \"${use}\", ${place}, \"${help}\"},\n")
    if(use STREQUAL "graphics")
      if(place EQUAL 0)
        list(APPEND by_name ${host})
      else()
        list(APPEND automatic ${host})
      endif()
    endif()
  endforeach()
  list(APPEND automatic ${by_name})
  list(JOIN automatic "|" graphics_names)
  set(TARVELL_HOST_LIST_ENTRIES "${entries}")
  set(TARVELL_GRAPHICS_HOST_NAMES "${graphics_names}")
  configure_file(${PROJECT_SOURCE_DIR}/platform/selection/host_list.hpp.in
                 ${PROJECT_BINARY_DIR}/generated/platform/selection/host_list.hpp @ONLY)
endfunction()
