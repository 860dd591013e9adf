// Program start without a shell. The child forks once more and exits, so the
// program becomes a child of init and is reaped there: nothing of ours waits
// for it, and no thread of a library that may be unloaded stays behind. A
// pipe closed on exec tells whether the program started.
#include "os/program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace os {
namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file `program` names: itself when it holds '/', else the first
// executable file of that name in a folder of PATH; "" when there is none.
std::string FindOnPath(const std::string& program) {
  if (program.empty()) return "";
  if (program.find('/') != std::string::npos) return IsExecutableFile(program) ? program : "";
  const char* env = std::getenv("PATH");
  std::string path = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string folder = path.substr(start, end - start);
    start = end + 1;
    if (folder.empty()) continue;  // the current folder is never searched
    std::string candidate = folder + "/" + program;
    if (IsExecutableFile(candidate)) return candidate;
  }
  return "";
}

void CloseQuietly(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace

bool StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
  const std::string file = FindOnPath(program);
  if (file.empty()) return false;
  // Everything the child needs is made before the fork: after it only
  // calls that are safe in a child of a threaded process are made.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  int status_pipe[2] = {-1, -1};
  if (null_fd < 0 || pipe2(status_pipe, O_CLOEXEC) != 0) {
    CloseQuietly(null_fd);
    return false;
  }
  const pid_t child = fork();
  if (child == 0) {
    const pid_t grandchild = fork();
    if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
    setsid();
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execv(file.c_str(), argv.data());
    const int error = errno;
    ssize_t ignored = write(status_pipe[1], &error, sizeof error);
    (void)ignored;
    _exit(127);
  }
  CloseQuietly(null_fd);
  CloseQuietly(status_pipe[1]);
  bool started = false;
  if (child > 0) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      // End of file: the program's exec closed the pipe. A number: exec failed.
      int error = 0;
      ssize_t n = 0;
      while ((n = read(status_pipe[0], &error, sizeof error)) < 0 && errno == EINTR) {
      }
      started = n == 0;
    }
  }
  CloseQuietly(status_pipe[0]);
  return started;
}

bool PlaySoundFile(const std::string& path) { return StartProgram("aplay", {"-q", "--", path}); }

}  // namespace os
