// The desktop shell's "open" verb: a file opened with the program the
// desktop associates with its type. On Linux that program is xdg-open,
// found on PATH and started without a shell. And the start of a program of
// the caller's choice, waited for or not.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace os {

// Opens `path` with the desktop's program for its type. True when xdg-open
// ran and ended with status 0, or is still running after a short wait (a
// program that opens a window may stay); false when it could not start or
// failed. A path starting with '-' is passed as "./path", never as an
// option.
bool ShellOpen(const std::string& path);

// Starts `program` (a path, or a name looked up on PATH) with `arguments`,
// each passed as one argument, without a shell. With `wait` it returns once
// the program has ended, looking every `poll` (the caller blocks meanwhile);
// without, at once, as StartProgram of os/program.h. False when the program
// could not start.
bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait,
                  std::chrono::milliseconds poll = std::chrono::milliseconds(1000));

}  // namespace os
