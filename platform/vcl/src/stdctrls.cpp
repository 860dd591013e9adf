// Label, edit boxes, memo, buttons, check and radio buttons, combo and list boxes.
#include "vcl/stdctrls.h"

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

// Implements the standard controls as in-memory state driven by property setters and by simulated
// user input. Edit boxes read their text through Chars and write it through StoreChars, which the
// memo replaces to keep its line list in step; typing and deleting funnel through EditChars, which
// places the caret and reports the change. Key handlers call the base class first and respect a
// key it has set to zero. Buttons report through Click, while combo and list boxes keep an item
// index that is checked against the current item count whenever it is read.
constexpr char32_t kCtrlC = 3, kCtrlV = 22, kCtrlX = 24;

}  // namespace

void TLabel::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  if (focus_control_ != nullptr) out.Value("focuscontrol", focus_control_->Name());
}

void TLabel::SetFocusControl(TWinControl* control) {
  focus_control_ = control;
  // Asks to be told when the control is destroyed, so that Notification can clear the pointer
  // before DumpProperties would read a name through it.
  if (control != nullptr) FreeNotification(control);
}

void TLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == TOperation::opRemove && component == focus_control_) focus_control_ = nullptr;
}

// ---- edit boxes ----

TCustomEdit::TCustomEdit() {
  SetTabStop(true);
  SetColor(clWindow);
}

std::u32string TCustomEdit::Chars() const { return chars_; }
void TCustomEdit::StoreChars(std::u32string chars) { chars_ = std::move(chars); }

std::string TCustomEdit::Text() const { return FromChars(Chars()); }

char32_t TCustomEdit::ApplyCase(char32_t ch) const {
  switch (char_case_) {
    case TEditCharCase::ecUpperCase:
      return detail::UpperChar(ch);
    case TEditCharCase::ecLowerCase:
      return detail::LowerChar(ch);
    default:
      return ch;
  }
}

// Replaces the whole text from code. The selection is reset even when the text is the same, but
// the modified flag is cleared and Change is called only when the characters differ after case
// conversion.
void TCustomEdit::SetText(std::string text) {
  std::u32string chars = ToChars(text);
  for (char32_t& ch : chars) ch = ApplyCase(ch);
  sel_start_ = 0;
  sel_length_ = 0;
  if (chars == Chars()) return;
  StoreChars(std::move(chars));
  modified_ = false;
  Change();
}

void TCustomEdit::SetCharCase(TEditCharCase value) {
  char_case_ = value;
  // Going back to ecNormal leaves the present text as it is, since the original case was not kept.
  if (value != TEditCharCase::ecNormal) {
    std::u32string chars = Chars();
    for (char32_t& ch : chars) ch = ApplyCase(ch);
    if (chars != Chars()) {
      StoreChars(std::move(chars));
      Change();
    }
  }
}

// The stored start may lie beyond the end once the text has become shorter, so it is limited on
// reading. Positions count characters, not bytes of the UTF-8 text.
int TCustomEdit::SelStart() const { return std::min(sel_start_, static_cast<int>(Chars().size())); }

void TCustomEdit::SetSelStart(int start) {
  sel_start_ = std::clamp(start, 0, static_cast<int>(Chars().size()));
  // Moving the start drops the selection, so a caller that wants a range must set the start first
  // and the length second.
  sel_length_ = 0;
}

int TCustomEdit::SelLength() const {
  int size = static_cast<int>(Chars().size());
  return std::clamp(sel_length_, 0, size - SelStart());
}

void TCustomEdit::SetSelLength(int length) {
  int size = static_cast<int>(Chars().size());
  // Limited to what follows the start: with 5 characters and a start of 3, a length of 10 becomes
  // 2.
  sel_length_ = std::clamp(length, 0, size - SelStart());
}

std::string TCustomEdit::SelText() const {
  return FromChars(
      Chars().substr(static_cast<std::size_t>(SelStart()), static_cast<std::size_t>(SelLength())));
}

void TCustomEdit::SetSelText(const std::string& text) {
  std::u32string chars = Chars();
  std::u32string insert = ToChars(text);
  for (char32_t& ch : insert) ch = ApplyCase(ch);
  int start = SelStart();
  chars.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()), insert);
  // The caret lands after the inserted text, and an empty insert simply deletes the selection.
  EditChars(std::move(chars), start + static_cast<int>(insert.size()));
}

void TCustomEdit::SelectAll() {
  sel_start_ = 0;
  sel_length_ = static_cast<int>(Chars().size());
}

std::string TCustomEdit::DisplayText() const {
  if (password_char_ == 0) return Text();
  // One mask character stands for each real one, so the length still shows. DumpProperties prints
  // this form rather than the text itself.
  return FromChars(std::u32string(Chars().size(), password_char_));
}

// Common end of the edits made by typing, deleting or replacing the selection. Unlike SetText it
// marks the text as modified, and it sets text, caret and flag before Change so that a handler
// sees the finished state.
void TCustomEdit::EditChars(std::u32string chars, int caret) {
  bool changed = chars != Chars();
  if (changed) StoreChars(std::move(chars));
  sel_start_ = std::clamp(caret, 0, static_cast<int>(Chars().size()));
  sel_length_ = 0;
  if (changed) {
    modified_ = true;
    Change();
  }
}

bool TCustomEdit::EditCanModify() { return !read_only_; }

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

bool TCustomEdit::InsertTypedChar(char32_t ch) {
  std::u32string chars = Chars();
  int start = SelStart();
  int length = SelLength();
  // The selected characters are about to be replaced, so they do not count. With a limit of 5 and
  // 5 characters present, typing over 2 selected ones gives 4 and passes, while typing with no
  // selection gives 6 and beeps. A limit of 0 means none.
  if (max_length_ > 0 && static_cast<int>(chars.size()) - length + 1 > max_length_) {
    Application().Beep();
    return false;
  }
  chars.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), 1,
                ApplyCase(ch));
  EditChars(std::move(chars), start + 1);
  return true;
}

void TCustomEdit::DeleteBackward() {
  std::u32string chars = Chars();
  int start = SelStart();
  int length = SelLength();
  if (length > 0) {
    chars.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    EditChars(std::move(chars), start);
  } else if (start > 0) {
    chars.erase(static_cast<std::size_t>(start - 1), 1);
    EditChars(std::move(chars), start - 1);
  }
}

void TCustomEdit::DeleteForward() {
  std::u32string chars = Chars();
  int start = SelStart();
  // With nothing selected this removes the one character after the caret; at the end of the text
  // the next check returns first.
  int length = std::max(SelLength(), 1);
  if (start >= static_cast<int>(chars.size())) return;
  chars.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
  EditChars(std::move(chars), start);
}

void TCustomEdit::KeyDown(Word& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  int size = static_cast<int>(Chars().size());
  switch (key) {
    case VK_LEFT:
      SetSelStart(SelStart() - 1);
      break;
    case VK_RIGHT:
      SetSelStart(SelStart() + SelLength() + 1);
      break;
    case VK_HOME:
      SetSelStart(0);
      break;
    case VK_END:
      SetSelStart(size);
      break;
    case VK_DELETE:
      if (EditCanModify()) DeleteForward();
      break;
    default:
      break;
  }
}

void TCustomEdit::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || key == U'\r' || key == 0x1B || key == U'\t') return;
  // The clipboard keys arrive here as control characters. They insert nothing, and leaving before
  // the modify check also keeps a read-only box from beeping at them.
  if (key == kCtrlC || key == kCtrlV || key == kCtrlX) return;
  if (!EditCanModify()) {
    if (key >= U' ' || key == 8) Application().Beep();
    return;
  }
  if (key == 8) {
    DeleteBackward();
  } else if (key >= U' ') {
    InsertTypedChar(key);
  }
}

void TCustomEdit::DoEnter() {
  // Selects before the base call, so code run from there finds the selection made and can still
  // change it.
  if (auto_select_) SelectAll();
  TWinControl::DoEnter();
}

void TCustomEdit::DumpProperties(DumpWriter& out) const {
  out.Value("text", DisplayText());
  if (read_only_) out.Flag("readonly");
}

// ---- memo ----

TMemo::TMemo() { SetAutoSelect(false); }

namespace {

bool IsBreak(char32_t c) { return c == U'\r' || c == U'\n'; }

// One line of a split text and the characters that follow it.
struct SplitLine {
  std::u32string line;
  std::u32string after;
};

// `text` split at its line breaks ("\r\n", "\r", "\n"; a break at the end
// starts no line) and, when `width` > 0, each line wrapped at `width`
// characters (see TMemo::SetCharsPerLine).
std::vector<SplitLine> Split(const std::u32string& text, int width) {
  std::vector<SplitLine> out;
  // Zero turns wrapping off, leaving just the split at line breaks.
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && !IsBreak(text[end])) ++end;
    bool line_open = true;  // text[i, end) still owes a line
    while (w > 0 && end - i > w) {
      // Looks backwards for a blank, starting one past the full width. For "ab cd" at width 2 the
      // blank at index 2 is found, giving the lines "ab" and "cd" with the blank stored after the
      // first. The index stays inside the line because more than w characters remain.
      std::size_t blank = i + w;  // a blank right after a full line also breaks it
      while (blank > i && text[blank] != U' ') --blank;
      std::size_t first = blank;
      while (first > i && text[first - 1] == U' ') --first;
      if (text[blank] != U' ' || first == i) {
        // One word wider than the line, or only blanks before the break.
        out.push_back({text.substr(i, w), U""});
        // Takes exactly w characters and stores nothing after them, so joining the pieces gives
        // back the word unchanged. It also guarantees progress when no usable blank exists.
        i += w;
        continue;
      }
      std::size_t next = blank;
      while (next < end && text[next] == U' ') ++next;
      out.push_back({text.substr(i, first - i), text.substr(first, next - first)});
      i = next;
      // For "ab  " at width 2 the blanks use up the rest, so no empty extra line is added.
      line_open = i < end;  // blanks up to the line break end the last line
    }
    if (line_open) out.push_back({text.substr(i, end - i), U""});
    std::size_t after = end;
    if (after < text.size()) {
      after +=
          (text[after] == U'\r' && after + 1 < text.size() && text[after + 1] == U'\n') ? 2 : 1;
      // The break is kept in its original form behind the last line, after any blanks already
      // stored there. Together, line and after hold every character of the text.
      out.back().after += text.substr(end, after - end);
    }
    i = after;
  }
  return out;
}

}  // namespace

// Rebuilds the line list from text_, which is the master copy. When wrapping, wrapped_ and breaks_
// run parallel, one entry for each line, and serve later to work out what was edited in the list.
void TMemo::SplitText() const {
  lines_.Clear();
  wrapped_.clear();
  breaks_.clear();
  if (!Wraps()) {
    lines_.SetText(FromChars(text_));
  } else {
    for (SplitLine& l : Split(text_, chars_per_line_)) {
      wrapped_.push_back(FromChars(l.line));
      breaks_.push_back(std::move(l.after));
      lines_.Add(wrapped_.back());
    }
  }
  // Remembers the list as built; SyncFromLines compares against this to notice edits made directly
  // through Lines().
  lines_snapshot_ = lines_.Text();
}

// Carries edits of the line list back into text_. Since callers can change the list returned by
// Lines() without any notice to the memo, the methods that read the text or re-split it come
// through here first.
void TMemo::SyncFromLines() const {
  std::string now = lines_.Text();
  if (now == lines_snapshot_) return;
  if (Wraps()) {
    SyncFromWrappedLines();
    return;
  }
  std::string joined;
  for (int i = 0; i < lines_.Count(); ++i) {
    if (i > 0) joined += '\n';
    joined += lines_[i];
  }
  text_ = ToChars(joined);
  lines_snapshot_ = now;
}

// The text after an edit of the wrapped lines. A line kept from the split
// keeps the characters that followed it (those of a deleted line go with
// it); a line that was not there follows a line break.
void TMemo::SyncFromWrappedLines() const {
  static const std::u32string kBreak = U"\n";
  std::u32string text;
  std::size_t old = 0;
  const std::u32string* after = nullptr;  // what follows the line emitted last
  for (int j = 0; j < lines_.Count(); ++j) {
    // Searches only past the last match, so repeated lines pair up in order and no split line is
    // used twice.
    std::size_t k = old;
    while (k < wrapped_.size() && wrapped_[k] != lines_[j]) ++k;
    const bool kept = k < wrapped_.size();
    // The stored separator is used only between two kept lines. If "x" is inserted between the
    // wrapped lines "ab" and "cd", the result is "ab\nx\ncd"; if the middle one of "ab", "cd",
    // "ef" is deleted, "ab" and "ef" stay joined by the blank that followed "ab".
    if (j > 0) text += kept && after ? *after : kBreak;
    text += ToChars(lines_[j]);
    if (kept) {
      after = &breaks_[k];
      old = k + 1;
    } else {
      after = nullptr;
    }
  }
  text_ = std::move(text);
  // The new text may wrap differently, so the lines, the separators and the snapshot are all
  // rebuilt.
  SplitText();
}

void TMemo::SetWordWrap(bool value) {
  // Pending list edits must be merged while wrapped_ and breaks_ still match the old wrapping
  // mode; the split afterwards would otherwise discard them.
  SyncFromLines();
  word_wrap_ = value;
  SplitText();
}

void TMemo::SetCharsPerLine(int value) {
  SyncFromLines();
  chars_per_line_ = std::max(0, value);
  SplitText();
}

std::u32string TMemo::Chars() const {
  SyncFromLines();
  return text_;
}

void TMemo::StoreChars(std::u32string chars) {
  text_ = std::move(chars);
  // Overwrites the line list, including edits not yet merged. The edit methods have called Chars()
  // beforehand, which merges them.
  SplitText();
}

rtl::TStringList& TMemo::Lines() {
  SyncFromLines();
  return lines_;
}

const rtl::TStringList& TMemo::Lines() const {
  SyncFromLines();
  return lines_;
}

void TMemo::KeyPress(char32_t& key) {
  if (key == U'\r' && want_returns_) {
    // Goes straight to TWinControl because TCustomEdit ignores a return. The key is zeroed only
    // once the break has been inserted, so a memo that cannot be modified leaves it set.
    TWinControl::KeyPress(key);
    if (key == 0 || !EditCanModify()) return;
    std::u32string chars = Chars();
    int start = SelStart();
    chars.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(SelLength()), 1, U'\n');
    EditChars(std::move(chars), start + 1);
    key = 0;
    return;
  }
  TCustomEdit::KeyPress(key);
}

void TMemo::DumpProperties(DumpWriter& out) const {
  out.Value("text", Text());
  if (ReadOnly()) out.Flag("readonly");
  // Indexed by the numeric value of TScrollStyle, so the order must follow that enumeration.
  static constexpr const char* kBarras[] = {"", "horizontal", "vertical", "both"};
  if (scroll_bars_ != TScrollStyle::ssNone) {
    out.Value("scrollbars", kBarras[static_cast<int>(scroll_bars_)]);
  }
}

// ---- buttons ----

TButtonControl::TButtonControl() { SetTabStop(true); }

void TButton::Click() {
  if (modal_result_ != mrNone) {
    // Set before the base Click, so code run by the click sees the result and can still replace
    // it.
    if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modal_result_);
  }
  TButtonControl::Click();
}

void TButton::KeyPress(char32_t& key) {
  TButtonControl::KeyPress(key);
  if (key == U' ') {
    // Consumed before the click, whose handlers may do anything, including closing the form.
    key = 0;
    Click();
  }
}

void TButton::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  if (default_) out.Flag("default");
  if (cancel_) out.Flag("cancel");
  if (modal_result_ != mrNone) out.Value("modalresult", ModalResultName(modal_result_));
}

void TBitBtn::SetKind(TBitBtnKind kind) {
  struct KindText {
    TBitBtnKind kind;
    const char* caption;
    TModalResult result;
  };
  static constexpr KindText kKinds[] = {{TBitBtnKind::bkOK, "OK", mrOk},
                                        {TBitBtnKind::bkCancel, "Cancel", mrCancel},
                                        {TBitBtnKind::bkHelp, "&Help", mrNone},
                                        {TBitBtnKind::bkYes, "&Yes", mrYes},
                                        {TBitBtnKind::bkNo, "&No", mrNo},
                                        {TBitBtnKind::bkClose, "&Close", mrNone},
                                        {TBitBtnKind::bkAbort, "Abort", mrAbort},
                                        {TBitBtnKind::bkRetry, "&Retry", mrRetry},
                                        {TBitBtnKind::bkIgnore, "&Ignore", mrIgnore},
                                        {TBitBtnKind::bkAll, "&All", mrAll}};
  // A kind without a row in the table is stored but leaves caption, result and the default and
  // cancel flags untouched. The rows with mrNone make a button that does not end a modal form by
  // itself.
  kind_ = kind;
  for (const KindText& k : kKinds) {
    if (k.kind == kind) {
      SetCaption(k.caption);
      SetModalResult(k.result);
      SetDefault(kind == TBitBtnKind::bkOK || kind == TBitBtnKind::bkYes);
      SetCancel(kind == TBitBtnKind::bkCancel || kind == TBitBtnKind::bkNo);
    }
  }
}

void TSpeedButton::SetDown(bool value) {
  if (value == down_) return;
  // A grouped button cannot be released directly unless the group may have all buttons up; it
  // comes up when another one goes down.
  if (!value && group_index_ != 0 && !allow_all_up_) return;
  down_ = value;
  if (value && group_index_ != 0 && Parent() != nullptr) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
      if (other != nullptr && other != this && other->group_index_ == group_index_) {
        // Writes the field directly, since SetDown(false) would be refused by the rule above.
        other->down_ = false;
      }
    }
  }
}

void TSpeedButton::Click() {
  // The state changes before the base Click, so a handler reads the new one. Without allow_all_up_
  // a second click leaves the button down.
  if (group_index_ != 0) SetDown(allow_all_up_ ? !down_ : true);
  TGraphicControl::Click();
}

// ---- check box and radio button ----

void TCheckBox::SetState(TCheckBoxState state) {
  if (state == state_) return;
  state_ = state;
  // A change made from code clicks just as one by the user does. UserClick and KeyPress therefore
  // go through Toggle and do not call Click themselves, which would report twice.
  TButtonControl::Click();
}

void TCheckBox::SetChecked(bool value) {
  SetState(value ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

void TCheckBox::Toggle() {
  switch (state_) {
    case TCheckBoxState::cbUnchecked:
      SetState(TCheckBoxState::cbChecked);
      break;
    case TCheckBoxState::cbChecked:
      // The cycle is unchecked, checked, grayed, unchecked; the grayed step is skipped when not
      // allowed.
      SetState(allow_grayed_ ? TCheckBoxState::cbGrayed : TCheckBoxState::cbUnchecked);
      break;
    case TCheckBoxState::cbGrayed:
      SetState(TCheckBoxState::cbUnchecked);
      break;
  }
}

void TCheckBox::UserClick() {
  CheckUserCanUse("click");
  if (!TakeUserFocus()) return;
  Toggle();
}

void TCheckBox::KeyPress(char32_t& key) {
  TButtonControl::KeyPress(key);
  if (key == U' ') {
    key = 0;
    Toggle();
  }
}

void TCheckBox::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  if (state_ == TCheckBoxState::cbChecked) out.Flag("checked");
  if (state_ == TCheckBoxState::cbGrayed) out.Flag("grayed");
}

void TRadioButton::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  // Unchecking is silent and may leave the group with no button checked.
  if (!value) return;
  if (Parent() != nullptr) {
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
      auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
      // Clears the siblings directly and without a click. Only the newly checked button reports,
      // after the whole group is settled.
      if (other != nullptr && other != this) other->checked_ = false;
    }
  }
  TButtonControl::Click();
}

void TRadioButton::UserClick() {
  CheckUserCanUse("click");
  if (!TakeUserFocus()) return;
  SetChecked(true);
}

void TRadioButton::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  if (checked_) out.Flag("checked");
}

// ---- item lists ----

int TItemsOwner::FindUserItem(const std::string& item) const {
  int index = items_.IndexOf(item);
  for (int i = 0; i < items_.Count() && index < 0; ++i) {
    if (items_[i] == item) index = i;
  }
  if (index >= 0) return index;
  if (item.size() > 1 && item[0] == '#') {
    try {
      int n = std::stoi(item.substr(1));
      if (n >= 0 && n < items_.Count()) return n;
    } catch (const std::exception&) {
    }
  }
  return -1;
}

namespace {

int UserItemIndex(const TItemsOwner& list, const TControl& control, const std::string& item) {
  int index = list.FindUserItem(item);
  if (index < 0) {
    throw EUiError(text::HasNo(control.Name(), control.ClassName(), "item", item));
  }
  return index;
}

}  // namespace

TComboBox::TComboBox() {
  SetTabStop(true);
  SetColor(clWindow);
}

// Items can be removed behind the control's back, so an index past the end reads as no choice.
int TComboBox::ItemIndex() const { return item_index_ < Items().Count() ? item_index_ : -1; }

void TComboBox::SetItemIndex(int index) {
  if (index < -1 || index >= Items().Count()) index = -1;
  item_index_ = index;
  text_ = index >= 0 ? Items()[index] : std::string();
}

// A pure drop-down list takes its text from the chosen item, so renaming that item shows at once;
// the other styles return the text that was typed or set.
std::string TComboBox::Text() const {
  if (style_ == TComboBoxStyle::csDropDownList) {
    int index = ItemIndex();
    return index >= 0 ? Items()[index] : std::string();
  }
  return text_;
}

void TComboBox::SetText(std::string text) {
  int index = Items().IndexOf(text);
  if (style_ == TComboBoxStyle::csDropDownList) {
    // A drop-down list cannot hold text outside its items, so an unknown string leaves the choice
    // as it was.
    if (index >= 0) SetItemIndex(index);
    return;
  }
  text_ = std::move(text);
  item_index_ = index;
}

void TComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TComboBox::Select(int index) {
  SetItemIndex(index);
  Change();
  if (OnSelect) OnSelect(this);
  Click();
}

void TComboBox::UserPick(const std::string& item) {
  // Resolved before the focus moves, so an unknown item throws without side effects.
  int index = UserItemIndex(*this, *this, item);
  if (!TakeUserFocus()) return;
  Select(index);
}

void TComboBox::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || key == U'\r' || key == 0x1B || key == U'\t') return;
  if (style_ == TComboBoxStyle::csDropDownList) {
    // A typed letter chooses the next item that starts with it.
    char32_t wanted = detail::UpperChar(key);
    int count = Items().Count();
    for (int step = 1; step <= count; ++step) {
      // Starts after the current item and wraps around. With 3 items, index 2 gives 0 at the first
      // step, and so does -1, where adding count keeps the sum from going wrong. The last step
      // returns to the current item, so a sole match is chosen again.
      int i = (ItemIndex() + step + count) % count;
      std::u32string first = ToChars(Items()[i]).substr(0, 1);
      if (!first.empty() && detail::UpperChar(first[0]) == wanted) {
        Select(i);
        break;
      }
    }
    return;
  }
  std::u32string chars = ToChars(text_);
  if (key == 8) {
    if (!chars.empty()) chars.pop_back();
  } else if (key >= U' ') {
    if (max_length_ > 0 && static_cast<int>(chars.size()) >= max_length_) {
      Application().Beep();
      return;
    }
    chars.push_back(key);
  }
  std::string typed = FromChars(chars);
  // Other control characters, and a backspace in empty text, change nothing and so raise no
  // Change.
  if (typed == text_) return;
  SetText(std::move(typed));
  Change();
}

void TComboBox::DumpProperties(DumpWriter& out) const {
  out.Value("text", Text());
  out.Number("itemindex", ItemIndex());
}

TListBox::TListBox() {
  SetTabStop(true);
  SetColor(clWindow);
}

int TListBox::ItemIndex() const { return item_index_ < Items().Count() ? item_index_ : -1; }

void TListBox::SetItemIndex(int index) {
  if (index < -1 || index >= Items().Count()) index = -1;
  item_index_ = index;
  // In single selection the selected list mirrors the index, holding one entry or none. In
  // multiple selection the index moves alone and the marks stay.
  if (!multi_select_) selected_.assign(index >= 0 ? 1 : 0, index);
}

bool TListBox::Selected(int index) const {
  if (index < 0 || index >= Items().Count()) throw EListError(text::ListIndexError(index));
  return std::find(selected_.begin(), selected_.end(), index) != selected_.end();
}

void TListBox::SetSelected(int index, bool value) {
  if (index < 0 || index >= Items().Count()) throw EListError(text::ListIndexError(index));
  // Removing the index first keeps it from appearing twice, which would make SelCount too high.
  std::erase(selected_, index);
  if (value) {
    if (!multi_select_) selected_.clear();
    selected_.push_back(index);
  }
}

int TListBox::SelCount() const {
  // Marks left behind by removed items are not counted. A single-selection box has no count and
  // answers -1.
  return multi_select_ ? static_cast<int>(std::count_if(selected_.begin(), selected_.end(),
                                                        [&](int i) { return i < Items().Count(); }))
                       : -1;
}

void TListBox::UserPick(const std::string& item) {
  int index = UserItemIndex(*this, *this, item);
  if (!TakeUserFocus()) return;
  item_index_ = index;
  if (multi_select_) {
    // In multiple selection a pick toggles that one item and leaves the others alone, so picking
    // it twice unmarks it.
    SetSelected(index, !Selected(index));
  } else {
    SetSelected(index, true);
  }
  Click();
}

void TListBox::DumpProperties(DumpWriter& out) const {
  out.Number("itemindex", ItemIndex());
  if (multi_select_) out.Number("selcount", SelCount());
}

}  // namespace vcl
