// The user's private temporary folder and the files written and read in it.
#include "os/private_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "rtl/exceptions.h"

namespace os {
namespace {

// The system's reason in the interface's language (Portuguese) for the
// causes a user meets; the system's own text for the rest.
std::string Reason(int error) {
  switch (error) {
    case ENOENT:
      return "arquivo ou pasta inexistente";
    case EACCES:
    case EPERM:
      return "permissão negada";
    case ENOSPC:
      return "não há espaço no disco";
    case EDQUOT:
      return "a cota do disco acabou";
    case EROFS:
      return "o disco é somente leitura";
    case ENOTDIR:
      return "um componente do caminho não é uma pasta";
    case ELOOP:
      return "é um link";
    default:
      return std::strerror(error);
  }
}

[[noreturn]] void FolderRefused(const std::string& folder, const std::string& why) {
  throw rtl::EOSError("A pasta temporária " + folder + " não pode ser usada: " + why);
}

// Makes `folder` and its missing parents, each new one with mode 0700.
void MakeFolders(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) return;
  if (errno != ENOENT) FolderRefused(folder, Reason(errno));
  const std::string parent = std::filesystem::path(folder).parent_path().string();
  if (parent.empty() || parent == folder) FolderRefused(folder, Reason(ENOENT));
  MakeFolders(parent);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) FolderRefused(folder, Reason(errno));
}

}  // namespace

std::string PrivateFolder(const std::string& base) {
  std::string folder = base;
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  folder += "ostrivel-" + std::to_string(::getuid());
  MakeFolders(folder);
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) FolderRefused(folder, Reason(errno));
  if (S_ISLNK(st.st_mode)) FolderRefused(folder, "é um link");
  if (!S_ISDIR(st.st_mode)) FolderRefused(folder, "não é uma pasta");
  if (st.st_uid != ::getuid()) {
    FolderRefused(folder, "pertence ao usuário de número " + std::to_string(st.st_uid));
  }
  if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    FolderRefused(folder, std::string("outros usuários podem entrar nela (modo ") + mode + ")");
  }
  return folder + "/";
}

void WritePrivateFile(const std::string& path, std::string_view content) {
  const std::filesystem::path target(path);
  std::random_device entropy;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = (target.parent_path() /
            ("." + target.filename().string() + "." + std::to_string(entropy() % 1000000000u)))
               .string();
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw rtl::EOSError("O arquivo " + path + " não pode ser gravado: " + Reason(errno));
  const char* data = content.data();
  std::size_t left = content.size();
  int error = 0;
  while (left > 0 && error == 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno != EINTR) error = errno;
      continue;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    throw rtl::EOSError("O arquivo " + path + " não pode ser gravado: " + Reason(error));
  }
}

std::optional<std::string> ReadPrivateFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    throw rtl::EOSError("O arquivo " + path + " não pode ser lido: " + Reason(errno));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    throw rtl::EOSError("O arquivo " + path + " não pode ser lido: " + Reason(errno));
  }
  if (!S_ISREG(st.st_mode)) {
    throw rtl::EOSError("O arquivo " + path + " não pode ser lido: não é um arquivo comum");
  }
  if (st.st_uid != ::getuid()) {
    throw rtl::EOSError("O arquivo " + path + " não pode ser lido: pertence ao usuário de número " +
                        std::to_string(st.st_uid));
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw rtl::EOSError("O arquivo " + path + " não pode ser lido: " + Reason(errno));
    }
    content.append(buffer, static_cast<std::size_t>(n));
  }
  return content;
}

}  // namespace os
