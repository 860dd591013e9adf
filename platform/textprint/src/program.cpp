// Runs an outside program through posix_spawn with its input and output in
// unlinked temporary files, so that no pipe can block or raise SIGPIPE.
#include "program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "rtl/exceptions.h"

extern char** environ;

namespace textprint::detail {
namespace {

// An unlinked temporary file, closed when it goes out of scope.
class TempFile {
 public:
  TempFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern(dir && *dir ? dir : "/tmp");
    pattern.append("/ostrivel-print-XXXXXX");
    fd_ = mkstemp(pattern.data());
    if (fd_ < 0) Fail("cannot create a temporary file in " + pattern);
    unlink(pattern.c_str());
  }
  ~TempFile() { close(fd_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }

  void Write(const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
      ssize_t n = write(fd_, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail("cannot write a temporary file");
      done += static_cast<std::size_t>(n);
    }
    lseek(fd_, 0, SEEK_SET);
  }
  std::string ReadAll() {
    std::string data;
    lseek(fd_, 0, SEEK_SET);
    char buffer[4096];
    for (;;) {
      ssize_t n = read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      data.append(buffer, static_cast<std::size_t>(n));
    }
    return data;
  }

  [[noreturn]] static void Fail(const std::string& what) {
    throw rtl::EOSError("Printing: " + what + ": " + std::strerror(errno));
  }

 private:
  int fd_ = -1;
};

}  // namespace

std::optional<std::string> FindProgram(const std::string& name) {
  const char* path_env = std::getenv("PATH");
  const std::string path = path_env ? path_env : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry names the current directory.
    const std::string_view dir =
        end > start ? std::string_view(path).substr(start, end - start) : std::string_view(".");
    std::string candidate(dir);
    candidate.append(1, '/').append(name);
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

ProgramResult RunProgram(const std::string& path, const std::vector<std::string>& args,
                         const std::string& input) {
  TempFile in;
  in.Write(input);
  TempFile out;

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in.fd(), 0);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), 1);
  posix_spawn_file_actions_adddup2(&actions, out.fd(), 2);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    throw rtl::EOSError("Printing: cannot start " + path + ": " + std::strerror(rc));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) TempFile::Fail("cannot wait for " + path);
  }
  ProgramResult result;
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.output = out.ReadAll();
  return result;
}

}  // namespace textprint::detail
