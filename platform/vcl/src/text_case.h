// Private: upper and lower case of single characters for the edit boxes'
// character case and the masks (ASCII and Latin-1, which covers the system's languages).
#pragma once

namespace vcl::detail {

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
