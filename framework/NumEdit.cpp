// Unit NumEdit: the numeric edit control.
#include "NumEdit.h"

#include "rtl/exceptions.h"
#include "vcl/forms.h"
#include "vcl/numedit.h"
#include "vcl/text_alignment.h"

TNumEdit::TNumEdit() = default;

namespace {

// The view draws the text where Alignment places it, also while editing.
[[maybe_unused]] const bool kAlignmentRead =
    vcl::RegisterTextAlignment([](const vcl::TControl& control) -> std::optional<vcl::TAlignment> {
      if (const auto* edit = dynamic_cast<const TNumEdit*>(&control)) return edit->Alignment();
      return std::nullopt;
    });

}  // namespace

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
  return vcl::NumericEditRules::Read(text);
}

void TNumEdit::SetValue(double value) {
  SetText(FixedText(value));
  if (Focused()) SelectAll();
}

std::string TNumEdit::FixedText(double value) const {
  return vcl::NumericEditRules::FixedText(value, decimals_);
}

std::string TNumEdit::DisplayText() const {
  if (Focused()) return vcl::TCustomEdit::DisplayText();
  // Painting must not fail: digits beyond the floating-point range show as typed.
  try {
    return vcl::NumericEditRules::ShownText(Value(), decimals_, show_separator_);
  } catch (const rtl::EConvertError&) {
    return vcl::TCustomEdit::DisplayText();
  }
}

void TNumEdit::KeyPress(char32_t& key) {
  vcl::TWinControl::KeyPress(key);
  vcl::NumericEditRules::KeyPress(*this, key, decimals_);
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
