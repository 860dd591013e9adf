// TDBNumEdit: an edit box for one decimal number over a numeric field. It
// keeps the key rules of the numeric edit (numedit.h) while the user types;
// while focused it holds the field's value in fixed notation with Decimals
// digits, without the focus it shows the value with Decimals digits and,
// when ShowSeparator is on, thousands separators (a null field shows
// nothing). Written to the field, an empty text stores Null and a text that
// is not a number is refused with the conversion error (the focus stays).
#pragma once

#include <cstdint>
#include <string>

#include "vcl/dbctrls.h"

namespace vcl {

class TDBNumEdit : public TDBEdit {
 public:
  TDBNumEdit();
  const char* ClassName() const override { return "TDBNumEdit"; }

  // Digits after the decimal separator (2 by default); the field's value is
  // shown again with the new count.
  std::uint8_t Decimals() const { return decimals_; }
  void SetDecimals(std::uint8_t decimals);
  // Thousands separators in the value shown without the focus (on by default).
  bool ShowSeparator() const { return show_separator_; }
  void SetShowSeparator(bool value);

  // Esc gives the field's value back; then the ordinary key-press event and
  // the numeric key filter.
  void KeyPress(char32_t& key) override;

 protected:
  std::string FieldText(const db::TField& field, bool editing) const override;
  void StoreFieldText(db::TField& field, const std::string& text) override;

 private:
  std::uint8_t decimals_ = 2;
  bool show_separator_ = true;
};

}  // namespace vcl
