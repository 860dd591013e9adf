// A local SMTP sink for tests (tests/smtp_sink.py on python3-aiosmtpd): a
// child process on 127.0.0.1 at a free port, bounded in messages and time,
// that writes each received message into a folder of plain files.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace mail::testing {

struct SinkOptions {
  std::string password;  // the AUTH password the sink accepts ("" none)
  bool require_auth = false;
  std::string cert_file;  // STARTTLS with this certificate and key, required
  std::string key_file;
  int max_messages = 5;
  int seconds = 60;
};

// One received message, as the sink decoded it.
struct Received {
  std::string envelope_from;
  std::vector<std::string> envelope_to;
  std::string from, to, subject, body;
  std::string attachment_name, attachment;
  std::string auth_login, auth_password;
  bool tls = false;
  std::string raw;
};

class SmtpSink {
 public:
  // Starts the sink; `folder` receives the messages. Raises std::runtime_error
  // when it does not come up within 15 seconds.
  SmtpSink(const std::string& folder, const SinkOptions& options);
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  int Port() const { return port_; }
  // Ends the sink and waits for it.
  void Stop();
  std::vector<Received> Messages() const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int port_ = 0;
};

// A self-signed certificate for 127.0.0.1 and localhost made with openssl
// in `folder`: the paths of the certificate and its key.
std::pair<std::string, std::string> MakeCertificate(const std::string& folder);

// A port on 127.0.0.1 that nothing listens on (bound and released).
int ClosedPort();

}  // namespace mail::testing
