// The grid pack's editors used on forms: the data-aware date edit, check
// box and radio group, and the pack's button. They behave as the plain
// data-aware controls (dbctrls.h) with the pack's settings: the date edit
// types a date through "!99/99/9999;1;_" and stores a date (an empty text
// empties the field); the check box's ValueChecked / ValueUnchecked; the
// radio group's items each carry their stored value.
#pragma once

#include <string>

#include "vcl/dbctrls.h"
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

class TcxDBCheckBox : public TDBCheckBox {
 public:
  const char* ClassName() const override { return "TcxDBCheckBox"; }
};

class TcxDBRadioGroup : public TDBRadioGroup {
 public:
  const char* ClassName() const override { return "TcxDBRadioGroup"; }
  // Adds an item shown as `caption` that stands for `value`.
  void AddItem(const std::string& caption, const std::string& value);
};

class TcxButton : public TButton {
 public:
  const char* ClassName() const override { return "TcxButton"; }
};

}  // namespace vcl
