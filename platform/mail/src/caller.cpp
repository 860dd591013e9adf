// The caller's side of postaria: the system's UTF-8 texts turned into the
// library's wire texts and back.
#include <cstring>

#include "mail/postaria.h"
#include "rtl/codepage.h"
#include "rtl/exceptions.h"

namespace mail {

ShortString::ShortString(std::string_view utf8) {
  const std::string bytes = rtl::Utf8ToWindows1252(utf8, 255);
  bytes_[0] = static_cast<unsigned char>(bytes.size());
  std::memcpy(bytes_ + 1, bytes.data(), bytes.size());
}

std::string ShortString::Text() const {
  return rtl::Windows1252ToUtf8(
      std::string_view(reinterpret_cast<const char*>(bytes_ + 1), bytes_[0]));
}

int32_t Send(std::string_view pop3_host, int32_t pop3_port, std::string_view pop3_user,
             std::string_view pop3_password, std::string_view smtp_host, int32_t smtp_port,
             std::string_view smtp_user, std::string_view smtp_password,
             std::string_view from_address, std::string_view from_name,
             std::string_view to_addresses, std::string_view subject,
             std::string_view attachment_path, std::string_view body, int32_t use_authentication,
             int32_t require_tls, std::string_view content_type, int32_t timeout_seconds,
             int32_t attempts) {
  const std::u16string wide_body = rtl::Utf8ToUtf16(body);
  return ::Enviar(ShortString(pop3_host).data(), pop3_port, ShortString(pop3_user).data(),
                  ShortString(pop3_password).data(), ShortString(smtp_host).data(), smtp_port,
                  ShortString(smtp_user).data(), ShortString(smtp_password).data(),
                  ShortString(from_address).data(), ShortString(from_name).data(),
                  ShortString(to_addresses).data(), ShortString(subject).data(),
                  ShortString(attachment_path).data(), wide_body.c_str(), use_authentication,
                  require_tls, ShortString(content_type).data(), timeout_seconds, attempts);
}

const char* EncryptRefusedTooLong() {
  return "A senha do e-mail não pode ser guardada: ela tem mais de 149 bytes";
}

const char* EncryptRefusedNoKey() {
  return "A senha do e-mail não pode ser guardada: nenhuma chave está definida em [postaria] "
         "key_password da configuração";
}

std::string EncryptPassword(std::string_view password) {
  const std::string bytes = rtl::Utf8ToWindows1252(password);
  if (bytes.size() > kMaxPasswordBytes) throw rtl::Exception(EncryptRefusedTooLong());
  ShortString out;
  // Of a password that fits, only a missing key is refused.
  if (::Encrypt(ShortString(password).data(), out.data()) != 1) {
    throw rtl::Exception(EncryptRefusedNoKey());
  }
  return out.Text();
}

std::string DecryptPassword(std::string_view stored) {
  ShortString out;
  ::Decrypt(ShortString(stored).data(), out.data());
  return out.Text();
}

}  // namespace mail
