#include "rtl/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "rtl/exceptions.h"

namespace rtl {

EWriteError::EWriteError(std::string path, std::string cause)
    : EOSError("Cannot write the file '" + path + "': " + cause),
      path_(std::move(path)),
      cause_(std::move(cause)) {}

namespace {

[[noreturn]] void Fail(const std::string& path, int error) {
  throw EWriteError(path, std::strerror(error));
}

// Writes `bytes` to a new temporary file in the folder of `path`; returns
// its name. Mode 0666 less the umask, as for any file the program makes.
std::string WriteBeside(const std::string& path, std::string_view bytes) {
  const std::filesystem::path target(path);
  std::string temporary =
      (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) Fail(path, errno);
  auto give_up = [&](int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    Fail(path, error);
  };
  const mode_t mask = ::umask(0);
  ::umask(mask);
  if (::fchmod(fd, 0666 & ~mask) != 0) give_up(errno);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) give_up(n < 0 ? errno : ENOSPC);
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) give_up(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    Fail(path, error);
  }
  return temporary;
}

}  // namespace

TFileSet::~TFileSet() {
  for (const File& f : files_) {
    if (!f.placed) ::unlink(f.temporary.c_str());
  }
}

void TFileSet::Add(const std::string& path, std::string_view bytes) {
  files_.push_back(File{path, WriteBeside(path, bytes), false});
}

void TFileSet::Place() {
  for (File& f : files_) {
    if (f.placed) continue;
    if (std::rename(f.temporary.c_str(), f.path.c_str()) != 0) {
      const int error = errno;
      const std::string path = f.path;
      Withdraw();
      Fail(path, error);
    }
    f.placed = true;
  }
}

void TFileSet::Withdraw() {
  for (const File& f : files_) ::unlink(f.placed ? f.path.c_str() : f.temporary.c_str());
  files_.clear();
}

void WriteFileWhole(const std::string& path, std::string_view bytes) {
  TFileSet file;
  file.Add(path, bytes);
  file.Place();
}

}  // namespace rtl
