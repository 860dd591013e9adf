#include "edit_mask.h"

#include <cctype>
#include <string>
#include <vector>

#include "rtl/text.h"

namespace report::detail {
namespace {

bool IsPlaceholder(char c) {
  return std::string_view("09#LlAaCc").find(c) != std::string_view::npos;
}

// Splits UTF-8 text into its characters.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    out.emplace_back(text.substr(i, n));
    i += n;
  }
  return out;
}

enum class CaseMode { Keep, Upper, Lower };

std::string ApplyCase(const std::string& ch, CaseMode mode) {
  if (mode == CaseMode::Keep) return ch;
  return mode == CaseMode::Upper ? rtl::UpperCase(ch) : rtl::LowerCase(ch);
}

}  // namespace

bool LooksLikeEditMask(std::string_view format) {
  if (format.find(';') != std::string_view::npos) return true;
  for (char c : format) {
    if (IsPlaceholder(c)) return true;
  }
  return false;
}

std::string FormatMaskText(std::string_view edit_mask, std::string_view value) {
  std::string_view mask = edit_mask;
  bool save_literals = true;
  std::string blank = "_";
  if (size_t semi = edit_mask.find(';'); semi != std::string_view::npos) {
    mask = edit_mask.substr(0, semi);
    std::string_view rest = edit_mask.substr(semi + 1);
    size_t semi2 = rest.find(';');
    std::string_view save = rest.substr(0, semi2);
    save_literals = !(save.size() == 1 && save[0] == '0');
    if (semi2 != std::string_view::npos) {
      std::string_view b = rest.substr(semi2 + 1);
      blank = b.empty() ? " " : std::string(b.substr(0, 1));
    }
  }
  std::vector<std::string> chars = Characters(value);
  size_t next = 0;
  std::string out;
  CaseMode mode = CaseMode::Keep;
  for (size_t i = 0; i < mask.size(); ++i) {
    char m = mask[i];
    if (m == '!') continue;
    if (m == '<' && i + 1 < mask.size() && mask[i + 1] == '>') {
      mode = CaseMode::Keep;
      ++i;
      continue;
    }
    if (m == '>' || m == '<') {
      mode = m == '>' ? CaseMode::Upper : CaseMode::Lower;
      continue;
    }
    if (IsPlaceholder(m)) {
      out += next < chars.size() ? ApplyCase(chars[next++], mode) : blank;
      continue;
    }
    // A literal, possibly escaped; with literals saved the value carries it.
    std::string literal(1, m);
    if (m == '\\' && i + 1 < mask.size()) literal = std::string(1, mask[++i]);
    if (save_literals && next < chars.size() && chars[next] == literal) ++next;
    out += literal;
  }
  return out;
}

}  // namespace report::detail
