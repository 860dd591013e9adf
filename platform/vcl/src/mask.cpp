// Edit masks: parsing, laying values over a mask, and masked typing.
#include "vcl/mask.h"

#include <algorithm>

#include "rtl/utf8.h"
#include "text_detail.h"
#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {

using detail::FromChars;
using detail::ToChars;
namespace {

// Parses an edit mask into one slot per displayed position and uses the slots to convert, check
// and edit text. The constructor fills the slots once; Format lays a stored value over them and
// Unformat reads it back, while TypeChar, Backspace and Delete edit the displayed text by slot
// position. The masked edit control keeps its characters in displayed form, so Text and SetText
// pass through Unformat and Format, and EditText returns the characters as shown. Without a mask
// the control falls back on TCustomEdit.
bool IsMaskChar(char32_t ch) {
  return std::u32string_view(U"LlAaCc09#").find(ch) != std::u32string_view::npos;
}

// Splits "mask;save;blank" at its unescaped field separators.
std::vector<std::u32string> SplitFields(const std::u32string& text) {
  // Starting with one field means fields[0] exists even for an empty mask. After the third field
  // opens, further semicolons are plain text in it.
  std::vector<std::u32string> fields(1);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'\\' && i + 1 < text.size()) {
      // The backslash stays with its character because the constructor still needs it to make a
      // literal: "0\;0;0" splits into "0\;0" and "0".
      fields.back() += text[i];
      fields.back() += text[++i];
    } else if (text[i] == U';' && fields.size() < 3) {
      fields.emplace_back();
    } else {
      fields.back() += text[i];
    }
  }
  return fields;
}

}  // namespace

EditMask::EditMask(const std::string& mask) {
  std::vector<std::u32string> fields = SplitFields(ToChars(mask));
  // A missing or empty field leaves the member at its default, so "00;;*" sets the blank character
  // and nothing else.
  if (fields.size() > 1 && !fields[1].empty()) save_literals_ = fields[1][0] != U'0';
  if (fields.size() > 2 && !fields[2].empty()) blank_ = fields[2][0];
  Case letter_case = Case::None;
  const std::u32string& m = fields[0];
  for (std::size_t i = 0; i < m.size(); ++i) {
    char32_t ch = m[i];
    // Tested before the single markers, or "<>" would be read as lower case followed by upper
    // case.
    if (ch == U'<' && i + 1 < m.size() && m[i + 1] == U'>') {
      letter_case = Case::None;
      ++i;
    } else if (ch == U'>') {
      letter_case = Case::Upper;
    } else if (ch == U'<') {
      letter_case = Case::Lower;
    } else if (ch == U'!') {
      // Leading-blank storage of optional characters: not kept apart here.
    } else if (ch == U'\\' && i + 1 < m.size()) {
      // A backslash at the very end has nothing to escape and drops to the last branch, where it
      // becomes a literal itself.
      slots_.push_back({true, m[++i], Case::None});
    } else if (IsMaskChar(ch)) {
      // For an editable slot ch holds the mask code, for a literal the character to show. The case
      // in force is stored per slot, so ">L<L" folds the first letter up and the second down.
      slots_.push_back({false, ch, letter_case});
    } else if (ch == U'_') {
      slots_.push_back({true, U' ', Case::None});
    } else {
      slots_.push_back({true, ch, Case::None});
    }
  }
}

bool EditMask::IsLiteral(int pos) const {
  return pos >= 0 && pos < Length() && slots_[static_cast<std::size_t>(pos)].literal;
}

// The position is not checked here: it must lie within 0 to Length() - 1. On an editable slot the
// result is the mask code.
char32_t EditMask::LiteralAt(int pos) const { return slots_[static_cast<std::size_t>(pos)].ch; }

bool EditMask::IsRequired(int pos) const {
  if (IsLiteral(pos) || pos < 0 || pos >= Length()) return false;
  char32_t m = slots_[static_cast<std::size_t>(pos)].ch;
  return m == U'L' || m == U'A' || m == U'C' || m == U'0';
}

// Folds ch to the slot's case in place before testing it, so the caller stores the folded
// character.
bool EditMask::Accepts(int pos, char32_t& ch) const {
  if (pos < 0 || pos >= Length() || IsLiteral(pos)) return false;
  const Slot& slot = slots_[static_cast<std::size_t>(pos)];
  if (slot.letter_case == Case::Upper) ch = detail::UpperChar(ch);
  if (slot.letter_case == Case::Lower) ch = detail::LowerChar(ch);
  switch (slot.ch) {
    case U'L':
    case U'l':
      return detail::IsLetter(ch);
    case U'A':
    case U'a':
      return detail::IsLetter(ch) || detail::IsDigit(ch);
    case U'0':
    case U'9':
      return detail::IsDigit(ch);
    case U'#':
      return detail::IsDigit(ch) || ch == U'+' || ch == U'-';
    // Just C and c get here; they take any character except the control characters below space.
    default:
      return ch >= U' ';
  }
}

// Returns pos itself when it is editable already, and Length() when only literals follow.
int EditMask::NextEditable(int pos) const {
  while (pos < Length() && IsLiteral(pos)) ++pos;
  return std::min(pos, Length());
}

int EditMask::PreviousEditable(int pos) const {
  for (int p = pos - 1; p >= 0; --p) {
    if (!IsLiteral(p)) return p;
  }
  return -1;
}

std::u32string EditMask::EmptyText() const {
  std::u32string text;
  for (const Slot& slot : slots_) text += slot.literal ? slot.ch : blank_;
  return text;
}

// With the mask "00/00", the value "12/34" when literals are saved and "1234" when they are not
// both show as "12/34". A short value leaves the remaining slots blank, and surplus characters are
// dropped.
std::u32string EditMask::Format(const std::u32string& value) const {
  std::u32string text = EmptyText();
  std::size_t v = 0;
  for (int pos = 0; pos < Length() && v < value.size(); ++pos) {
    if (IsLiteral(pos)) {
      if (save_literals_) ++v;  // the value carries the literal here
      continue;
    }
    char32_t ch = value[v++];
    text[static_cast<std::size_t>(pos)] = ch == U' ' ? blank_ : ch;
  }
  return text;
}

// Blanks come back as spaces instead of being left out, so later characters keep their places when
// Format reads the value again.
std::u32string EditMask::Unformat(const std::u32string& edit_text) const {
  std::u32string value;
  for (int pos = 0; pos < Length() && pos < static_cast<int>(edit_text.size()); ++pos) {
    char32_t ch = edit_text[static_cast<std::size_t>(pos)];
    if (IsLiteral(pos)) {
      if (save_literals_) value += ch;
    } else {
      value += ch == blank_ ? U' ' : ch;
    }
  }
  return value;
}

bool EditMask::Complete(const std::u32string& edit_text) const {
  for (int pos = 0; pos < Length(); ++pos) {
    if (!IsRequired(pos)) continue;
    if (pos >= static_cast<int>(edit_text.size())) return false;
    char32_t ch = edit_text[static_cast<std::size_t>(pos)];
    // A space counts as unfilled too, even in a required slot whose mask code accepts one.
    if (ch == blank_ || ch == U' ') return false;
  }
  return true;
}

bool EditMask::TypeChar(std::u32string& edit_text, int& caret, int selection, char32_t ch) const {
  // Works on a copy, so a refused character leaves the text, the caret and the selected characters
  // as they were.
  std::u32string text = edit_text;
  BlankSelection(text, caret, selection);
  // A caret on a literal moves past it: in "00/00" with the caret at 2, a digit lands at 3 and the
  // caret ends at 4.
  int pos = NextEditable(caret);
  if (pos >= Length() || !Accepts(pos, ch)) return false;
  text[static_cast<std::size_t>(pos)] = ch;
  edit_text = std::move(text);
  caret = NextEditable(pos + 1);
  return true;
}

void EditMask::BlankSelection(std::u32string& edit_text, int caret, int selection) const {
  // Text is brought to the mask's length first, which keeps the indexing below in range.
  // Characters are overwritten, not removed, so nothing shifts against the literals.
  edit_text.resize(slots_.size(), blank_);
  for (int pos = caret; pos < caret + selection && pos < Length(); ++pos) {
    if (!IsLiteral(pos)) edit_text[static_cast<std::size_t>(pos)] = blank_;
  }
}

void EditMask::Backspace(std::u32string& edit_text, int& caret, int selection) const {
  if (selection > 0) {
    BlankSelection(edit_text, caret, selection);
    return;
  }
  // Literals to the left are skipped: in "12/34" with the caret at 3, the 2 is blanked and the
  // caret goes to 1.
  int pos = PreviousEditable(caret);
  if (pos < 0 || pos >= static_cast<int>(edit_text.size())) return;
  edit_text[static_cast<std::size_t>(pos)] = blank_;
  caret = pos;
}

void EditMask::Delete(std::u32string& edit_text, int& caret, int selection) const {
  if (selection > 0) {
    BlankSelection(edit_text, caret, selection);
    return;
  }
  int pos = NextEditable(caret);
  if (pos >= Length() || pos >= static_cast<int>(edit_text.size())) return;
  edit_text[static_cast<std::size_t>(pos)] = blank_;
  caret = pos;
}

void TCustomMaskEdit::SetMask(const std::string& mask) {
  // The value must be read before mask_ changes, because Text() strips the literals with the mask
  // then in force.
  std::string value = Text();
  mask_text_ = mask;
  mask_ = EditMask(mask);
  SetText(value);
}

std::string TCustomMaskEdit::Text() const {
  if (!IsMasked()) return TCustomEdit::Text();
  return rtl::Utf8Encode(mask_.Unformat(Chars()));
}

void TCustomMaskEdit::SetText(std::string text) {
  if (!IsMasked()) {
    TCustomEdit::SetText(std::move(text));
    return;
  }
  std::u32string formatted = mask_.Format(ToChars(text));
  if (formatted == Chars()) return;
  StoreChars(std::move(formatted));
  SetSelStart(0);
  // A value set by the program is not a user's edit, so ValidateEdit lets it pass even when it is
  // incomplete.
  SetModified(false);
  Change();
}

std::string TCustomMaskEdit::EditText() const { return TCustomEdit::Text(); }

void TCustomMaskEdit::ValidateEdit() const {
  if (IsMasked() && Modified() && !mask_.Complete(Chars())) {
    throw EDBEditError(text::MaskEditError());
  }
}

void TCustomMaskEdit::DoExit() {
  // Validation comes first: when it throws, the inherited exit handling does not run.
  ValidateEdit();
  TCustomEdit::DoExit();
}

bool TCustomMaskEdit::InsertTypedChar(char32_t ch) {
  if (!IsMasked()) return TCustomEdit::InsertTypedChar(ch);
  std::u32string chars = Chars();
  int caret = SelStart();
  if (!mask_.TypeChar(chars, caret, SelLength(), ch)) {
    Application().Beep();
    return false;
  }
  EditChars(std::move(chars), caret);
  return true;
}

void TCustomMaskEdit::MaskedDelete(void (EditMask::*blank)(std::u32string&, int&, int) const) {
  std::u32string chars = Chars();
  int caret = SelStart();
  (mask_.*blank)(chars, caret, SelLength());
  EditChars(std::move(chars), caret);
}

void TCustomMaskEdit::DeleteBackward() {
  if (IsMasked()) {
    MaskedDelete(&EditMask::Backspace);
  } else {
    TCustomEdit::DeleteBackward();
  }
}

void TCustomMaskEdit::DeleteForward() {
  if (IsMasked()) {
    MaskedDelete(&EditMask::Delete);
  } else {
    TCustomEdit::DeleteForward();
  }
}

void TCustomMaskEdit::DumpProperties(DumpWriter& out) const {
  out.Value("text", IsMasked() ? EditText() : DisplayText());
  if (ReadOnly()) out.Flag("readonly");
}

}  // namespace vcl
