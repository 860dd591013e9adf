// Unit NumEdit: the numeric edit control.
#include "NumEdit.h"

#include <algorithm>

#include "rtl/exceptions.h"
#include "rtl/format_settings.h"
#include "rtl/numbers.h"
#include "rtl/utf8.h"
#include "vcl/forms.h"

namespace {

constexpr char32_t kBackspace = 8, kCtrlC = 3, kCtrlV = 22, kCtrlX = 24;

// The library's decimal separator as one character.
char32_t DecimalSeparator() {
  std::vector<char32_t> chars = rtl::Utf8Decode(rtl::FormatSettings().DecimalSeparator);
  return chars.empty() ? U',' : chars.front();
}

bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// "0", "0.0", "0.00", ...: the mask of fixed notation with `decimals` digits,
// thousands separators in front when `separators` is set.
std::string Mask(std::uint8_t decimals, bool separators) {
  std::string mask = separators ? "#,##0" : "0";
  if (decimals > 0) mask += "." + std::string(decimals, '0');
  return mask;
}

}  // namespace

TNumEdit::TNumEdit() = default;

void TNumEdit::SetAlignment(vcl::TAlignment alignment) {
  alignment_ = alignment;
  if (Focused()) SelectAll();
}

void TNumEdit::SetDecimals(std::uint8_t decimals) {
  double value = Value();
  decimals_ = decimals;
  SetValue(value);
}

double TNumEdit::Value() const {
  std::string text = Text();
  if (text == Name()) return 0;
  const char32_t separator = DecimalSeparator();
  std::u32string number = U"0";
  bool separator_seen = false;
  for (char32_t ch : rtl::Utf8Decode(text)) {
    if (IsDigit(ch)) {
      number += ch;
    } else if (ch == separator && !separator_seen) {
      number += ch;
      separator_seen = true;
    }
  }
  double value = rtl::StrToFloat(rtl::Utf8Encode(number));
  if (value != 0 && text.starts_with('-')) value = -value;
  return value;
}

void TNumEdit::SetValue(double value) {
  SetText(FixedText(value));
  if (Focused()) SelectAll();
}

std::string TNumEdit::FixedText(double value) const {
  return rtl::FormatFloat(Mask(decimals_, false), value);
}

std::string TNumEdit::DisplayText() const {
  if (Focused()) return vcl::TCustomEdit::DisplayText();
  // Painting must not fail: digits beyond the floating-point range show as typed.
  try {
    return rtl::FormatFloat(Mask(decimals_, show_separator_), Value());
  } catch (const rtl::EConvertError&) {
    return vcl::TCustomEdit::DisplayText();
  }
}

void TNumEdit::Refuse(char32_t& key) {
  key = 0;
  vcl::Application().Beep();
}

void TNumEdit::KeyPress(char32_t& key) {
  vcl::TWinControl::KeyPress(key);
  // The form and its default and cancel buttons have had Enter and Esc
  // before this point; when they reach the control they are refused like any
  // key that is not part of a number. The clipboard keys go to the edit box
  // as they are.
  if (key == 0) return;
  if (key == kCtrlC || key == kCtrlV || key == kCtrlX) return;
  if (!EditCanModify()) {
    Refuse(key);
    return;
  }
  const char32_t separator = DecimalSeparator();
  if (key == U',' || key == U'.') key = separator;
  const bool accepted = IsDigit(key) || key == separator || key == U'-' || key == kBackspace;
  // Nothing may be typed in front of the minus sign.
  const bool before_sign =
      key != U'-' && SelStart() == 0 && SelLength() == 0 && Text().starts_with('-');
  if (!accepted || before_sign || (key == separator && decimals_ == 0)) {
    Refuse(key);
    return;
  }

  bool done = false;
  if (key == U'-') {
    done = ToggleSign();
  } else if (key == separator) {
    done = TypeSeparator(separator);
  } else if (IsDigit(key)) {
    done = TypeIntoFullDecimals(key, separator);
  }
  if (done) {
    key = 0;
  } else if (key == kBackspace) {
    DeleteBackward();
  } else {
    InsertTypedChar(key);
  }
}

bool TNumEdit::ToggleSign() {
  std::u32string chars = Chars();
  const int length = static_cast<int>(chars.size());
  if (length > 0 && SelLength() == length) return false;  // typed over the selection
  const double value = Value();
  int start = SelStart();
  const int selected = SelLength();
  if (value > 0) {
    chars.insert(chars.begin(), U'-');
    ++start;
  } else if (value < 0) {
    chars.erase(chars.begin());
    start = std::max(start - 1, 0);
  } else {
    return true;
  }
  EditChars(std::move(chars), start);
  SetSelLength(selected);
  return true;
}

bool TNumEdit::TypeSeparator(char32_t separator) {
  std::u32string chars = Chars();
  const int length = static_cast<int>(chars.size());
  const bool all_selected = length > 0 && SelLength() == length;
  const std::size_t existing = chars.find(separator);
  if (existing != std::u32string::npos && !all_selected) {
    SetSelStart(static_cast<int>(existing) + 1);
    return true;
  }
  const int start = SelStart();
  const int end = start + SelLength();
  if (length - end > decimals_) chars.resize(static_cast<std::size_t>(end + decimals_));
  chars.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), 1,
                separator);
  EditChars(std::move(chars), start + 1);
  return true;
}

// True when the decimals are complete and the digit was typed or refused.
bool TNumEdit::TypeIntoFullDecimals(char32_t digit, char32_t separator) {
  std::u32string chars = Chars();
  const std::size_t position = chars.find(separator);
  const int start = SelStart();
  if (position == std::u32string::npos || SelLength() > 0 || start <= static_cast<int>(position)) {
    return false;
  }
  const int length = static_cast<int>(chars.size());
  if (length - static_cast<int>(position) - 1 < decimals_) return false;
  if (start == length) {
    vcl::Application().Beep();
    return true;
  }
  // Room for the digit: the last decimal goes.
  chars.pop_back();
  chars.insert(static_cast<std::size_t>(start), 1, digit);
  EditChars(std::move(chars), start + 1);
  return true;
}

void TNumEdit::DoEnter() {
  SetText(FixedText(Value()));
  SelectAll();
  vcl::TCustomEdit::DoEnter();
}

bool TNumEdit::InRange() const {
  if (max_value_ == 0 && min_value_ == 0) return true;
  const double value = Value();
  return min_value_ <= value && value <= max_value_;
}

void TNumEdit::DoExit() {
  if (InRange()) {
    vcl::TCustomEdit::DoExit();
    return;
  }
  if (OnOutOfRange) {
    OnOutOfRange(this);
  } else {
    vcl::Application().Beep();
  }
  SelectAll();
  if (CanFocus()) SetFocus();
}

void TNumEdit::UserClick() {
  const bool had_focus = Focused();
  vcl::TCustomEdit::UserClick();
  if (!had_focus && Focused()) SelectAll();
}
