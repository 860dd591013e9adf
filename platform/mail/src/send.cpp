// Sending one message through SMTP with libcurl: the checks of the
// arguments, the headers (RFC 2047 for texts), the MIME parts (the body as
// quoted-printable text in UTF-8, the attachment in base64) and the mapping
// of curl's outcome to the answers of Enviar. Port 465 speaks implicit TLS;
// on any other port TLS, when required, is STARTTLS. Certificates are checked
// against the system store and the setting [postaria] ca_file. libcurl is
// loaded by its soname at the first send, not with the library: a process
// that never sends never loads it (rtl/shared_library.h).
#include <curl/curl.h>
#include <fcntl.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "mail/postaria.h"
#include "postaria_internal.h"
#include "rtl/shared_library.h"
#include "rtl/utf8.h"

namespace postaria {
namespace {

bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// Whether the file opens for reading and is a regular file.
bool Readable(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

std::string Base64(std::string_view bytes) {
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(std::char_traits<char>::length(out.c_str()));
  return out;
}

std::string DateHeader() {
  char buffer[64];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buffer;
}

std::string MessageId(const std::string& from) {
  unsigned char random[12];
  randombytes_buf(random, sizeof random);
  std::string hex;
  for (unsigned char b : random) {
    static const char kDigits[] = "0123456789abcdef";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  const std::size_t at = from.find('@');
  return "<" + hex + "@" + (at == std::string::npos ? "postaria" : from.substr(at + 1)) + ">";
}

// The functions of libcurl that sending uses, resolved and curl's global
// state initialized at the first send.
#define OST_CURL_FUNCTIONS(X)            \
  X(global_init, curl_global_init)       \
  X(easy_init, curl_easy_init)           \
  X(easy_cleanup, curl_easy_cleanup)     \
  X(easy_setopt, curl_easy_setopt)       \
  X(easy_perform, curl_easy_perform)     \
  X(easy_getinfo, curl_easy_getinfo)     \
  X(easy_strerror, curl_easy_strerror)   \
  X(slist_append, curl_slist_append)     \
  X(slist_free_all, curl_slist_free_all) \
  X(mime_init, curl_mime_init)           \
  X(mime_free, curl_mime_free)           \
  X(mime_addpart, curl_mime_addpart)     \
  X(mime_data, curl_mime_data)           \
  X(mime_type, curl_mime_type)           \
  X(mime_encoder, curl_mime_encoder)     \
  X(mime_filedata, curl_mime_filedata)   \
  X(mime_filename, curl_mime_filename)
OST_SHARED_FUNCTIONS(CurlFunctions, CurlLibrary, OST_CURL_SONAME, "sending mail",
                     OST_CURL_FUNCTIONS)
#undef OST_CURL_FUNCTIONS

const CurlFunctions& Curl() {
  static const CurlFunctions& f = []() -> const CurlFunctions& {
    const CurlFunctions& f = CurlLibrary();
    f.global_init(CURL_GLOBAL_DEFAULT);
    return f;
  }();
  return f;
}

struct CurlDeleter {
  void operator()(CURL* c) const { Curl().easy_cleanup(c); }
  void operator()(curl_mime* m) const { Curl().mime_free(m); }
  void operator()(curl_slist* l) const { Curl().slist_free_all(l); }
};

// One attempt; the answer of Enviar.
int32_t SendOnce(const Message& m, const std::optional<std::string>& ca_file) {
  const CurlFunctions& api = Curl();
  std::unique_ptr<CURL, CurlDeleter> curl(api.easy_init());
  if (!curl) return mail::kNoConnection;
  CURL* c = curl.get();
  const bool implicit_tls = m.port_is_implicit_tls();
  const std::string url = std::string(implicit_tls ? "smtps://" : "smtp://") + m.smtp_host + ":" +
                          std::to_string(m.smtp_port);
  api.easy_setopt(c, CURLOPT_URL, url.c_str());
  api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // The attempt keeps its limit whole: the transfer and each answer of the
  // server wait at most the timeout, and the connection is closed without
  // waiting for the answer to a QUIT (the message is accepted or the
  // attempt failed by then; curl would wait for it as long again).
  api.easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(m.timeout_seconds));
  api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m.timeout_seconds));
  api.easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, static_cast<long>(m.timeout_seconds));
  struct CloseAtOnce {
    const CurlFunctions& api;
    CURL* c;
    ~CloseAtOnce() {
      curl_socket_t fd = CURL_SOCKET_BAD;
      if (api.easy_getinfo(c, CURLINFO_ACTIVESOCKET, &fd) == CURLE_OK && fd != CURL_SOCKET_BAD) {
        ::shutdown(fd, SHUT_RDWR);
      }
    }
  } close_at_once{api, c};
  if (m.require_tls && !implicit_tls) api.easy_setopt(c, CURLOPT_USE_SSL, CURLUSESSL_ALL);
  api.easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (ca_file && !ca_file->empty()) {
    api.easy_setopt(c, CURLOPT_CAINFO, ca_file->c_str());
    if (std::filesystem::is_directory("/etc/ssl/certs")) {
      api.easy_setopt(c, CURLOPT_CAPATH, "/etc/ssl/certs");
    }
  }
  if (m.authenticate) {
    api.easy_setopt(c, CURLOPT_USERNAME, m.user.c_str());
    api.easy_setopt(c, CURLOPT_PASSWORD, m.password.c_str());
  }
  const std::string mail_from = "<" + m.from_address + ">";
  api.easy_setopt(c, CURLOPT_MAIL_FROM, mail_from.c_str());
  std::unique_ptr<curl_slist, CurlDeleter> recipients;
  std::string to_header;
  for (const std::string& to : m.to) {
    recipients.reset(api.slist_append(recipients.release(), ("<" + to + ">").c_str()));
    to_header += (to_header.empty() ? "" : ", ") + to;
  }
  api.easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

  std::unique_ptr<curl_slist, CurlDeleter> headers;
  auto header = [&](const std::string& line) {
    headers.reset(api.slist_append(headers.release(), line.c_str()));
  };
  header("Date: " + DateHeader());
  header("From: " + (m.from_name.empty()
                         ? m.from_address
                         : EncodeHeaderWords(m.from_name) + " <" + m.from_address + ">"));
  header("To: " + to_header);
  header("Subject: " + EncodeHeaderWords(m.subject));
  header("Message-ID: " + MessageId(m.from_address));
  api.easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, CurlDeleter> mime(api.mime_init(c));
  curl_mimepart* text = api.mime_addpart(mime.get());
  api.mime_data(text, m.body.data(), m.body.size());
  std::string type = m.content_type.empty() ? "text/plain" : m.content_type;
  if (type.find("charset") == std::string::npos) type += "; charset=UTF-8";
  api.mime_type(text, type.c_str());
  api.mime_encoder(text, "quoted-printable");
  if (!m.attachment_path.empty()) {
    curl_mimepart* file = api.mime_addpart(mime.get());
    if (api.mime_filedata(file, m.attachment_path.c_str()) != CURLE_OK) {
      return mail::kAttachmentUnreadable;
    }
    api.mime_filename(file, std::filesystem::path(m.attachment_path).filename().c_str());
    api.mime_type(file, "application/octet-stream");
    api.mime_encoder(file, "base64");
  }
  api.easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

  char error[CURL_ERROR_SIZE] = "";
  api.easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  const CURLcode result = api.easy_perform(c);
  if (result == CURLE_OK) return mail::kSent;
  long response = 0;
  api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response);
  // curl's texts name the host and the step, never the credentials.
  std::fprintf(stderr, "postaria: %s\n", error[0] != '\0' ? error : api.easy_strerror(result));
  switch (result) {
    case CURLE_LOGIN_DENIED:
      return mail::kAuthenticationRefused;
    case CURLE_READ_ERROR:
      return mail::kAttachmentUnreadable;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_GOT_NOTHING:
      return mail::kNoConnection;
    default:
      // The server answered and refused a step (sender, recipient, data).
      return response >= 400 ? mail::kRefusedByServer : mail::kNoConnection;
  }
}

}  // namespace

std::string EncodeHeaderWords(std::string_view utf8) {
  // Encoded words of at most 75 characters: 45 bytes of text each, cut
  // between characters.
  std::string out;
  std::size_t start = 0;
  while (start < utf8.size()) {
    std::size_t end = start;
    while (end < utf8.size()) {
      std::size_t next = end + rtl::Utf8Offset(utf8.substr(end), 1);
      if (next - start > 45) break;
      end = next;
    }
    if (!out.empty()) out += ' ';
    out += "=?UTF-8?B?" + Base64(utf8.substr(start, end - start)) + "?=";
    start = end;
  }
  return out;
}

int32_t Send(const Message& m) {
  if (m.smtp_host.empty() || m.from_address.empty() || m.to.empty()) return mail::kBadArgument;
  for (std::string_view text : {std::string_view(m.smtp_host), std::string_view(m.from_address),
                                std::string_view(m.from_name), std::string_view(m.subject),
                                std::string_view(m.attachment_path),
                                std::string_view(m.content_type), std::string_view(m.user)}) {
    if (HasLineBreak(text)) return mail::kBadArgument;
  }
  for (const std::string& to : m.to) {
    if (HasLineBreak(to)) return mail::kBadArgument;
  }
  if (m.smtp_host.find_first_of("/@ ") != std::string::npos) return mail::kBadArgument;
  if (!m.attachment_path.empty() && !Readable(m.attachment_path)) {
    return mail::kAttachmentUnreadable;
  }
  try {
    Curl();
  } catch (const std::exception& e) {
    // No libcurl: nothing can be sent, and the reason goes where curl's own
    // failures go.
    std::fprintf(stderr, "postaria: %s\n", e.what());
    return mail::kNoConnection;
  }
  if (sodium_init() < 0) return mail::kNoConnection;
  const std::optional<std::string> ca_file = Setting("ca_file");
  int32_t answer = mail::kNoConnection;
  for (int32_t attempt = 0; attempt < m.attempts; ++attempt) {
    answer = SendOnce(m, ca_file);
    if (answer != mail::kNoConnection) break;
  }
  return answer;
}

}  // namespace postaria
