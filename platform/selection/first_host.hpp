#pragma once
// The host of a program whose use has no choice to make (text, web): the
// first host of the table, by place, that opens.

#include "platform/escaped_text.hpp"
#include "platform/selection/host_table.hpp"

#include <cstdio>

namespace tarvell {

// nullptr after saying on standard error why each host tried did not open.
inline std::unique_ptr<Host> open_first_host(const HostRequest& request, std::span<const HostEntry> hosts)
{
    for (const HostEntry& host : hosts) {
        if (host.open_automatically == nullptr)
            continue;
        std::string error;
        if (auto opened = host.open_automatically(request, error))
            return opened;
        std::fprintf(stderr, "%s\n", escaped_text(std::string(request.program_name) + ": " + error).c_str());
    }
    return nullptr;
}

} // namespace tarvell
