// What the tests of the libraries as shared modules share: a module loaded
// as the host loads it (dlopen, RTLD_NOW | RTLD_LOCAL) with its DBSync and
// LibExit, the exported names of a module file, and a body run in a child
// process (for the unloads that stop the process).
#pragma once

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace libraries::testing {

using DBSyncFn = void (*)(void*, void*, void*);
using LibExitFn = void (*)();

class Module {
 public:
  explicit Module(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(dlerror());
    db_sync = reinterpret_cast<DBSyncFn>(dlsym(handle_, "DBSync"));
    lib_exit = reinterpret_cast<LibExitFn>(dlsym(handle_, "LibExit"));
  }
  ~Module() { dlclose(handle_); }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  void* Symbol(const char* name) const { return dlsym(handle_, name); }
  DBSyncFn db_sync = nullptr;
  LibExitFn lib_exit = nullptr;

 private:
  void* handle_;
};

// The lines a command writes, without their line ends; raises when it fails.
inline std::vector<std::string> Output(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error(command);
  std::array<char, 512> line{};
  while (std::fgets(line.data(), line.size(), pipe)) {
    std::string text(line.data());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
  }
  if (::pclose(pipe) != 0) throw std::runtime_error(command + " failed");
  return lines;
}

// Whether `name` (demangled) is one of the layers a library exports for its
// view module: the form layer and the layers under it, their functions,
// data and type information.
inline bool IsLayerName(const std::string& name) {
  std::string bare = name;
  const std::string typeinfo = "typeinfo for ";
  if (bare.compare(0, typeinfo.size(), typeinfo) == 0) bare = bare.substr(typeinfo.size());
  for (const char* layer : {"vcl::", "db::", "report::", "textprint::", "rtl::"}) {
    if (bare.compare(0, std::string(layer).size(), layer) == 0) return true;
  }
  return false;
}

// The names a module file exports to its host (nm -D --defined-only): all
// but the layers it exports for its view module (IsLayerName).
inline std::set<std::string> ExportedNames(const std::string& path) {
  std::set<std::string> names;
  for (const std::string& line : Output("nm -DC --defined-only " + path)) {
    const std::string name = line.substr(line.find(' ', line.find(' ') + 1) + 1);
    if (!IsLayerName(name)) names.insert(name);
  }
  return names;
}

// Runs `body` in a child process; its exit status and what it wrote to the
// standard error stream.
inline std::pair<int, std::string> InChild(const std::function<void()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 2);
    ::close(fds[0]);
    body();
    ::_exit(0);  // the test process's own exit handlers are not the child's to run
  }
  ::close(fds[1]);
  std::string err;
  char buffer[256];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) err.append(buffer, n);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// Runs a program with its arguments (argv[0] is `args[0]`); its exit status
// (-1 when a signal ended it) and what it wrote to the standard error stream.
inline std::pair<int, std::string> RunProgram(const std::vector<std::string>& args) {
  return InChild([&] {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::perror(argv[0]);
    ::_exit(127);
  });
}

}  // namespace libraries::testing
