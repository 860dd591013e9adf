// The standard controls: label, edit boxes (edit, memo), buttons (button,
// bit button, speed button), check box, radio button, combo box, list box
// and group box. Edit boxes keep their text, caret and selection counted in
// characters; typed characters arrive through KeyPress after OnKeyPress, so
// a descendant's key filter sees every key.
#pragma once

#include <string>
#include <vector>

#include "rtl/string_list.h"
#include "vcl/controls.h"
#include "vcl/graphics.h"

namespace vcl {

class TLabel : public TGraphicControl {
 public:
  const char* ClassName() const override { return "TLabel"; }
  TWinControl* FocusControl() const { return focus_control_; }
  void SetFocusControl(TWinControl* control);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a) { alignment_ = a; }
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value) { word_wrap_ = value; }
  void DumpProperties(DumpWriter& out) const override;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TWinControl* focus_control_ = nullptr;
  TAlignment alignment_ = TAlignment::taLeftJustify;
  bool word_wrap_ = false;
};

// An edit box: text with caret and selection, max length, password
// character, read-only, character case and OnChange.
class TCustomEdit : public TWinControl {
 public:
  TCustomEdit();
  const char* ClassName() const override { return "TCustomEdit"; }

  std::string Text() const override;
  // Sets the text (character case applied), puts the caret at the start and
  // fires OnChange when the text changed.
  void SetText(std::string text) override;

  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length) { max_length_ = length; }
  char32_t PasswordChar() const { return password_char_; }
  void SetPasswordChar(char32_t ch) { password_char_ = ch; }
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool value) { read_only_ = value; }
  TEditCharCase CharCase() const { return char_case_; }
  void SetCharCase(TEditCharCase value);
  bool AutoSelect() const { return auto_select_; }
  void SetAutoSelect(bool value) { auto_select_ = value; }
  bool Modified() const { return modified_; }
  void SetModified(bool value) { modified_ = value; }

  int SelStart() const;
  void SetSelStart(int start);
  int SelLength() const;
  void SetSelLength(int length);
  std::string SelText() const;
  // Replaces the selection by `text` (as typing would, without the key filter).
  void SetSelText(const std::string& text);
  void SelectAll();
  void Clear() { SetText(""); }

  // The text as shown: the password character in place of each character.
  // A control that shows its value formatted while unfocused overrides it.
  virtual std::string DisplayText() const;

  void KeyDown(Word& key, TShiftState shift) override;
  void KeyPress(char32_t& key) override;
  void DoEnter() override;
  void DumpProperties(DumpWriter& out) const override;

  TNotifyEvent OnChange;

 protected:
  // Fires OnChange; data-aware descendants also mark their field modified.
  virtual void Change();
  // Asked before a key changes the text: the base allows it unless
  // read-only; data-aware descendants put their dataset into edit here.
  virtual bool EditCanModify();
  // The text as characters, and storing it back (memo keeps lines).
  virtual std::u32string Chars() const;
  virtual void StoreChars(std::u32string chars);
  // Inserts one typed character at the caret, replacing the selection;
  // returns false (and beeps) when it cannot be typed.
  virtual bool InsertTypedChar(char32_t ch);
  virtual void DeleteBackward();
  virtual void DeleteForward();
  // Replaces the text after an edit and fires Change when it differs.
  void EditChars(std::u32string chars, int caret);
  char32_t ApplyCase(char32_t ch) const;

 private:
  // The numeric edits' key filter edits the text through the steps above.
  friend class NumericEditRules;
  std::u32string chars_;
  int sel_start_ = 0;
  int sel_length_ = 0;
  int max_length_ = 0;
  char32_t password_char_ = 0;
  bool read_only_ = false;
  TEditCharCase char_case_ = TEditCharCase::ecNormal;
  bool auto_select_ = true;
  bool modified_ = false;
};

class TEdit : public TCustomEdit {
 public:
  const char* ClassName() const override { return "TEdit"; }
};

// The scroll bars a multi-line edit box shows.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// A multi-line edit box. Lines and Text are two views of one content:
// Text joins the lines with "\n".
class TMemo : public TCustomEdit {
 public:
  TMemo();
  const char* ClassName() const override { return "TMemo"; }
  rtl::TStringList& Lines();
  const rtl::TStringList& Lines() const;
  bool WordWrap() const { return word_wrap_; }
  void SetWordWrap(bool value);
  // The width of a line in characters when WordWrap is on; 0 (the default)
  // keeps the hard lines only. Lines() then holds the text's lines broken
  // at this width: a line that does not fit breaks after the last blank
  // that leaves it at most this wide, the blanks at the break belonging to
  // neither line; a word wider than the width is cut at the width.
  // Deleting a wrapped line from Lines() removes its characters and the
  // break after it (before it, for the last line) from the text.
  int CharsPerLine() const { return chars_per_line_; }
  void SetCharsPerLine(int value);
  bool WantReturns() const { return want_returns_; }
  void SetWantReturns(bool value) { want_returns_ = value; }
  bool WantTabs() const { return want_tabs_; }
  void SetWantTabs(bool value) { want_tabs_ = value; }
  TScrollStyle ScrollBars() const { return scroll_bars_; }
  void SetScrollBars(TScrollStyle value) { scroll_bars_ = value; }
  bool WantsReturns() const override { return want_returns_; }
  void KeyPress(char32_t& key) override;
  void DumpProperties(DumpWriter& out) const override;

 protected:
  std::u32string Chars() const override;
  void StoreChars(std::u32string chars) override;

 private:
  void SyncFromLines() const;
  void SyncFromWrappedLines() const;
  bool Wraps() const { return word_wrap_ && chars_per_line_ > 0; }
  // Fills lines_ (and the breaks of a wrapped text) from text_.
  void SplitText() const;
  TScrollStyle scroll_bars_ = TScrollStyle::ssNone;
  mutable rtl::TStringList lines_;
  // With wrapping: the lines as split, and the characters of the text that
  // follow each of them (a line break, the blanks of a wrap, or nothing).
  mutable std::vector<std::string> wrapped_;
  mutable std::vector<std::u32string> breaks_;
  // The lines as last handed out, to notice changes made through Lines().
  mutable std::string lines_snapshot_;
  mutable std::u32string text_;
  bool word_wrap_ = true;
  int chars_per_line_ = 0;
  bool want_returns_ = true;
  bool want_tabs_ = false;
};

class TButtonControl : public TWinControl {
 public:
  TButtonControl();
  const char* ClassName() const override { return "TButtonControl"; }
};

class TButton : public TButtonControl {
 public:
  const char* ClassName() const override { return "TButton"; }
  bool Default() const { return default_; }
  void SetDefault(bool value) { default_ = value; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool value) { cancel_ = value; }
  TModalResult ModalResult() const { return modal_result_; }
  void SetModalResult(TModalResult result) { modal_result_ = result; }
  // Sets the form's modal result (when non-zero), then fires OnClick.
  void Click() override;
  void KeyPress(char32_t& key) override;
  void DumpProperties(DumpWriter& out) const override;

 private:
  bool default_ = false;
  bool cancel_ = false;
  TModalResult modal_result_ = mrNone;
};

enum class TBitBtnKind {
  bkCustom,
  bkOK,
  bkCancel,
  bkHelp,
  bkYes,
  bkNo,
  bkClose,
  bkAbort,
  bkRetry,
  bkIgnore,
  bkAll
};

class TBitBtn : public TButton {
 public:
  const char* ClassName() const override { return "TBitBtn"; }
  TBitBtnKind Kind() const { return kind_; }
  // A kind other than custom sets the platform's caption and modal result.
  void SetKind(TBitBtnKind kind);

 private:
  TBitBtnKind kind_ = TBitBtnKind::bkCustom;
};

// A button that never takes the focus; grouped speed buttons stay down.
class TSpeedButton : public TGraphicControl {
 public:
  const char* ClassName() const override { return "TSpeedButton"; }
  bool Down() const { return down_; }
  void SetDown(bool value);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index) { group_index_ = index; }
  bool AllowAllUp() const { return allow_all_up_; }
  void SetAllowAllUp(bool value) { allow_all_up_ = value; }
  bool Flat() const { return flat_; }
  void SetFlat(bool value) { flat_ = value; }
  // The picture on the button (empty: none). The colour of its bottom-left
  // pixel is drawn transparent.
  TBitmap& Glyph() { return glyph_; }
  const TBitmap& Glyph() const { return glyph_; }
  void Click() override;

 private:
  TBitmap glyph_;
  bool down_ = false;
  int group_index_ = 0;
  bool allow_all_up_ = false;
  bool flat_ = false;
};

enum class TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

class TCheckBox : public TButtonControl {
 public:
  const char* ClassName() const override { return "TCheckBox"; }
  bool Checked() const { return state_ == TCheckBoxState::cbChecked; }
  // Fires OnClick when the state changes, as the platform does.
  void SetChecked(bool value);
  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState state);
  bool AllowGrayed() const { return allow_grayed_; }
  void SetAllowGrayed(bool value) { allow_grayed_ = value; }
  // Moves to the next state (unchecked, checked, grayed when allowed).
  virtual void Toggle();
  void UserClick() override;
  void KeyPress(char32_t& key) override;
  void DumpProperties(DumpWriter& out) const override;

 private:
  TCheckBoxState state_ = TCheckBoxState::cbUnchecked;
  bool allow_grayed_ = false;
};

// Radio buttons with the same parent form one group.
class TRadioButton : public TButtonControl {
 public:
  const char* ClassName() const override { return "TRadioButton"; }
  bool Checked() const { return checked_; }
  // Checking one unchecks its siblings and fires OnClick.
  void SetChecked(bool value);
  void UserClick() override;
  void DumpProperties(DumpWriter& out) const override;

 private:
  bool checked_ = false;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// Shared by the list controls: items and the index of the chosen one.
class TItemsOwner {
 public:
  rtl::TStringList& Items() { return items_; }
  const rtl::TStringList& Items() const { return items_; }
  // The index of `item`: its exact text, else "#n" for index n; -1 when none.
  int FindUserItem(const std::string& item) const;

 private:
  rtl::TStringList items_;
};

class TComboBox : public TWinControl, public TItemsOwner {
 public:
  TComboBox();
  const char* ClassName() const override { return "TComboBox"; }
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style) { style_ = style; }
  int ItemIndex() const;
  // Selects an item from code (no OnChange, as on the platform); -1 clears.
  void SetItemIndex(int index);
  std::string Text() const override;
  // Sets the text from code (no OnChange, as on the platform); a text equal
  // to an item selects it.
  void SetText(std::string text) override;
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length) { max_length_ = length; }
  int DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int count) { drop_down_count_ = count; }

  // The user chooses an item: OnChange, OnSelect and OnClick fire.
  void UserPick(const std::string& item) override;
  void KeyPress(char32_t& key) override;
  void DumpProperties(DumpWriter& out) const override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;

 protected:
  virtual void Change();
  void Select(int index);

 private:
  TComboBoxStyle style_ = TComboBoxStyle::csDropDown;
  int item_index_ = -1;
  std::string text_;
  int max_length_ = 0;
  int drop_down_count_ = 8;
};

class TListBox : public TWinControl, public TItemsOwner {
 public:
  TListBox();
  const char* ClassName() const override { return "TListBox"; }
  int ItemIndex() const;
  // An index outside the items clears the choice.
  void SetItemIndex(int index);
  bool MultiSelect() const { return multi_select_; }
  void SetMultiSelect(bool value) { multi_select_ = value; }
  bool Selected(int index) const;
  void SetSelected(int index, bool value);
  int SelCount() const;
  // The user clicks an item: it becomes the item index (and, in a
  // multi-select list, toggles its selection); OnClick fires.
  void UserPick(const std::string& item) override;
  void DumpProperties(DumpWriter& out) const override;

 private:
  int item_index_ = -1;
  bool multi_select_ = false;
  std::vector<int> selected_;
};

class TGroupBox : public TWinControl {
 public:
  const char* ClassName() const override { return "TGroupBox"; }
};

}  // namespace vcl
