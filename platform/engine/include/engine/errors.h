// Errors of the database engine. Every failure the engine reports is an
// OraError: the Oracle error number and Oracle's text, so that callers see
// exactly what an Oracle server would say ("ORA-00001: unique constraint
// (NAVIR.PK_X) violated"). No error text ever carries a bound value or a
// password.
//
// Inside SQLite, a function of ours reports an error as a message that
// begins with "ORA-nnnnn: "; the engine turns such a message back into an
// OraError with that code (see ParseOraMessage).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace engine {

// An error of the engine that is not Oracle's (a misuse of the interface,
// a file that cannot be opened): its text is the platform's own.
class __attribute__((visibility("default"))) Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

class __attribute__((visibility("default"))) OraError : public Error {
 public:
  // `text` is Oracle's text without the "ORA-nnnnn: " prefix.
  OraError(int code, std::string text);
  int Code() const { return code_; }
  const std::string& Text() const { return text_; }
  // "ORA-01722: invalid number" (also what()).
  std::string Message() const { return what(); }

 private:
  int code_;
  std::string text_;
};

// "ORA-01722: invalid number" for (1722, "invalid number").
std::string FormatOraMessage(int code, std::string_view text);

// Reads a message of the form "ORA-nnnnn: text"; nullopt for any other text.
std::optional<OraError> ParseOraMessage(std::string_view message);

}  // namespace engine
