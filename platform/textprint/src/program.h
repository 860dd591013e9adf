// Private: starting an outside program without a shell, for handing printer
// output to the system's print queue. Arguments go to the program as they
// are; nothing is interpreted by a shell.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace textprint::detail {

// The full path of `name` on $PATH (or /usr/bin:/bin without one), when it is
// an executable file there.
std::optional<std::string> FindProgram(const std::string& name);

struct ProgramResult {
  int exit_status = 0;  // the exit code, or 128 + the signal that ended it
  std::string output;   // stdout and stderr together
};

// Runs `path` with `args` (argv[1..]), `input` as its standard input, and
// waits for it. Raises rtl::EOSError when it cannot be started.
ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::string& input);

}  // namespace textprint::detail
