// Not built yet.
#include "console_host.hpp"

namespace tarvell {

std::unique_ptr<Host> open_console_host()
{
    return nullptr;
}

} // namespace tarvell
