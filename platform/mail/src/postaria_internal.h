// Pieces of libpostaria.so shared by its exports: the wire texts, the
// library's settings, sending and the password cipher.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace postaria {

// The bytes of a length-prefixed text; "" for a null pointer.
std::string ReadShort(const unsigned char* text);
// Writes `bytes` (at most 255) as a length-prefixed text into a 256-byte buffer.
void WriteShort(std::string_view bytes, unsigned char* out);

// A setting of the section [postaria] of the shared configuration, read
// again on each call; none when the file is missing or refused.
std::optional<std::string> Setting(std::string_view key);

// One message, every text in UTF-8.
struct Message {
  std::string smtp_host;
  int32_t smtp_port = 25;
  std::string user;
  std::string password;
  bool authenticate = false;
  bool require_tls = false;
  std::string from_address;
  std::string from_name;
  std::vector<std::string> to;
  std::string subject;
  std::string attachment_path;  // "" for none
  std::string body;
  std::string content_type;
  int32_t timeout_seconds = 60;
  int32_t attempts = 1;

  // Port 465 speaks TLS from the first byte.
  bool port_is_implicit_tls() const { return smtp_port == 465; }
};

// Checks the arguments and sends; one of the answers of Enviar.
int32_t Send(const Message& message);

// The stored form of a password; none without a key or when it is too long.
std::optional<std::string> Seal(std::string_view password);
// The password of a stored form; none when it does not open with the key.
std::optional<std::string> Open(std::string_view stored);

// The RFC 2047 form of a header text (UTF-8 base64 encoded words).
std::string EncodeHeaderWords(std::string_view utf8);

}  // namespace postaria
