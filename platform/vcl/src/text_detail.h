// Private text helpers of the edit controls: UTF-8 to characters and back,
// and the case of single characters for character case and masks (ASCII and
// Latin-1, which covers the system's languages).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rtl/utf8.h"

namespace vcl::detail {

inline std::u32string ToChars(std::string_view text) {
  std::vector<char32_t> decoded = rtl::Utf8Decode(text);
  return std::u32string(decoded.begin(), decoded.end());
}

inline std::string FromChars(const std::u32string& chars) { return rtl::Utf8Encode(chars); }

inline char32_t UpperChar(char32_t ch) {
  if (ch >= U'a' && ch <= U'z') return ch - 32;
  if (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7) return ch - 32;
  return ch;
}

inline char32_t LowerChar(char32_t ch) {
  if (ch >= U'A' && ch <= U'Z') return ch + 32;
  if (ch >= 0xC0 && ch <= 0xDE && ch != 0xD7) return ch + 32;
  return ch;
}

inline bool IsLetter(char32_t ch) {
  return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') ||
         (ch >= 0xC0 && ch <= 0xFF && ch != 0xD7 && ch != 0xF7);
}

inline bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

}  // namespace vcl::detail
