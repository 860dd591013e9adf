// The spin edit.
#include "vcl/spin.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "spin_detail.h"
#include "vcl/forms.h"

namespace vcl {

// Keeps a number as the text of an edit box: SetValue clamps it and writes it as text, Value
// parses that text and clamps again, and the up and down keys step through both. Typed characters
// pass a filter before the edit sees them.
int detail::SpinBound(long long value, int min_value, int max_value) {
  if (max_value == 0 && min_value == 0) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
  }
  return static_cast<int>(std::clamp<long long>(value, min_value, std::max(min_value, max_value)));
}

TSpinEdit::TSpinEdit() { SetText("0"); }

int TSpinEdit::CheckValue(int value) const {
  return detail::SpinBound(value, min_value_, max_value_);
}

int TSpinEdit::Value() const {
  std::string text = Text();
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  // Empty text, or text not wholly a number such as "12-", reads as the minimum.
  if (text.empty() || end == text.c_str() || *end != '\0') return CheckValue(min_value_);
  return CheckValue(static_cast<int>(value));
}

void TSpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

void TSpinEdit::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    TWinControl::KeyDown(key, shift);
    // The base call may zero the key to swallow it, and then no step is taken.
    if (key == 0) return;
    if (!ReadOnly()) SetValue(Value() + (key == VK_UP ? increment_ : -increment_));
    key = 0;
    return;
  }
  TCustomEdit::KeyDown(key, shift);
}

void TSpinEdit::KeyPress(char32_t& key) {
  if (!detail::SpinAcceptsChar(key)) {
    TWinControl::KeyPress(key);
    if (key != 0) Application().Beep();
    key = 0;
    return;
  }
  TCustomEdit::KeyPress(key);
}

}  // namespace vcl
