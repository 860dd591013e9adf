// The rules of an edit box for one decimal number, shared by the
// framework's TNumEdit and the data-aware TDBNumEdit (dbnumedit.h): how
// the text reads as a number, how a value is written while editing and
// shown without the focus, and the key filter that keeps the typed text to
// digits, one decimal separator and a leading minus sign with at most a
// given number of decimals. Numbers are read and written with the library's
// format settings (rtl::FormatSettings()); "," and "." typed by the user
// both stand for its decimal separator. A refused key is dropped with a
// beep.
#pragma once

#include <cstdint>
#include <string>

#include "vcl/stdctrls.h"

namespace vcl {

class NumericEditRules {
 public:
  // The library's decimal separator as one character.
  static char32_t DecimalSeparator();
  // The text read as a number: "0" followed by every digit of the text and
  // its first decimal separator (all else dropped), negated when the text
  // starts with "-". More digits than the floating-point range holds raise
  // EConvertError.
  static double Read(const std::string& text);
  // The value in fixed notation with `decimals` digits, no thousands
  // separators: the text while editing.
  static std::string FixedText(double value, std::uint8_t decimals);
  // The value with `decimals` digits, with thousands separators when
  // `separators`: the text shown without the focus.
  static std::string ShownText(double value, std::uint8_t decimals, bool separators);

  // The key filter on `edit`, run after its ordinary key-press event (a key
  // of 0 was taken by the event and is left alone). The clipboard keys pass
  // untouched; a key the edit cannot take now (read-only, or a data-aware
  // edit whose dataset cannot edit) is refused. "-" toggles the sign, the
  // decimal separator jumps to the existing one or cuts the decimals behind
  // the caret to `decimals`, a digit typed into complete decimals replaces
  // the last one (refused at the end). Every other accepted key is typed
  // into the edit here.
  static void KeyPress(TCustomEdit& edit, char32_t& key, std::uint8_t decimals);

 private:
  static bool ToggleSign(TCustomEdit& edit);
  static bool TypeSeparator(TCustomEdit& edit, char32_t separator, std::uint8_t decimals);
  static bool TypeIntoFullDecimals(TCustomEdit& edit, char32_t digit, char32_t separator,
                                   std::uint8_t decimals);
  static void Refuse(char32_t& key);
};

}  // namespace vcl
