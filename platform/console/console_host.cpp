// Not built yet.
#include "console_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_console_host(const char*)
{
    return nullptr;
}

} // namespace tarvell
