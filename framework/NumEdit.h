// Unit NumEdit: TNumEdit, the single-line edit box for one decimal number
// that the module forms use for quantities and amounts, the preview for its
// page number and the certificate forms for the numeric options that the
// print editions read through Value.
//
// While it has the focus it holds plain digits, one decimal separator and a
// leading minus sign, and its key filter (vcl/numedit.h, shared with the
// data-aware TDBNumEdit) keeps the typed text to that shape and to Decimals
// digits after the separator; without the focus it shows
// the value formatted (thousands separators when ShowSeparator is on). On
// leaving it checks the optional range MinValue..MaxValue and keeps the
// focus when the value falls outside. Numbers are read and written with the
// library's format settings (rtl::FormatSettings()); "," and "." typed by
// the user both stand for its decimal separator.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/stdctrls.h"

class TNumEdit : public vcl::TCustomEdit {
 public:
  TNumEdit();
  const char* ClassName() const override { return "TNumEdit"; }

  // Alignment of the text, also while editing (right by default).
  vcl::TAlignment Alignment() const { return alignment_; }
  // Selects all text when focused.
  void SetAlignment(vcl::TAlignment alignment);
  // Digits after the decimal separator (2 by default).
  std::uint8_t Decimals() const { return decimals_; }
  // Rewrites the text from the current value with the new count.
  void SetDecimals(std::uint8_t decimals);
  // Thousands separators in the value shown without the focus (on by default).
  bool ShowSeparator() const { return show_separator_; }
  void SetShowSeparator(bool value) { show_separator_ = value; }
  // The range checked on leaving; both 0 (the default) means no range.
  double MaxValue() const { return max_value_; }
  void SetMaxValue(double value) { max_value_ = value; }
  double MinValue() const { return min_value_; }
  void SetMinValue(double value) { min_value_ = value; }

  // The text read as a number: "0" followed by every digit of the text and
  // its first decimal separator (all else dropped), negated when the text
  // starts with "-". A text equal to the control's name reads as 0. More
  // digits than the floating-point range holds raise EConvertError.
  double Value() const;
  // The text becomes the value in fixed notation with Decimals digits and no
  // thousands separators; when focused, all text is selected.
  void SetValue(double value);

  // Without the focus, the value formatted; with it, the text being edited
  // (also without it when the text is beyond the floating-point range).
  std::string DisplayText() const override;

  // The key filter, after the ordinary key-press event.
  void KeyPress(char32_t& key) override;
  // Entering: the text becomes the value in fixed notation, all selected.
  void DoEnter() override;
  // Leaving: runs the range check; out of range, OnOutOfRange runs (a beep
  // when none is set), all text is selected and the focus stays here
  // without the exit event.
  void DoExit() override;
  // The first click into the control while unfocused selects all text.
  void UserClick() override;

  vcl::TNotifyEvent OnOutOfRange;

 private:
  std::string FixedText(double value) const;
  bool InRange() const;

  vcl::TAlignment alignment_ = vcl::TAlignment::taRightJustify;
  std::uint8_t decimals_ = 2;
  bool show_separator_ = true;
  double max_value_ = 0;
  double min_value_ = 0;
};
