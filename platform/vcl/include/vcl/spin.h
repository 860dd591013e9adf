// The spin edit: an edit box for a whole number between MinValue and
// MaxValue (no bounds when both are 0), stepped by Up and Down.
#pragma once

#include "vcl/stdctrls.h"

namespace vcl {

class TSpinEdit : public TCustomEdit {
 public:
  TSpinEdit();
  const char* ClassName() const override { return "TSpinEdit"; }
  // The text as a number, kept within the bounds; 0 for a text that is not one.
  int Value() const;
  void SetValue(int value);
  int MinValue() const { return min_value_; }
  void SetMinValue(int v) { min_value_ = v; }
  int MaxValue() const { return max_value_; }
  void SetMaxValue(int v) { max_value_ = v; }
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }

  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;

 private:
  int CheckValue(int value) const;
  int min_value_ = 0;
  int max_value_ = 0;
  int increment_ = 1;
};

}  // namespace vcl
