// Private text helpers of the edit controls: UTF-8 to characters and back,
// and the runtime's case of single characters for character case and masks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rtl/text.h"
#include "rtl/utf8.h"

namespace vcl::detail {

inline std::u32string ToChars(std::string_view text) {
  std::vector<char32_t> decoded = rtl::Utf8Decode(text);
  return std::u32string(decoded.begin(), decoded.end());
}

inline std::string FromChars(const std::u32string& chars) { return rtl::Utf8Encode(chars); }

using rtl::LowerChar;
using rtl::UpperChar;

inline bool IsLetter(char32_t ch) {
  return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z') ||
         (ch >= 0xC0 && ch <= 0xFF && ch != 0xD7 && ch != 0xF7);
}

inline bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

}  // namespace vcl::detail
