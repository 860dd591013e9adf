#include "display.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace host {

namespace {

namespace fs = std::filesystem;

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// A library of the system's client side, loaded for the check only.
class ClientLibrary {
 public:
  explicit ClientLibrary(const char* name) : handle_(::dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
  ~ClientLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
  }
  ClientLibrary(const ClientLibrary&) = delete;
  ClientLibrary& operator=(const ClientLibrary&) = delete;
  template <typename F>
  F* Function(const char* name) const {
    return handle_ ? reinterpret_cast<F*>(::dlsym(handle_, name)) : nullptr;
  }

 private:
  void* handle_;
};

// A TCP connection to `host` on `port` within `seconds`.
bool Reachable(const std::string& host, int port, int seconds) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
  bool ok = false;
  for (addrinfo* a = found; a != nullptr && !ok; a = a->ai_next) {
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
      ok = true;
    } else if (errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      ok = ::poll(&p, 1, seconds * 1000) == 1 &&
           ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    ::close(fd);
  }
  ::freeaddrinfo(found);
  return ok;
}

std::string XUnavailable() {
  const std::string display = Variable("DISPLAY");
  if (display.empty()) return "DISPLAY is not set";
  const std::string no_answer = "no X server answers on DISPLAY " + display;
  const std::size_t colon = display.rfind(':');
  const std::string host = colon == std::string::npos ? "" : display.substr(0, colon);
  if (!host.empty() && host != "unix" && host[0] != '/') {
    const int number = std::atoi(display.substr(colon + 1).c_str());
    if (!Reachable(host, 6000 + number, 5)) return no_answer;
  }
  struct Connection;
  ClientLibrary xcb("libxcb.so.1");
  auto* connect = xcb.Function<Connection*(const char*, int*)>("xcb_connect");
  auto* has_error = xcb.Function<int(Connection*)>("xcb_connection_has_error");
  auto* disconnect = xcb.Function<void(Connection*)>("xcb_disconnect");
  if (!connect || !has_error || !disconnect) return "the X client library libxcb is missing";
  Connection* c = connect(nullptr, nullptr);
  const bool answers = has_error(c) == 0;
  disconnect(c);
  return answers ? "" : no_answer;
}

std::string WaylandUnavailable() {
  const std::string display =
      Variable("WAYLAND_DISPLAY").empty() ? "wayland-0" : Variable("WAYLAND_DISPLAY");
  const std::string runtime = Variable("XDG_RUNTIME_DIR");
  if (display[0] != '/' && runtime.empty()) {
    return "XDG_RUNTIME_DIR is not set, so no Wayland display can be found";
  }
  const std::string no_answer = "no Wayland compositor answers on WAYLAND_DISPLAY " + display;
  std::error_code error;
  if (!fs::exists(display[0] == '/' ? fs::path(display) : fs::path(runtime) / display, error)) {
    return no_answer;
  }
  struct Display;
  ClientLibrary wayland("libwayland-client.so.0");
  auto* connect = wayland.Function<Display*(const char*)>("wl_display_connect");
  auto* disconnect = wayland.Function<void(Display*)>("wl_display_disconnect");
  if (!connect || !disconnect) return "the Wayland client library is missing";
  Display* d = connect(nullptr);
  if (d == nullptr) return no_answer;
  disconnect(d);
  return "";
}

// Another platform: its plugin must be there.
std::string PluginUnavailable(const std::string& name) {
  std::vector<fs::path> folders{
      fs::path(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString()) / "platforms"};
  const std::string extra = Variable("QT_PLUGIN_PATH");
  for (std::size_t at = 0; at <= extra.size() && !extra.empty();) {
    const std::size_t end = std::min(extra.find(':', at), extra.size());
    folders.push_back(fs::path(extra.substr(at, end - at)) / "platforms");
    at = end + 1;
  }
  std::error_code error;
  for (const fs::path& folder : folders) {
    if (fs::exists(folder / ("libq" + name + ".so"), error)) return "";
  }
  return "QT_QPA_PLATFORM names the platform " + name + ", which this Qt does not have";
}

}  // namespace

std::string DisplayUnavailable() {
  std::string list = Variable("QT_QPA_PLATFORM");
  if (list.empty()) {
    const bool wayland =
        !Variable("WAYLAND_DISPLAY").empty() || Variable("XDG_SESSION_TYPE") == "wayland";
    list = wayland ? "wayland;xcb" : "xcb";
  }
  std::string why;
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t end = std::min(list.find(';', at), list.size());
    const std::string entry = list.substr(at, end - at);
    at = end + 1;
    const std::string name = entry.substr(0, entry.find(':'));
    if (name.empty()) continue;
    const std::string reason = name == "xcb"                   ? XUnavailable()
                               : name.rfind("wayland", 0) == 0 ? WaylandUnavailable()
                                                               : PluginUnavailable(name);
    if (reason.empty()) return "";
    why += (why.empty() ? "" : "; ") + reason;
  }
  return why.empty() ? "QT_QPA_PLATFORM names no platform" : why;
}

}  // namespace host
