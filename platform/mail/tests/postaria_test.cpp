// postaria against a local SMTP sink (python3-aiosmtpd on 127.0.0.1), and
// its password cipher under keys of a test configuration file.
#include "mail/postaria.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "rtl/config.h"
#include "rtl/exceptions.h"
#include "smtp_sink.h"

namespace fs = std::filesystem;

namespace mail {
namespace {

class Postaria : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("postaria_test_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    attachment_ = (dir_ / "relatório.pdf").string();
    std::ofstream out(attachment_, std::ios::binary);
    for (int i = 0; i < 1024; ++i) out.put(static_cast<char>(i * 7 % 256));
    out.close();
    WriteConfig("first key of the test database", "");
  }
  void TearDown() override {
    ::unsetenv(rtl::Configuration::Names().variable.c_str());
    fs::remove_all(dir_);
  }

  // A configuration with this key and CA file ("" for none) in force.
  void WriteConfig(const std::string& key, const std::string& ca_file) {
    const fs::path path = dir_ / ("config" + std::to_string(++configs_) + ".conf");
    rtl::Configuration config;
    if (!key.empty()) config.Set("postaria", "key_password", key);
    if (!ca_file.empty()) config.Set("postaria", "ca_file", ca_file);
    config.SaveFile(path.string());
    ::setenv(rtl::Configuration::Names().variable.c_str(), path.c_str(), 1);
  }

  std::string FileBytes() const {
    std::ifstream in(attachment_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The table's call with the given server settings and message.
  int32_t SendTo(int port, const std::string& password, const std::string& subject,
                 const std::string& attachment, int32_t auth = 1, int32_t tls = 0,
                 const std::string& host = "127.0.0.1",
                 const std::string& to = "cliente@example.com; outro@example.com, x@example.com",
                 int32_t timeout = 10) {
    return Send(host, 0, "export@example.com", password, host, port, "export@example.com", password,
                "export@example.com", "", to, subject, attachment,
                "Segue o certificado.\nAtenção: Ω ≠ ω.", auth, tls, "text/plain", timeout, 1);
  }

  // A sink that requires AUTH with `password`, and STARTTLS with `cert`.
  static testing::SinkOptions WithAuth(const std::string& password, const std::string& cert = "",
                                       const std::string& key = "") {
    testing::SinkOptions options;
    options.password = password;
    options.require_auth = true;
    options.cert_file = cert;
    options.key_file = key;
    return options;
  }

  fs::path dir_;
  std::string attachment_;
  int configs_ = 0;
};

TEST_F(Postaria, MessageArrivesWithAttachmentAccentsAndTheAuthPassword) {
  testing::SmtpSink sink((dir_ / "sink").string(), WithAuth("Sénha-1"));
  const std::string subject = "Exportação nº 12 — certificado";
  ASSERT_EQ(SendTo(sink.Port(), "Sénha-1", subject, attachment_), kSent);
  sink.Stop();
  const auto messages = sink.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const testing::Received& m = messages[0];
  EXPECT_EQ(m.envelope_from, "export@example.com");
  EXPECT_EQ(m.envelope_to, (std::vector<std::string>{"cliente@example.com", "outro@example.com",
                                                     "x@example.com"}));
  EXPECT_EQ(m.from, "export@example.com");
  EXPECT_EQ(m.subject, subject);
  EXPECT_EQ(m.body, "Segue o certificado.\nAtenção: Ω ≠ ω.");
  EXPECT_EQ(m.attachment_name, "relatório.pdf");
  EXPECT_EQ(m.attachment, FileBytes());
  EXPECT_EQ(m.auth_login, "export@example.com");
  EXPECT_EQ(m.auth_password, "Sénha-1");
  EXPECT_FALSE(m.tls);
  EXPECT_NE(m.raw.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
}

TEST_F(Postaria, RequiredTlsGoesThroughStartTlsWithTheCertificateChecked) {
  const auto [cert, key] = testing::MakeCertificate((dir_ / "tls").string());
  testing::SmtpSink sink((dir_ / "sink").string(), WithAuth("tls-pass", cert, key));
  // Without the certificate in [postaria] ca_file the server is not trusted.
  EXPECT_EQ(SendTo(sink.Port(), "tls-pass", "Sem CA", "", 1, 1), kNoConnection);
  WriteConfig("first key of the test database", cert);
  ASSERT_EQ(SendTo(sink.Port(), "tls-pass", "Com TLS", "", 1, 1), kSent);
  sink.Stop();
  const auto messages = sink.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].tls);
  EXPECT_EQ(messages[0].subject, "Com TLS");
  EXPECT_EQ(messages[0].auth_password, "tls-pass");
  EXPECT_EQ(messages[0].attachment_name, "");
}

TEST_F(Postaria, FailuresAnswerTheirCodesAndSendNothing) {
  testing::SmtpSink sink((dir_ / "sink").string(), WithAuth("right"));
  struct Case {
    const char* what;
    int32_t answer;
    std::function<int32_t()> call;
  };
  const std::vector<Case> cases = {
      {"wrong password", kAuthenticationRefused,
       [&] { return SendTo(sink.Port(), "wrong", "x", attachment_); }},
      {"no authentication where the server requires it", kRefusedByServer,
       [&] { return SendTo(sink.Port(), "", "x", attachment_, 0); }},
      {"CR in the subject", kBadArgument,
       [&] { return SendTo(sink.Port(), "right", "a\rBcc: y@example.com", attachment_); }},
      {"LF in a recipient", kBadArgument,
       [&] { return SendTo(sink.Port(), "right", "x", attachment_, 1, 0, "127.0.0.1", "a@b\nc"); }},
      {"empty host", kBadArgument, [&] { return SendTo(sink.Port(), "right", "x", "", 1, 0, ""); }},
      {"no address", kBadArgument,
       [&] { return SendTo(sink.Port(), "right", "x", "", 1, 0, "127.0.0.1", " ; , "); }},
      {"attachment missing", kAttachmentUnreadable,
       [&] { return SendTo(sink.Port(), "right", "x", (dir_ / "none.pdf").string()); }},
      {"attachment a folder", kAttachmentUnreadable,
       [&] { return SendTo(sink.Port(), "right", "x", dir_.string()); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.answer) << c.what;
  sink.Stop();
  EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Postaria, ClosedPortAnswersNoConnectionWithinTheTimeout) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(SendTo(testing::ClosedPort(), "x", "x", "", 1, 0, "127.0.0.1", "a@example.com", 5),
            kNoConnection);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// An SMTP server on 127.0.0.1 that takes one connection through the message
// and then answers nothing more: not the message's end, or not the QUIT.
class SilentServer {
 public:
  explicit SilentServer(bool answers_message) : answers_message_(answers_message) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::listen(listener_, 1);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SilentServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  void Serve() {
    pollfd waiting{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&waiting, 1, 100) == 0) {
    }
    if (stop_) return;
    const int fd = ::accept(listener_, nullptr, nullptr);
    auto say = [&](const char* line) { (void)!::write(fd, line, std::strlen(line)); };
    say("220 silent ESMTP\r\n");
    std::string in;
    bool in_data = false, silent = false;
    pollfd peer{fd, POLLIN, 0};
    while (!stop_) {
      if (::poll(&peer, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      in.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; !silent && (end = in.find("\r\n")) != std::string::npos;) {
        const std::string line = in.substr(0, end);
        in.erase(0, end + 2);
        if (in_data) {
          if (line != ".") continue;
          in_data = false;
          if (!answers_message_)
            silent = true;
          else
            say("250 queued\r\n");
        } else if (line.rfind("DATA", 0) == 0) {
          in_data = true;
          say("354 go on\r\n");
        } else if (line.rfind("QUIT", 0) == 0) {
          silent = true;
        } else {
          say("250 ok\r\n");
        }
      }
    }
    ::close(fd);
  }

  bool answers_message_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A server that goes silent holds the send no longer than its limit, the
// QUIT that closes the connection included.
TEST_F(Postaria, ASilentServerHoldsTheSendNoLongerThanItsTimeout) {
  for (bool answers_message : {false, true}) {
    SilentServer server(answers_message);
    const auto start = std::chrono::steady_clock::now();
    const int32_t answer =
        SendTo(server.Port(), "", "x", "", 0, 0, "127.0.0.1", "a@example.com", 3);
    EXPECT_EQ(answer, answers_message ? kSent : kNoConnection) << answers_message;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << answers_message;
  }
}

TEST_F(Postaria, DecryptUndoesEncryptAndTwoEncryptionsDiffer) {
  for (const std::string& password :
       {std::string("segredo"), std::string("Ação-€ 1"), std::string(149, 'p'), std::string()}) {
    const std::string stored = EncryptPassword(password);
    EXPECT_LE(stored.size(), 255u);
    EXPECT_EQ(stored.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    EXPECT_EQ(DecryptPassword(stored), password);
    EXPECT_NE(EncryptPassword(password), stored);
  }
}

TEST_F(Postaria, DamagedOrForeignTextsDecryptToEmpty) {
  const std::string stored = EncryptPassword("segredo");
  std::string changed = stored;
  changed[10] = changed[10] == 'A' ? 'B' : 'A';
  EXPECT_EQ(DecryptPassword(changed), "");
  EXPECT_EQ(DecryptPassword(""), "");
  EXPECT_EQ(DecryptPassword("segredo"), "");
  EXPECT_EQ(DecryptPassword(stored.substr(0, 20)), "");
  WriteConfig("the key of another database", "");
  EXPECT_EQ(DecryptPassword(stored), "");
}

TEST_F(Postaria, EncryptRefusesWithoutKeyOrForALongPassword) {
  EXPECT_THROW(
      {
        try {
          EncryptPassword(std::string(150, 'p'));
        } catch (const rtl::Exception& e) {
          EXPECT_STREQ(e.what(), EncryptRefusedTooLong());
          throw;
        }
      },
      rtl::Exception);
  // The raw export too: answer 0 and an empty text, nothing cut.
  ShortString out("stale");
  EXPECT_EQ(::Encrypt(ShortString(std::string(150, 'p')).data(), out.data()), 0);
  EXPECT_EQ(out.Text(), "");
  WriteConfig("", "");
  EXPECT_EQ(::Encrypt(ShortString("segredo").data(), out.data()), 0);
  EXPECT_THROW(
      {
        try {
          EncryptPassword("segredo");
        } catch (const rtl::Exception& e) {
          EXPECT_STREQ(e.what(), EncryptRefusedNoKey());
          throw;
        }
      },
      rtl::Exception);
}

TEST(ShortStringTest, CodePageAndCut) {
  const ShortString s("Exportação " + std::string(300, 'x'));
  EXPECT_EQ(s.data()[0], 255);
  EXPECT_EQ(s.data()[9], 0xE3);  // 'ã' in Windows-1252
  EXPECT_EQ(ShortString("Ω").Text(), "?");
}

}  // namespace
}  // namespace mail
