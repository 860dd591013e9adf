#include "server_string.h"

#include <libpq-fe.h>

#include <cctype>
#include <set>

namespace engine::internal {

namespace {

bool IsKeyChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The keys libpq knows (case matters to it).
const std::set<std::string>& KnownKeys() {
  static const std::set<std::string> keys = [] {
    std::set<std::string> out;
    PQconninfoOption* defaults = PQconndefaults();
    for (PQconninfoOption* o = defaults; o != nullptr && o->keyword != nullptr; ++o) {
      out.insert(o->keyword);
    }
    PQconninfoFree(defaults);
    return out;
  }();
  return keys;
}

}  // namespace

std::optional<std::string> MalformedConnectionString(std::string_view text) {
  std::size_t i = 0;
  const std::size_t n = text.size();
  auto blanks = [&] {
    while (i < n && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  blanks();
  std::string key;
  bool first = true;
  while (i < n) {
    const std::size_t start = i;
    while (i < n && IsKeyChar(text[i])) ++i;
    std::string next(text.substr(start, i - start));
    blanks();
    if (next.empty() || i >= n || text[i] != '=') {
      // Not a string of keys at all, or one whose text after a value is
      // no key.
      if (first) return std::nullopt;
      return "the text after the value of the key \"" + key + "\" is not a key=value pair";
    }
    key = std::move(next);
    first = false;
    ++i;
    blanks();
    if (i < n && text[i] == '\'') {
      ++i;
      while (i < n && text[i] != '\'') i += text[i] == '\\' ? 2 : 1;
      if (i >= n) return "the quoted value of the key \"" + key + "\" does not end";
      ++i;
    } else {
      while (i < n && !std::isspace(static_cast<unsigned char>(text[i]))) {
        i += text[i] == '\\' ? 2 : 1;
      }
    }
    if (!KnownKeys().count(key)) return "the key \"" + key + "\" is not one the server knows";
    blanks();
  }
  return std::nullopt;
}

}  // namespace engine::internal
