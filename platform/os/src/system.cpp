// Environment, names and folders read from Linux in the desktop platform's
// forms.
#include "os/system.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "os/private_files.h"
#include "rtl/exceptions.h"
#include "rtl/text.h"
#include "rtl/utf8.h"

namespace os {
namespace {

// The platform's buffers: 16 characters for the computer name and 260 for a
// path, each with room for the terminating zero.
constexpr std::size_t kComputerNameBuffer = 16;
constexpr std::size_t kMaxPath = 260;

}  // namespace

std::string GetEnvironmentVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::string(value) : std::string();
}

std::string ComputerName() {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return {};
  std::string name(host);
  name = name.substr(0, name.find('.'));
  return rtl::UpperCase(rtl::Utf8Substr(name, 0, kComputerNameBuffer - 1));
}

std::optional<std::string> TempPath() {
  std::string base = GetEnvironmentVariable("TMPDIR");
  if (base.empty()) base = "/tmp";
  if (base.back() != '/') base.push_back('/');
  const std::string folder = base + "ostrivel-" + std::to_string(::getuid()) + "/";
  if (rtl::Utf8Length(folder) + 1 > kMaxPath) return std::nullopt;
  return PrivateFolder(base);
}

std::string SystemTempPath() { return PrivateFolder("/tmp/"); }

std::string ExecutableFolder() {
  std::vector<char> buffer(4096);
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) {
    throw rtl::EOSError(std::string("The folder of the running program cannot be read: ") +
                        std::strerror(n <= 0 ? errno : ENAMETOOLONG));
  }
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

PlatformId CurrentPlatform() { return PlatformId::Other; }

}  // namespace os
