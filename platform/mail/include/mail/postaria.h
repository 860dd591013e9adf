// The e-mail library postaria as its callers see it: the three C exports of
// libpostaria.so (a shared library the caller needs by name) and the C++
// helpers that turn the system's UTF-8 text into what they take.
//
// On the wire a text is a length byte followed by up to 255 bytes in the ANSI
// code page (Windows-1252); the body is a zero-terminated UTF-16 string;
// numbers are 32-bit integers. An output text is a buffer of 256 bytes.
//
// Enviar sends one message with at most one attachment through SMTP and
// answers one of the codes of EnviarResult. Encrypt turns a password into
// its stored form (base64 of a random nonce and the sealed text, at most 255
// ASCII characters) with the key of the setting [postaria] key_password, and
// answers 0, writing an empty text, when there is no key or the password is
// longer than 149 bytes. Decrypt undoes Encrypt; an empty, damaged or foreign
// text gives an empty password and the answer 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

extern "C" {
int32_t Enviar(const unsigned char* pop3_host, int32_t pop3_port, const unsigned char* pop3_user,
               const unsigned char* pop3_password, const unsigned char* smtp_host,
               int32_t smtp_port, const unsigned char* smtp_user,
               const unsigned char* smtp_password, const unsigned char* from_address,
               const unsigned char* from_name, const unsigned char* to_addresses,
               const unsigned char* subject, const unsigned char* attachment_path,
               const char16_t* body, int32_t use_authentication, int32_t require_tls,
               const unsigned char* content_type, int32_t timeout_seconds, int32_t attempts);
int32_t Encrypt(const unsigned char* input, unsigned char* output);
int32_t Decrypt(const unsigned char* input, unsigned char* output);
}

namespace mail {

// Answers of Enviar.
enum EnviarResult : int32_t {
  kSent = 1,
  kBadArgument = 2,  // empty host, no address, CR or LF in a header
  kAttachmentUnreadable = 3,
  kNoConnection = 4,  // no connection, a timeout or a TLS failure
  kAuthenticationRefused = 5,
  kRefusedByServer = 6,
};

// The longest password Encrypt keeps, in bytes of the code page.
inline constexpr std::size_t kMaxPasswordBytes = 149;

// A text as the library takes it: its UTF-8 converted to the code page ('?'
// for characters outside it) and cut at 255 characters.
class ShortString {
 public:
  ShortString() { bytes_[0] = 0; }
  explicit ShortString(std::string_view utf8);
  const unsigned char* data() const { return bytes_; }
  unsigned char* data() { return bytes_; }
  // The UTF-8 text of the bytes.
  std::string Text() const;

 private:
  unsigned char bytes_[256];
};

// Enviar with the system's texts; the body crosses as UTF-16, whole.
int32_t Send(std::string_view pop3_host, int32_t pop3_port, std::string_view pop3_user,
             std::string_view pop3_password, std::string_view smtp_host, int32_t smtp_port,
             std::string_view smtp_user, std::string_view smtp_password,
             std::string_view from_address, std::string_view from_name,
             std::string_view to_addresses, std::string_view subject,
             std::string_view attachment_path, std::string_view body, int32_t use_authentication,
             int32_t require_tls, std::string_view content_type, int32_t timeout_seconds,
             int32_t attempts);

// The stored form of `password`; raises rtl::Exception when the library
// refuses it, with the text of EncryptRefusedTooLong() for a password
// longer than kMaxPasswordBytes, else of EncryptRefusedNoKey().
std::string EncryptPassword(std::string_view password);
// The password of a stored form; "" for an empty, damaged or foreign one.
std::string DecryptPassword(std::string_view stored);

const char* EncryptRefusedTooLong();
const char* EncryptRefusedNoKey();

}  // namespace mail
