#include "smtp_sink.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

namespace mail::testing {
namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

SmtpSink::SmtpSink(const std::string& folder, const SinkOptions& options) : folder_(folder) {
  fs::create_directories(folder);
  std::vector<std::string> args = {OST_PYTHON3,      OST_SMTP_SINK,
                                   "--out",          folder,
                                   "--max-messages", std::to_string(options.max_messages),
                                   "--seconds",      std::to_string(options.seconds)};
  if (options.require_auth) args.push_back("--auth");
  if (!options.cert_file.empty()) {
    args.insert(args.end(), {"--cert", options.cert_file, "--key", options.key_file});
  }
  int in_pipe[2], out_pipe[2];
  if (::pipe2(in_pipe, O_CLOEXEC) != 0 || ::pipe2(out_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = {"SINK_PASSWORD=" + options.password};
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).rfind("SINK_PASSWORD=", 0) != 0) env_text.emplace_back(*e);
  }
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  stdin_ = in_pipe[1];
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{out_pipe[0], POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    char c[64];
    const ssize_t n = ::read(out_pipe[0], c, sizeof c);
    if (n <= 0) break;
    line.append(c, static_cast<std::size_t>(n));
  }
  ::close(out_pipe[0]);
  if (line.rfind("PORT ", 0) != 0) {
    Stop();
    throw std::runtime_error("the SMTP sink did not start: " + line);
  }
  port_ = std::atoi(line.c_str() + 5);
}

SmtpSink::~SmtpSink() { Stop(); }

void SmtpSink::Stop() {
  if (stdin_ >= 0) {
    ::close(stdin_);
    stdin_ = -1;
  }
  if (pid_ > 0) {
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(50000);
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
  }
}

std::vector<Received> SmtpSink::Messages() const {
  std::vector<Received> out;
  for (int n = 1; fs::exists(fs::path(folder_) / std::to_string(n)); ++n) {
    const fs::path dir = fs::path(folder_) / std::to_string(n);
    Received r;
    r.envelope_from = ReadFile(dir / "envelope_from");
    std::istringstream to(ReadFile(dir / "envelope_to"));
    for (std::string line; std::getline(to, line);) r.envelope_to.push_back(line);
    r.from = ReadFile(dir / "from");
    r.to = ReadFile(dir / "to");
    r.subject = ReadFile(dir / "subject");
    r.body = ReadFile(dir / "body");
    r.attachment_name = ReadFile(dir / "attachment_name");
    r.attachment = ReadFile(dir / "attachment");
    std::istringstream auth(ReadFile(dir / "auth"));
    std::getline(auth, r.auth_login);
    std::getline(auth, r.auth_password);
    r.tls = ReadFile(dir / "tls") == "1";
    r.raw = ReadFile(dir / "raw");
    out.push_back(std::move(r));
  }
  return out;
}

std::pair<std::string, std::string> MakeCertificate(const std::string& folder) {
  fs::create_directories(folder);
  const std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost"
      " -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
      key + "' -out '" + cert + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl failed");
  return {cert, key};
}

int ClosedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace mail::testing
