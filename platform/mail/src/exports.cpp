// The C exports of libpostaria.so: Enviar, Encrypt and Decrypt. They turn
// the wire texts (length-prefixed Windows-1252, the body in UTF-16) into
// UTF-8 and hand over to the sender and the cipher. No export throws: every
// failure is an answer.
#include <exception>

#include "mail/postaria.h"
#include "postaria_internal.h"
#include "rtl/codepage.h"

namespace postaria {

std::string ReadShort(const unsigned char* text) {
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void WriteShort(std::string_view bytes, unsigned char* out) {
  const std::size_t n = bytes.size() > 255 ? 255 : bytes.size();
  out[0] = static_cast<unsigned char>(n);
  for (std::size_t i = 0; i < n; ++i) out[i + 1] = static_cast<unsigned char>(bytes[i]);
}

namespace {

std::string Text(const unsigned char* text) { return rtl::Windows1252ToUtf8(ReadShort(text)); }

// Addresses split at ';' or ',', blanks around each removed, empty ones dropped.
std::vector<std::string> Addresses(std::string_view list) {
  std::vector<std::string> out;
  std::string current;
  auto flush = [&] {
    std::size_t b = current.find_first_not_of(" \t");
    std::size_t e = current.find_last_not_of(" \t");
    if (b != std::string::npos) out.push_back(current.substr(b, e - b + 1));
    current.clear();
  };
  for (char c : list) {
    if (c == ';' || c == ',')
      flush();
    else
      current.push_back(c);
  }
  flush();
  return out;
}

}  // namespace

// Encrypt and Decrypt: `output` gets the transformed text and the answer is
// 1, or it gets "" and the answer is 0.
int32_t Transform(const unsigned char* input, unsigned char* output,
                  std::optional<std::string> (*transform)(std::string_view)) {
  if (output == nullptr) return 0;
  WriteShort("", output);
  try {
    std::optional<std::string> result = transform(ReadShort(input));
    if (!result) return 0;
    WriteShort(*result, output);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace postaria

extern "C" {

__attribute__((visibility("default"))) int32_t Enviar(
    const unsigned char* /*pop3_host*/, int32_t /*pop3_port*/, const unsigned char* /*pop3_user*/,
    const unsigned char* /*pop3_password*/, const unsigned char* smtp_host, int32_t smtp_port,
    const unsigned char* smtp_user, const unsigned char* smtp_password,
    const unsigned char* from_address, const unsigned char* from_name,
    const unsigned char* to_addresses, const unsigned char* subject,
    const unsigned char* attachment_path, const char16_t* body, int32_t use_authentication,
    int32_t require_tls, const unsigned char* content_type, int32_t timeout_seconds,
    int32_t attempts) {
  using namespace postaria;
  try {
    Message m;
    m.smtp_host = Text(smtp_host);
    m.smtp_port = smtp_port;
    m.authenticate = use_authentication == 1;
    if (m.authenticate) {
      m.user = Text(smtp_user);
      m.password = Text(smtp_password);
    }
    m.require_tls = require_tls == 1;
    m.from_address = Text(from_address);
    m.from_name = Text(from_name);
    m.to = Addresses(Text(to_addresses));
    m.subject = Text(subject);
    m.attachment_path = Text(attachment_path);
    if (body != nullptr) {
      std::size_t n = 0;
      while (body[n] != 0) ++n;
      m.body = rtl::Utf16ToUtf8(std::u16string_view(body, n));
    }
    m.content_type = Text(content_type);
    m.timeout_seconds = timeout_seconds > 0 ? timeout_seconds : 60;
    m.attempts = attempts > 0 ? attempts : 1;
    return Send(m);
  } catch (const std::exception&) {
    return mail::kNoConnection;
  }
}

__attribute__((visibility("default"))) int32_t Encrypt(const unsigned char* input,
                                                       unsigned char* output) {
  return postaria::Transform(input, output, postaria::Seal);
}

__attribute__((visibility("default"))) int32_t Decrypt(const unsigned char* input,
                                                       unsigned char* output) {
  return postaria::Transform(input, output, postaria::Open);
}

}  // extern "C"
