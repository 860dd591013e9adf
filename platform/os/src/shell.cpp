#include "os/shell.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "os/program.h"

extern char** environ;

namespace os {

namespace {

// Starts `program` with `arguments`, without a shell: its process, or
// nothing when it could not start.
std::optional<pid_t> Inicia(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return std::nullopt;
  }
  return pid;
}

// Waits for `pid` in a thread of its own, so that it leaves no zombie.
void Recolhe(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

// Starts `program` with `argument`; see ShellOpen.
bool Executa(const char* program, const std::string& argument) {
  const std::optional<pid_t> started = Inicia(program, {argument});
  if (!started) return false;
  const pid_t pid = *started;
  using namespace std::chrono_literals;
  for (int i = 0; i < 60; ++i) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    std::this_thread::sleep_for(50ms);
  }
  Recolhe(pid);
  return true;
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait,
                  std::chrono::milliseconds poll) {
  // Not waited for: started as every other program we do not wait for.
  if (!wait) return StartProgram(program, arguments);
  const std::optional<pid_t> started = Inicia(program, arguments);
  if (!started) return false;
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(*started, &status, WNOHANG);
    if (done == *started || done < 0) return true;
    std::this_thread::sleep_for(poll);
  }
}

bool ShellOpen(const std::string& path) {
  return Executa("xdg-open", path.starts_with('-') ? "./" + path : path);
}

}  // namespace os
