// The desktop shell's "open" verb: a file opened with the program the
// desktop associates with its type. On Linux that program is xdg-open,
// found on PATH and started without a shell.
#pragma once

#include <string>

namespace os {

// Opens `path` with the desktop's program for its type. True when xdg-open
// ran and ended with status 0, or is still running after a short wait (a
// program that opens a window may stay); false when it could not start or
// failed. A path starting with '-' is passed as "./path", never as an
// option.
bool ShellOpen(const std::string& path);

}  // namespace os
