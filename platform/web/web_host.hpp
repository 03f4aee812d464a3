#pragma once
// The web host: the programs in a web page, compiled to WebAssembly. It
// draws the screen into the page's canvas, takes the keys the page's
// script passes on (browser_key_event.hpp), and sleeps through emscripten
// while the page waits, so that a program waiting for a key costs the page
// nothing. The browser half lives in web_host.js.

#include "platform/host.hpp"
#include "platform/host_request.hpp"

#include <memory>
#include <string>

namespace tarvell {

std::unique_ptr<Host> open_web_host(const HostRequest& request);

// The web host as its entry in the host table opens it: it always opens.
inline std::unique_ptr<Host> open_web_host_entry(const HostRequest& request, std::string& /*error*/)
{
    return open_web_host(request);
}

} // namespace tarvell
