// The grid pack's editors used on forms: the data-aware date edit, spin
// edit, check box and radio group, and the pack's button. They behave as the plain
// data-aware controls (dbctrls.h) with the pack's settings: the date edit
// types a date through "!99/99/9999;1;_" and stores a date (an empty text
// empties the field); the check box's ValueChecked / ValueUnchecked; the
// radio group's items each carry their stored value. Beside them the pack's
// plain radio group, date edit and time edit.
#pragma once

#include <string>

#include "vcl/comctrls.h"
#include "vcl/dbctrls.h"
#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

namespace vcl {

class TcxDBDateEdit : public TDBEdit {
 public:
  const char* ClassName() const override { return "TcxDBDateEdit"; }
  // The field's date ("dd/mm/yyyy"), 0 when empty.
  double Date() const;

 protected:
  std::string FieldText(const db::TField& field, bool editing) const override;
  // Raises EConvertError "'text' is not a valid date" for a text that is
  // not a date.
  void StoreFieldText(db::TField& field, const std::string& text) override;
  std::string FieldEditMask(const db::TField& field) const override;
};

// A whole number over a field: an empty field shows an empty box and an
// emptied box empties the field (never 0). Up and Down step the value by
// Increment within MinValue and MaxValue (no bounds when both are 0); only
// digits and a leading sign can be typed.
class TcxDBSpinEdit : public TDBEdit {
 public:
  const char* ClassName() const override { return "TcxDBSpinEdit"; }
  int MinValue() const { return min_value_; }
  void SetMinValue(int v) { min_value_ = v; }
  int MaxValue() const { return max_value_; }
  void SetMaxValue(int v) { max_value_ = v; }
  int Increment() const { return increment_; }
  void SetIncrement(int v) { increment_ = v; }
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;

 protected:
  // Raises EConvertError "'text' is not a valid integer value" for a text
  // that is not a whole number.
  void StoreFieldText(db::TField& field, const std::string& text) override;

 private:
  int Limita(long long value) const;
  int min_value_ = 0;
  int max_value_ = 0;
  int increment_ = 1;
};

class TcxDBCheckBox : public TDBCheckBox {
 public:
  const char* ClassName() const override { return "TcxDBCheckBox"; }
};

// The pack's data-aware radio group. Properties().OnChange fires whenever
// the chosen item changes: picked by the user, set from code, or loaded
// from the field (a change of the record or of the field's value), before
// OnClick.
class TcxDBRadioGroup : public TDBRadioGroup {
 public:
  struct TProperties {
    TNotifyEvent OnChange;
  };
  const char* ClassName() const override { return "TcxDBRadioGroup"; }
  // Adds an item shown as `caption` that stands for `value`.
  void AddItem(const std::string& caption, const std::string& value);
  TProperties& Properties() { return properties_; }
  void Click() override;

 private:
  TProperties properties_;
};

// The pack's plain radio group: items and ItemIndex, not bound to a field.
class TcxRadioGroup : public TRadioGroup {
 public:
  const char* ClassName() const override { return "TcxRadioGroup"; }
};

// The pack's plain date edit: typed through "!99/99/9999;1;_"; Date is a day
// count from 30/12/1899, 0 when empty.
class TcxDateEdit : public TDateTimePicker {
 public:
  const char* ClassName() const override { return "TcxDateEdit"; }
};

// The pack's time edit: typed through "!90:00:00;1;_" (hours, minutes,
// seconds); Time is the fraction of a day, 0 for "00:00:00" or no text.
// Leaving with a typed text that is not a time raises EConvertError
// "'text' is not a valid time" and keeps the focus.
class TcxTimeEdit : public TDateTimePicker {
 public:
  TcxTimeEdit();
  const char* ClassName() const override { return "TcxTimeEdit"; }
  double Time() const { return Date(); }
  void SetTime(double time) { SetDate(time); }

 protected:
  bool TextToValue(const std::string& text, double& value) const override;
  std::string ValueToText(double value) const override;
  std::string InvalidText(const std::string& text) const override;
};

class TcxButton : public TButton {
 public:
  const char* ClassName() const override { return "TcxButton"; }
};

}  // namespace vcl
