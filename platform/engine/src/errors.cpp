// OraError and the "ORA-nnnnn: text" message form.
#include "engine/errors.h"

#include <cstdio>

namespace engine {

std::string FormatOraMessage(int code, std::string_view text) {
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "ORA-%05d: ", code);
  return std::string(prefix) + std::string(text);
}

OraError::OraError(int code, std::string text)
    : Error(FormatOraMessage(code, text)), code_(code), text_(std::move(text)) {}

std::optional<OraError> ParseOraMessage(std::string_view message) {
  if (message.size() < 11 || message.substr(0, 4) != "ORA-" || message.substr(9, 2) != ": ") {
    return std::nullopt;
  }
  int code = 0;
  for (std::size_t i = 4; i < 9; ++i) {
    char c = message[i];
    if (c < '0' || c > '9') return std::nullopt;
    code = code * 10 + (c - '0');
  }
  return OraError(code, std::string(message.substr(11)));
}

}  // namespace engine
