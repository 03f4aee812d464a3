#include "host_file_system.hpp"
