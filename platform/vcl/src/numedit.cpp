// The numeric edit rules and the data-aware numeric edit.
#include "vcl/numedit.h"

#include <algorithm>
#include <vector>

#include "rtl/format_settings.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"
#include "vcl/dbnumedit.h"
#include "vcl/forms.h"
#include "vcl/text_alignment.h"

namespace vcl {

namespace {

constexpr char32_t kBackspace = 8, kCtrlC = 3, kCtrlV = 22, kCtrlX = 24;

bool IsDigit(char32_t ch) { return ch >= U'0' && ch <= U'9'; }

// "0", "0.0", "0.00", ...: the mask of fixed notation with `decimals` digits,
// thousands separators in front when `separators` is set.
std::string Mask(std::uint8_t decimals, bool separators) {
  std::string mask = separators ? "#,##0" : "0";
  if (decimals > 0) mask += "." + std::string(decimals, '0');
  return mask;
}

// A number stands at the right of its box, also while it is edited.
[[maybe_unused]] const bool kAlignmentRead =
    RegisterTextAlignment([](const TControl& control) -> std::optional<TAlignment> {
      if (dynamic_cast<const TDBNumEdit*>(&control) != nullptr) return TAlignment::taRightJustify;
      return std::nullopt;
    });

}  // namespace

// ---- rules ----

char32_t NumericEditRules::DecimalSeparator() {
  std::vector<char32_t> chars = rtl::Utf8Decode(rtl::FormatSettings().DecimalSeparator);
  return chars.empty() ? U',' : chars.front();
}

double NumericEditRules::Read(const std::string& text) {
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

std::string NumericEditRules::FixedText(double value, std::uint8_t decimals) {
  return rtl::FormatFloat(Mask(decimals, false), value);
}

std::string NumericEditRules::ShownText(double value, std::uint8_t decimals, bool separators) {
  return rtl::FormatFloat(Mask(decimals, separators), value);
}

void NumericEditRules::Refuse(char32_t& key) {
  key = 0;
  Application().Beep();
}

void NumericEditRules::KeyPress(TCustomEdit& edit, char32_t& key, std::uint8_t decimals) {
  // The form and its default and cancel buttons have had Enter and Esc
  // before this point; when they reach the control they are refused like any
  // key that is not part of a number. The clipboard keys go to the edit box
  // as they are.
  if (key == 0) return;
  if (key == kCtrlC || key == kCtrlV || key == kCtrlX) return;
  if (!edit.EditCanModify()) {
    Refuse(key);
    return;
  }
  const char32_t separator = DecimalSeparator();
  if (key == U',' || key == U'.') key = separator;
  const bool accepted = IsDigit(key) || key == separator || key == U'-' || key == kBackspace;
  // Nothing may be typed in front of the minus sign.
  const bool before_sign =
      key != U'-' && edit.SelStart() == 0 && edit.SelLength() == 0 && edit.Text().starts_with('-');
  if (!accepted || before_sign || (key == separator && decimals == 0)) {
    Refuse(key);
    return;
  }

  bool done = false;
  if (key == U'-') {
    done = ToggleSign(edit);
  } else if (key == separator) {
    done = TypeSeparator(edit, separator, decimals);
  } else if (IsDigit(key)) {
    done = TypeIntoFullDecimals(edit, key, separator, decimals);
  }
  if (done) {
    key = 0;
  } else if (key == kBackspace) {
    edit.DeleteBackward();
  } else {
    edit.InsertTypedChar(key);
  }
}

bool NumericEditRules::ToggleSign(TCustomEdit& edit) {
  std::u32string chars = edit.Chars();
  const int length = static_cast<int>(chars.size());
  if (length > 0 && edit.SelLength() == length) return false;  // typed over the selection
  const double value = Read(edit.Text());
  int start = edit.SelStart();
  const int selected = edit.SelLength();
  if (value > 0) {
    chars.insert(chars.begin(), U'-');
    ++start;
  } else if (value < 0) {
    chars.erase(chars.begin());
    start = std::max(start - 1, 0);
  } else {
    return true;
  }
  edit.EditChars(std::move(chars), start);
  edit.SetSelLength(selected);
  return true;
}

bool NumericEditRules::TypeSeparator(TCustomEdit& edit, char32_t separator, std::uint8_t decimals) {
  std::u32string chars = edit.Chars();
  const int length = static_cast<int>(chars.size());
  const bool all_selected = length > 0 && edit.SelLength() == length;
  const std::size_t existing = chars.find(separator);
  if (existing != std::u32string::npos && !all_selected) {
    edit.SetSelStart(static_cast<int>(existing) + 1);
    return true;
  }
  const int start = edit.SelStart();
  const int end = start + edit.SelLength();
  if (length - end > decimals) chars.resize(static_cast<std::size_t>(end + decimals));
  chars.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start), 1,
                separator);
  edit.EditChars(std::move(chars), start + 1);
  return true;
}

// True when the decimals are complete and the digit was typed or refused.
bool NumericEditRules::TypeIntoFullDecimals(TCustomEdit& edit, char32_t digit, char32_t separator,
                                            std::uint8_t decimals) {
  std::u32string chars = edit.Chars();
  const std::size_t position = chars.find(separator);
  const int start = edit.SelStart();
  if (position == std::u32string::npos || edit.SelLength() > 0 ||
      start <= static_cast<int>(position)) {
    return false;
  }
  const int length = static_cast<int>(chars.size());
  if (length - static_cast<int>(position) - 1 < decimals) return false;
  if (start == length) {
    Application().Beep();
    return true;
  }
  // Room for the digit: the last decimal goes.
  chars.pop_back();
  chars.insert(static_cast<std::size_t>(start), 1, digit);
  edit.EditChars(std::move(chars), start + 1);
  return true;
}

// ---- data-aware edit ----

TDBNumEdit::TDBNumEdit() = default;

void TDBNumEdit::SetDecimals(std::uint8_t decimals) {
  decimals_ = decimals;
  if (!binding_.IsModified()) binding_.Refresh();
}

void TDBNumEdit::SetShowSeparator(bool value) {
  show_separator_ = value;
  if (!binding_.IsModified()) binding_.Refresh();
}

void TDBNumEdit::KeyPress(char32_t& key) {
  if (binding_.ResetOnEscape(key)) {
    SelectAll();
    return;
  }
  TWinControl::KeyPress(key);
  NumericEditRules::KeyPress(*this, key, decimals_);
}

std::string TDBNumEdit::FieldText(const db::TField& field, bool editing) const {
  if (field.IsNull()) return "";
  const double value = field.AsFloat();
  return editing ? NumericEditRules::FixedText(value, decimals_)
                 : NumericEditRules::ShownText(value, decimals_, show_separator_);
}

void TDBNumEdit::StoreFieldText(db::TField& field, const std::string& text) {
  const std::string trimmed = rtl::Trim(text);
  if (trimmed.empty()) {
    field.Clear();
  } else {
    // The field's own conversion: a text that is not a number is refused
    // with its error.
    field.SetText(trimmed);
  }
}

}  // namespace vcl
