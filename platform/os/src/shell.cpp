#include "os/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

extern char** environ;

namespace os {

namespace {

// Starts `program` with `argument`, without a shell; see ShellOpen.
bool Executa(const char* program, const std::string& argument) {
  std::vector<char*> argv{const_cast<char*>(program), const_cast<char*>(argument.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv.data(), environ) != 0) return false;
  using namespace std::chrono_literals;
  for (int i = 0; i < 60; ++i) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    std::this_thread::sleep_for(50ms);
  }
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return true;
}

}  // namespace

bool ShellOpen(const std::string& path) {
  return Executa("xdg-open", path.starts_with('-') ? "./" + path : path);
}

}  // namespace os
