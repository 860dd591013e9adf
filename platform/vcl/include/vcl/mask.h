// Masked input with the platform's mask syntax: "mask;save;blank". In the
// mask, 0 9 # are a required digit, an optional digit and an optional digit
// or sign; L l a letter; A a a letter or digit; C c any character (capital:
// required); > < <> switch to upper, lower and no case change; \ takes the
// next character as a literal; ':' and '/' are the time and date
// separators; '_' is a literal blank; '!' is accepted and ignored; anything
// else is a literal. The second field "0" leaves the literals out of Text,
// "1" (the default) keeps them; the third is the blank character (default '_').
//
// EditMask is the parsed mask, used by the masked edit here and by the
// data-aware controls for their fields' edit masks.
#pragma once

#include <string>
#include <vector>

#include "vcl/stdctrls.h"

namespace vcl {

class EditMask {
 public:
  EditMask() = default;
  explicit EditMask(const std::string& mask);

  bool Empty() const { return slots_.empty(); }
  bool SaveLiterals() const { return save_literals_; }
  char32_t Blank() const { return blank_; }
  int Length() const { return static_cast<int>(slots_.size()); }
  bool IsLiteral(int pos) const;
  char32_t LiteralAt(int pos) const;
  bool IsRequired(int pos) const;
  // Whether `ch` fits position `pos`, after the position's case change
  // (applied to `ch`).
  bool Accepts(int pos, char32_t& ch) const;
  // The next editable position at or after `pos` (Length() when none), and
  // the previous one before `pos` (-1 when none).
  int NextEditable(int pos) const;
  int PreviousEditable(int pos) const;

  // The edit text of an empty mask: literals and blanks.
  std::u32string EmptyText() const;
  // The edit text for `value`: with save literals the value is laid over
  // the mask position by position, otherwise its characters fill the
  // editable positions in order.
  std::u32string Format(const std::u32string& value) const;
  // The value of an edit text: blanks become spaces; literals kept or not
  // as the second field says.
  std::u32string Unformat(const std::u32string& edit_text) const;
  // Every required position filled.
  bool Complete(const std::u32string& edit_text) const;

  // Typing into an edit text at `caret`, the selection [caret, caret +
  // selection) blanked first: the character goes to the next editable
  // position when it fits there (false otherwise, text unchanged) and the
  // caret moves past it. Backspace and Delete blank the selection when
  // there is one, else the editable position before or at the caret.
  bool TypeChar(std::u32string& edit_text, int& caret, int selection, char32_t ch) const;
  void Backspace(std::u32string& edit_text, int& caret, int selection) const;
  void Delete(std::u32string& edit_text, int& caret, int selection) const;

 private:
  void BlankSelection(std::u32string& edit_text, int caret, int selection) const;
  enum class Case { None, Upper, Lower };
  struct Slot {
    bool literal = true;
    char32_t ch = 0;  // the literal, or the mask character
    Case letter_case = Case::None;
  };
  std::vector<Slot> slots_;
  bool save_literals_ = true;
  char32_t blank_ = U'_';
};

class TCustomMaskEdit : public TCustomEdit {
 public:
  const char* ClassName() const override { return "TCustomMaskEdit"; }
  const std::string& Mask() const { return mask_text_; }
  // Sets the mask; the current text is laid over it.
  void SetMask(const std::string& mask);
  bool IsMasked() const { return !mask_.Empty(); }
  const EditMask& ParsedMask() const { return mask_; }

  // Text by the mask's second field (literals kept or not; blanks as spaces).
  std::string Text() const override;
  void SetText(std::string text) override;
  // The text as shown, with literals and blank characters.
  std::string EditText() const;
  // Raises EDBEditError with the platform's text when the user changed the
  // text and a required position is blank.
  void ValidateEdit() const;

  void DoExit() override;
  void DumpProperties(DumpWriter& out) const override;

 protected:
  bool InsertTypedChar(char32_t ch) override;
  void DeleteBackward() override;
  void DeleteForward() override;

 private:
  void MaskedDelete(void (EditMask::*blank)(std::u32string&, int&, int) const);
  std::string mask_text_;
  EditMask mask_;
};

class TMaskEdit : public TCustomMaskEdit {
 public:
  const char* ClassName() const override { return "TMaskEdit"; }
};

}  // namespace vcl
