#include "video_console.hpp"
