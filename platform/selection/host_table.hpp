#pragma once
// The host table: every host of the build is one entry, registered with
// tarvell_host (platform/CMakeLists.txt) by the host's own folder: its
// name, its place in the automatic choice, how it opens, its settings (read
// and checked by its own code) and its line of help. The build writes one
// table for each use from the entries of that use (host_table.cpp.in), so
// that a program links the hosts it can use only:
//
//   graphics  vendrall, courseutil: chosen by TARVELL_DISPLAY, or else the
//             first that opens by place (host_selection.hpp)
//   text      coursegen, perlomat (text_host_selection.hpp)
//   web       the programs of the web page (web_host_selection.hpp)
//
// Each table lists its hosts by place, those asked for by name only (place
// 0) first. Every host of every use, with its line of help, is also in
// the generated list host_list.hpp, which --help and the tests read.

#include "platform/host.hpp"
#include "platform/host_request.hpp"
#include "platform/settings.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tarvell {

// Opens a host; nullptr with the reason in error when it cannot.
using HostOpener = std::unique_ptr<Host> (*)(const HostRequest& request, std::string& error);

struct HostEntry {
    const char* name;                         // the value of TARVELL_DISPLAY that asks for it
    HostOpener open;                          // when it is asked for
    HostOpener open_automatically = nullptr;  // when the program chooses; nullptr: never chosen so
    std::int16_t place = 0;                   // in the automatic choice, from 1; 0: never chosen so
    HostSettingRules (*settings)() = nullptr; // its own settings; nullptr: none
    const char* help = "";                    // what it shows the screen on, in a few words
};

// The tables of this build, one a use; each is defined only where the
// build writes it, and linked by the programs of that use.
std::span<const HostEntry> built_graphics_hosts();
std::span<const HostEntry> built_text_hosts();
std::span<const HostEntry> built_web_hosts();

} // namespace tarvell
