// A grid cell's pop-up memo, shared by the grid pack's memo columns
// (TcxEditKind::PopupMemo) and the data grid's (TColumn::SetPopupMemo). The
// cell shows the first line of its text (MemoCellText); the pop-up, which
// the grid hands out for its focused cell, holds the whole text and is
// Height pixels high. It is read-only where the cell cannot be edited;
// otherwise a text entered in it, cut to MaxLength characters (0: no
// limit), goes into the cell through the grid's own entry point for typing.
// The view opens it under the cell, on a click on the cell that already has
// the focus or on F2.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace vcl {

// The pop-up's height where a column sets none.
constexpr int kMemoPopupHeight = 160;

// What a memo cell shows of `text`: the text up to its first line break,
// with " …" after it when more text follows on a later line.
std::string MemoCellText(std::string text);

// `text` cut to `max_length` characters (0 or less: no limit).
std::string MemoCut(const std::string& text, int max_length);

class TMemoPopup {
 public:
  // Takes an entered text (already cut) into the cell; false when the cell
  // refuses it.
  using Entry = std::function<bool(const std::string& text)>;
  // Without an entry the pop-up is read-only.
  TMemoPopup(std::string text, int height, int max_length, Entry entry)
      : text_(std::move(text)),
        height_(height),
        max_length_(max_length),
        entry_(std::move(entry)) {}

  const std::string& Text() const { return text_; }
  int Height() const { return height_; }
  int MaxLength() const { return max_length_; }
  bool ReadOnly() const { return !entry_; }
  // What the user enters (OK): false, and nothing changes, when the pop-up
  // is read-only or the cell refuses the text; otherwise the text, cut to
  // MaxLength characters, is in the cell.
  bool UserEnter(const std::string& text) const;

 private:
  std::string text_;
  int height_;
  int max_length_;
  Entry entry_;
};

}  // namespace vcl
