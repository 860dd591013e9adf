// The spin edit.
#include "vcl/spin.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "vcl/forms.h"

namespace vcl {

TSpinEdit::TSpinEdit() { SetText("0"); }

int TSpinEdit::CheckValue(int value) const {
  if (max_value_ == 0 && min_value_ == 0) return value;
  return std::clamp(value, min_value_, std::max(min_value_, max_value_));
}

int TSpinEdit::Value() const {
  std::string text = Text();
  char* end = nullptr;
  long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || *end != '\0') return CheckValue(min_value_);
  return CheckValue(static_cast<int>(value));
}

void TSpinEdit::SetValue(int value) { SetText(std::to_string(CheckValue(value))); }

void TSpinEdit::KeyDown(Word& key, TShiftState shift) {
  if (key == VK_UP || key == VK_DOWN) {
    TWinControl::KeyDown(key, shift);
    if (key == 0) return;
    if (!ReadOnly()) SetValue(Value() + (key == VK_UP ? increment_ : -increment_));
    key = 0;
    return;
  }
  TCustomEdit::KeyDown(key, shift);
}

void TSpinEdit::KeyPress(char32_t& key) {
  // Only digits, signs and editing keys reach the text.
  bool allowed =
      key == 0 || (key >= U'0' && key <= U'9') || key == U'-' || key == U'+' || key < U' ';
  if (!allowed) {
    TWinControl::KeyPress(key);
    if (key != 0) Application().Beep();
    key = 0;
    return;
  }
  TCustomEdit::KeyPress(key);
}

}  // namespace vcl
