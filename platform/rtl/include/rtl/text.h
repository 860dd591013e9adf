// The class library's text routines on UTF-8 text. Positions and lengths
// count characters, never bytes, and are 1-based where the class library's
// are (Copy, Pos). Case mapping knows the Latin letters of Portuguese and
// the rest of Latin-1 and Latin Extended-A ("ação" <-> "AÇÃO"); other
// characters, and malformed bytes, pass through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace rtl {

// Number of characters.
int Length(std::string_view text);
// `count` characters from character `index` (1-based). An index below 1
// counts as 1; a count of 0 or less, or an index past the end, gives "".
std::string Copy(std::string_view text, int index, int count);
// The 1-based character position of the first `sub` in `text`; 0 when it is
// not there or `sub` is empty.
int Pos(std::string_view sub, std::string_view text);

// Remove every character of code 32 or below at the start, end or both.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

// One character's case, as UpperCase and LowerCase map it.
char32_t UpperChar(char32_t c);
char32_t LowerChar(char32_t c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Compares without regard to case (as UpperCase maps it): <0, 0 or >0.
int AnsiCompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

enum class ReplaceFlags { None = 0, ReplaceAll = 1, IgnoreCase = 2 };
constexpr ReplaceFlags operator|(ReplaceFlags a, ReplaceFlags b) {
  return static_cast<ReplaceFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasFlag(ReplaceFlags set, ReplaceFlags flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}
// Replaces the first (or, with ReplaceAll, every) `old_pattern` in `text` by
// `new_pattern`, left to right without rescanning what was inserted. An empty
// pattern replaces nothing.
std::string StringReplace(std::string_view text, std::string_view old_pattern,
                          std::string_view new_pattern, ReplaceFlags flags);

// `text` between single quotes, its own single quotes doubled.
std::string QuotedStr(std::string_view text);

}  // namespace rtl
