// The pop-up memo shared by the grids.
#include "vcl/memo_popup.h"

#include "rtl/utf8.h"

namespace vcl {

// Reduces memo text to its first line for a cell, and cuts entered text to the maximum length,
// where zero or less means no limit.
std::string MemoCellText(std::string text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string::npos) return text;
  // Trailing line breaks alone earn no mark: "a\n" gives "a", but "a\nb" gives "a …".
  const bool more = text.find_first_not_of("\r\n", end) != std::string::npos;
  text.resize(end);
  return more ? text + " …" : text;
}

std::string MemoCut(const std::string& text, int max_length) {
  if (max_length <= 0) return text;
  return rtl::Utf8Substr(text, 0, static_cast<std::size_t>(max_length));
}

bool TMemoPopup::UserEnter(const std::string& text) const {
  if (ReadOnly()) return false;
  return entry_(MemoCut(text, max_length_));
}

}  // namespace vcl
