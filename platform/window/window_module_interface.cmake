# Run by the build (cmake -P): writes OUTPUT, the header that names the
# interface between the programs and the window host module (see
# window_module.hpp), from a hash of the headers whose types cross it.
#   ROOT     the source tree, HEADERS are named relative to it
#   HEADERS  the headers, separated by "|"
#   OUTPUT   the header to write (left as it is when it would not change)
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" headers "${HEADERS}")
set(all "")
foreach(header IN LISTS headers)
  file(READ "${ROOT}/${header}" text)
  string(APPEND all "${header}\n${text}\n")
endforeach()
string(SHA256 hash "${all}")
string(SUBSTRING "${hash}" 0 16 interface)
file(CONFIGURE OUTPUT "${OUTPUT}" CONTENT
"#pragma once
// Written by the build (platform/window/window_module_interface.cmake): a
// hash of the platform headers that the programs and the window host
// module share. A module whose interface differs was built from other
// headers, and is refused.

namespace tarvell {

inline constexpr const char* WINDOW_MODULE_INTERFACE = \"@interface@\";

} // namespace tarvell
" @ONLY)
