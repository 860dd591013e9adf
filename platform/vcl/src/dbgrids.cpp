// The data grid.
#include "vcl/dbgrids.h"

#include <algorithm>
#include <cstdlib>

#include "data_rows.h"
#include "text_detail.h"
#include "vcl/dialogs.h"
#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {

namespace {
// Keeps a grid's columns, row list, marked rows and pending cell edit in step with the dataset
// behind it. Dataset notifications arrive through GridLink, whose handlers drop the pending edit
// or mark the row list stale; EnsureRows then rebuilds the list when rows are next asked for. Rows
// are held as bookmarks, and their texts are read on demand and cached by row number. Typed keys
// collect in editor_text_ and reach the field through WriteEditor, on Enter, column change, exit
// or the link's request. The user actions check their arguments, take the focus, and then move the
// dataset and the selection.
constexpr TColor kHighlightText = SystemColor(14);
}  // namespace

// ---- canvas ----

void TCanvas::TextRect(const TRect&, int, int, const std::string& text) { text_ = text; }

void TCanvas::Reset(TColor brush, TColor font, bool bold) {
  brush_.color = brush;
  font_.color = font;
  font_.bold = bold;
  text_.clear();
}

// ---- columns ----

std::string TColumnTitle::Caption() const {
  // A set caption wins over the field's display label. The field name comes last, so a column
  // bound by name keeps a title while the dataset is closed.
  if (!caption_.empty()) return caption_;
  if (db::TField* field = column_.Field()) return field->DisplayLabel();
  return column_.FieldName();
}

TColumn::TColumn(TDBGrid& grid, std::string field_name)
    : grid_(grid), field_name_(std::move(field_name)) {}

// Compares addresses, because a column does not store its position. The result is -1 when the
// grid's list does not hold this column.
int TColumn::Index() const {
  const TDBGridColumns& columns = grid_.Columns();
  for (int i = 0; i < columns.Count(); ++i) {
    if (&columns[i] == this) return i;
  }
  return -1;
}

// Looks the field up by name on each call instead of keeping a pointer, so a closed dataset gives
// null and not a stale field. Callers must test for null.
db::TField* TColumn::Field() const {
  db::TDataSet* ds = grid_.DataSet();
  if (ds == nullptr || !ds->Active() || field_name_.empty()) return nullptr;
  return ds->FindField(field_name_);
}

int TColumn::Width() const {
  if (width_ > 0) return width_;
  db::TField* field = Field();
  // With no width set, the field's display width decides: 10 characters give 10 * 7 + 4 = 74.
  // Without a field the width is 64.
  return field != nullptr ? field->DisplayWidth() * 7 + 4 : 64;
}

TColumn& TDBGridColumns::operator[](int index) const {
  if (index < 0 || index >= Count()) throw EListError(text::ListIndexError(index));
  return *columns_[static_cast<std::size_t>(index)];
}

TColumn& TDBGridColumns::Add(std::string field_name) {
  // The first explicit Add throws away the generated columns and switches to csCustomized. From
  // then on layout changes and reopening no longer rebuild the list, until Clear is called.
  if (state_ == TDBGridColumnsState::csDefault) {
    columns_.clear();
    state_ = TDBGridColumnsState::csCustomized;
  }
  columns_.push_back(std::make_unique<TColumn>(grid_, std::move(field_name)));
  grid_.Invalidate();
  return *columns_.back();
}

// Clearing returns to generated columns, so with an active dataset the list ends up holding its
// visible fields and is not left empty.
void TDBGridColumns::Clear() { RebuildColumns(); }

void TDBGridColumns::RebuildColumns() {
  // Destroys the TColumn objects, so pointers and references to them taken earlier end here.
  columns_.clear();
  state_ = TDBGridColumnsState::csDefault;
  db::TDataSet* ds = grid_.DataSet();
  if (ds != nullptr && ds->Active()) {
    for (int i = 0; i < ds->FieldCount(); ++i) {
      if (ds->Fields(i).Visible()) {
        columns_.push_back(std::make_unique<TColumn>(grid_, ds->Fields(i).FieldName()));
      }
    }
  }
  // Cached row texts are stored in column order, so a new column list makes them out of date.
  grid_.Invalidate();
}

// ---- marked rows ----

const db::TBookmark& TBookmarkList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(text::ListIndexError(index));
  return items_[static_cast<std::size_t>(index)];
}

bool TBookmarkList::CurrentRowSelected() const {
  db::TDataSet* ds = grid_.DataSet();
  // A record still being inserted counts as unmarked, and SetCurrentRowSelected ignores the same
  // states, so reading and setting agree.
  if (ds == nullptr || !ds->Active() || ds->IsEmpty() || ds->State() == db::dsInsert) return false;
  return Find(ds->GetBookmark());
}

void TBookmarkList::SetCurrentRowSelected(bool value) {
  db::TDataSet* ds = grid_.DataSet();
  if (ds == nullptr || !ds->Active() || ds->IsEmpty() || ds->State() == db::dsInsert) return;
  db::TBookmark here = ds->GetBookmark();
  // Erasing first keeps each bookmark in the list at most once, even when a marked row is marked
  // again.
  std::erase(items_, here);
  if (value) items_.push_back(here);
}

bool TBookmarkList::Find(const db::TBookmark& bookmark) const {
  return std::find(items_.begin(), items_.end(), bookmark) != items_.end();
}

void TBookmarkList::Delete() {
  db::TDataSet* ds = grid_.DataSet();
  if (ds == nullptr) return;
  // The marks are moved out first, so the list is already empty while the deletes and their
  // notifications run. Each mark is tested just before use, since an earlier delete may have made
  // it invalid.
  std::vector<db::TBookmark> marks = std::move(items_);
  items_.clear();
  for (const db::TBookmark& mark : marks) {
    if (!ds->BookmarkValid(mark)) continue;
    ds->GotoBookmark(mark);
    ds->Delete();
  }
}

// Drops the marks whose record can no longer be reached, which is all of them when the dataset is
// missing or closed. True means at least one mark went.
bool TBookmarkList::Refresh() {
  db::TDataSet* ds = grid_.DataSet();
  std::size_t before = items_.size();
  std::erase_if(items_, [&](const db::TBookmark& mark) {
    return ds == nullptr || !ds->Active() || !ds->BookmarkValid(mark);
  });
  return items_.size() != before;
}

// ---- link ----

void TDBGrid::GridLink::ActiveChanged() {
  if (grid_.columns_.State() == TDBGridColumnsState::csDefault) grid_.columns_.RebuildColumns();
  // Marks are bookmarks into the open dataset and mean nothing once it closes.
  if (!Active()) grid_.selected_rows_.Clear();
  grid_.DiscardEditor();
  grid_.Invalidate();
}

void TDBGrid::GridLink::DataSetChanged() {
  // A change reported while rows are being read must neither drop the pending edit nor mark the
  // row list stale.
  if (detail::ReadingRows(DataSet())) return;
  grid_.DiscardEditor();
  grid_.Invalidate();
}

// A move to a listed record only changes current_row_, so the list and the cached texts survive. A
// bookmark not in the list means the list is out of date. The pending edit goes first, as it
// belonged to the record just left.
void TDBGrid::GridLink::DataSetScrolled(int) {
  grid_.DiscardEditor();
  db::TBookmark here = DataSet()->GetBookmark();
  auto found = std::find(grid_.row_marks_.begin(), grid_.row_marks_.end(), here);
  if (found == grid_.row_marks_.end()) {
    grid_.Invalidate();
  } else {
    grid_.current_row_ = static_cast<int>(found - grid_.row_marks_.begin());
  }
}

void TDBGrid::GridLink::RecordChanged(const db::TField*) {
  if (!grid_.rows_valid_ || grid_.current_row_ < 0) return;
  // During an insert current_row_ does not stand for the new record, so no cached row is affected.
  if (DataSet()->State() == db::dsInsert) return;
  // The current row's texts are read again when it is next shown as a row.
  grid_.row_texts_.erase(grid_.current_row_);
}

void TDBGrid::GridLink::LayoutChanged() {
  if (grid_.columns_.State() == TDBGridColumnsState::csDefault) grid_.columns_.RebuildColumns();
  grid_.Invalidate();
}

void TDBGrid::GridLink::UpdateData() { grid_.WriteEditor(); }

void TDBGrid::GridLink::EditingChanged() {
  // Text that was not written before editing ended is lost here, so it cannot end up in a later
  // edit.
  if (!Editing()) grid_.DiscardEditor();
}

// ---- grid ----

TDBGrid::TDBGrid() {
  SetTabStop(true);
  SetColor(clWindow);
  // dgMultiSelect is not among the defaults, so marking rows takes an explicit SetOptions.
  options_ = {
      TDBGridOption::dgEditing,      TDBGridOption::dgTitles,        TDBGridOption::dgIndicator,
      TDBGridOption::dgColumnResize, TDBGridOption::dgColLines,      TDBGridOption::dgRowLines,
      TDBGridOption::dgTabs,         TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit};
}

TDBGrid::~TDBGrid() = default;

void TDBGrid::SetDataSource(db::TDataSource* source) {
  link_.SetDataSource(source);
  if (columns_.State() == TDBGridColumnsState::csDefault) columns_.RebuildColumns();
  Invalidate();
}

void TDBGrid::SetOptions(TDBGridOptions options) {
  if (options_.Contains(TDBGridOption::dgMultiSelect) &&
      !options.Contains(TDBGridOption::dgMultiSelect)) {
    // Without this the old marks would reappear when multi-select is turned on again.
    selected_rows_.Clear();
  }
  options_ = options;
}

void TDBGrid::SetReadOnly(bool value) {
  read_only_ = value;
  // The typed text is dropped, not written; otherwise the next column change or exit would still
  // write it to the field.
  if (value) DiscardEditor();
}

// Gives one name per column, hidden columns included, so that a position in a row's texts equals
// the column index CellText uses.
std::vector<std::string> TDBGrid::FieldNames() const {
  std::vector<std::string> names;
  for (int i = 0; i < columns_.Count(); ++i) names.push_back(columns_[i].FieldName());
  return names;
}

// Only sets a flag, so several changes in a row cost one reading of the dataset, at the next
// EnsureRows.
void TDBGrid::Invalidate() { rows_valid_ = false; }

void TDBGrid::EnsureRows() const {
  if (rows_valid_) return;
  db::TDataSet* ds = DataSet();
  if (ds == nullptr || !link_.Active()) {
    row_texts_.clear();
    row_marks_.clear();
    // rows_valid_ stays false here, so the next call looks at the dataset again.
    current_row_ = -1;
    return;
  }
  std::vector<db::TBookmark> marks;
  int current = -1;
  if (!detail::ReadRecordMarks(*ds, marks, current)) {
    // An edited record cannot be walked away from: the last rows stay, or,
    // when none were listed yet, the edited record is the one row.
    if (row_marks_.empty() && ds->State() == db::dsEdit) {
      detail::DataRow row = detail::ReadCurrentRow(*ds, FieldNames());
      row_marks_.push_back(row.bookmark);
      row_texts_[0] = std::move(row.texts);
      current_row_ = 0;
    }
    // The list stays marked stale, so listing is tried again on each call until the dataset allows
    // it.
    return;
  }
  // The texts are keyed by row number, and after new marks the same number may stand for another
  // record.
  row_texts_.clear();
  row_marks_ = std::move(marks);
  current_row_ = current;
  rows_valid_ = true;
}

// The row must already have passed CheckCell, since row_marks_ is indexed without a test. A row is
// read once and then served from the cache until RecordChanged erases it or EnsureRows rebuilds
// the list.
const std::vector<std::string>& TDBGrid::RowTexts(int row) const {
  auto found = row_texts_.find(row);
  if (found != row_texts_.end()) return found->second;
  detail::DataRow read;
  detail::ReadRecordRow(*DataSet(), detail::FindFields(*DataSet(), FieldNames()),
                        row_marks_[static_cast<std::size_t>(row)], row, read);
  return row_texts_.emplace(row, std::move(read.texts)).first->second;
}

int TDBGrid::RowCount() const {
  EnsureRows();
  return static_cast<int>(row_marks_.size());
}

int TDBGrid::CurrentRow() const {
  EnsureRows();
  db::TDataSet* ds = DataSet();
  // During an insert no listed row is current, so CellText takes the listed rows from the cache
  // and not from the new record's fields.
  if (ds == nullptr || ds->State() == db::dsInsert) return -1;
  return current_row_;
}

void TDBGrid::CheckCell(int row, int column) const {
  // RowCount brings the row list up to date, so a row that passes can index row_marks_ directly
  // afterwards. PaintCell and MoveToRow rely on this.
  if (row < 0 || row >= RowCount() || column < 0 || column >= columns_.Count()) {
    throw EInvalidOperation(text::GridIndexError());
  }
}

std::string TDBGrid::CellText(int row, int column) const {
  CheckCell(row, column);
  std::string text;
  // The current row is read from the live fields so that changes not yet posted show; the other
  // rows come from the cache.
  if (row == CurrentRow()) {
    if (column == selected_index_ && editor_modified_) return editor_text_;
    db::TField* field = columns_[column].Field();
    if (field != nullptr) text = field->DisplayText();
  } else {
    const auto& texts = RowTexts(row);
    if (static_cast<std::size_t>(column) < texts.size())
      text = texts[static_cast<std::size_t>(column)];
  }
  return columns_[column].PopupMemo() ? MemoCellText(std::move(text)) : text;
}

// Draws from the record the dataset stands on, not from a row number. PaintCell therefore makes
// the row's record current before calling it.
void TDBGrid::DefaultDrawColumnCell(const TRect& rect, int, TColumn* column, TGridDrawState) {
  db::TField* field = column != nullptr ? column->Field() : nullptr;
  std::string text = field != nullptr ? field->DisplayText() : std::string();
  if (column != nullptr && column->PopupMemo()) text = MemoCellText(std::move(text));
  canvas_.TextRect(rect, rect.left + 2, rect.top + 2, text);
}

std::optional<TMemoPopup> TDBGrid::MemoPopup() {
  db::TDataSet* ds = DataSet();
  if (ds == nullptr || !link_.Active() || selected_index_ < 0 ||
      selected_index_ >= columns_.Count() || !columns_[selected_index_].PopupMemo()) {
    return std::nullopt;
  }
  if (ds->IsEmpty() && ds->State() != db::dsInsert) return std::nullopt;
  const TColumn& column = columns_[selected_index_];
  db::TField* field = column.Field();
  TMemoPopup::Entry entry;
  // If the cell cannot be edited, entry stays empty and the pop-up has no function to hand text
  // back through.
  if (CanEditCell()) {
    const int at = selected_index_;
    entry = [this, at](const std::string& text) {
      // The selection or the right to edit may have changed since the pop-up was made, so both are
      // tested again. False tells the caller that the text was not taken.
      if (selected_index_ != at || !CanEditCell() || !link_.Edit()) return false;
      DiscardEditor();
      SelectedField()->SetText(text);
      return true;
    };
  }
  return TMemoPopup(field != nullptr ? field->DisplayText() : std::string(), column.PopupHeight(),
                    0, std::move(entry));
}

TCellPaint TDBGrid::PaintCell(int row, int column) {
  CheckCell(row, column);
  bool selected = row == CurrentRow() && column == selected_index_;
  bool marked = options_.Contains(TDBGridOption::dgMultiSelect) &&
                selected_rows_.Find(row_marks_[static_cast<std::size_t>(row)]);
  TGridDrawState state;
  if (selected || marked) state.Include(TGridDrawStateItem::gdSelected);
  if (selected && Focused()) state.Include(TGridDrawStateItem::gdFocused);
  TColumn* col = &columns_[column];
  bool highlight = state.Contains(TGridDrawStateItem::gdSelected);
  // Starts each cell from fresh colours, so what a draw handler set for the previous cell does not
  // carry over.
  canvas_.Reset(highlight ? clHighlight : col->Color(), highlight ? kHighlightText : clWindowText,
                false);
  TRect rect;
  auto paint = [&] {
    // The canvas keeps only the last text drawn, so the handler runs second and can replace the
    // default text.
    if (default_drawing_) DefaultDrawColumnCell(rect, column, col, state);
    if (OnDrawColumnCell) OnDrawColumnCell(this, rect, column, col, state);
  };
  if (row == CurrentRow()) {
    paint();
  } else {
    // Fields show only the dataset's current record, so any other row is painted while the dataset
    // stands on its bookmark.
    detail::AtRecord(*DataSet(), row_marks_[static_cast<std::size_t>(row)], paint);
  }
  TCellPaint result{canvas_.Text(), canvas_.Brush().color, canvas_.Font().color,
                    canvas_.Font().bold};
  if (row == CurrentRow() && column == selected_index_ && editor_modified_) {
    result.text = editor_text_;
  }
  return result;
}

void TDBGrid::SetSelectedIndex(int index) {
  if (columns_.Count() == 0) {
    selected_index_ = 0;
    return;
  }
  // Clamping lets KeyDown pass selected_index_ - 1 or + 1 without a test: -1 becomes 0.
  index = std::clamp(index, 0, columns_.Count() - 1);
  // An invisible column passes the selection on to the next visible one.
  int target = -1;
  for (int i = index; i < columns_.Count() && target < 0; ++i) {
    if (columns_[i].Visible()) target = i;
  }
  // Nothing visible at or after the index, so the search turns left. With columns 2 and 3 of 0 to
  // 3 hidden, index 2 selects column 1.
  for (int i = index - 1; i >= 0 && target < 0; --i) {
    if (columns_[i].Visible()) target = i;
  }
  if (target < 0 || target == selected_index_) return;
  // Must run before selected_index_ changes, because WriteEditor finds its field through it. If
  // the field refuses the text by throwing, the selection stays.
  WriteEditor();
  if (OnColExit) OnColExit(this);
  selected_index_ = target;
  if (OnColEnter) OnColEnter(this);
}

db::TField* TDBGrid::SelectedField() const {
  if (selected_index_ < 0 || selected_index_ >= columns_.Count()) return nullptr;
  return columns_[selected_index_].Field();
}

// Counts visible columns only, so the result can be smaller than the column count and is no bound
// for column indexes.
int TDBGrid::FieldCount() const {
  int count = 0;
  for (int i = 0; i < columns_.Count(); ++i) count += columns_[i].Visible() ? 1 : 0;
  return count;
}

// Only tests and changes nothing; a caller that goes on to write must still call link_.Edit().
bool TDBGrid::CanEditCell() const {
  if (!options_.Contains(TDBGridOption::dgEditing) || read_only_ || link_.ReadOnly()) return false;
  if (selected_index_ < 0 || selected_index_ >= columns_.Count()) return false;
  if (columns_[selected_index_].ReadOnly()) return false;
  db::TField* field = SelectedField();
  return field != nullptr && !field->ReadOnly() && DataSet()->CanModify();
}

void TDBGrid::WriteEditor() {
  if (!editor_modified_) return;
  // The modified flag is cleared only after SetText returns, so text that makes it throw stays
  // pending.
  if (db::TField* field = SelectedField()) field->SetText(editor_text_);
  editor_modified_ = false;
}

void TDBGrid::DiscardEditor() {
  editor_modified_ = false;
  editor_text_.clear();
}

void TDBGrid::MoveToRow(int row) {
  CheckCell(row, std::max(selected_index_, 0));
  db::TDataSet* ds = DataSet();
  // During an insert the dataset stands on the new record, so it must move even when the row
  // equals current_row_.
  if (ds->State() == db::dsInsert || row != current_row_) {
    ds->GotoBookmark(row_marks_[static_cast<std::size_t>(row)]);
  }
}

void TDBGrid::DeleteRows() {
  db::TDataSet* ds = DataSet();
  if (ds == nullptr || !link_.Active() || read_only_ || !ds->CanModify() || ds->IsEmpty()) return;
  bool several = options_.Contains(TDBGridOption::dgMultiSelect) && selected_rows_.Count() > 1;
  if (options_.Contains(TDBGridOption::dgConfirmDelete)) {
    std::string question =
        several ? text::DeleteSelectedRecordsQuestion() : text::DeleteRecordQuestion();
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) return;
  }
  // As soon as one row is marked, the marks decide what is deleted. The plural question needs at
  // least two.
  if (options_.Contains(TDBGridOption::dgMultiSelect) && selected_rows_.Count() > 0) {
    selected_rows_.Delete();
  } else {
    ds->Delete();
  }
}

void TDBGrid::UserTitleClick(int column) {
  CheckUserCanUse("click");
  if (column < 0 || column >= columns_.Count()) throw EInvalidOperation(text::GridIndexError());
  if (!TakeUserFocus()) return;
  if (options_.Contains(TDBGridOption::dgTitles) && OnTitleClick) OnTitleClick(&columns_[column]);
}

void TDBGrid::UserCellClick(int row, int column, TShiftState shift) {
  CheckUserCanUse("click");
  CheckCell(row, column);
  if (!TakeUserFocus()) return;
  // The row moves before the column, so marking and OnCellClick see the clicked record. A hidden
  // column passes the selection on, which is why the event gets the selected column and not the
  // clicked one.
  MoveToRow(row);
  SetSelectedIndex(column);
  if (options_.Contains(TDBGridOption::dgMultiSelect)) {
    if (HasShift(shift, TShiftState::Ctrl)) {
      selected_rows_.SetCurrentRowSelected(!selected_rows_.CurrentRowSelected());
    } else {
      // A plain click clears all marks and does not mark the clicked row; only Ctrl toggles a
      // mark.
      selected_rows_.Clear();
    }
  }
  if (OnCellClick) OnCellClick(&columns_[selected_index_]);
}

void TDBGrid::UserDblClick(int row, int column) {
  UserCellClick(row, column);
  DblClick();
}

// Accepts a title or a field name and returns the leftmost column that matches either.
int TDBGrid::ColumnByCaption(const std::string& caption) const {
  for (int i = 0; i < columns_.Count(); ++i) {
    if (columns_[i].Title().Caption() == caption || columns_[i].FieldName() == caption) return i;
  }
  throw EUiError(text::HasNo(Name(), ClassName(), "column", caption));
}

// Splits off the first word as the verb and numbers rows from 1. "cell 2 Unit price" clicks row
// index 1 in the column "Unit price", as all text after the second space is the caption.
void TDBGrid::UserPick(const std::string& item) {
  std::size_t space = item.find(' ');
  std::string verb = item.substr(0, space);
  std::string rest = space == std::string::npos ? std::string() : item.substr(space + 1);
  auto row_of = [&](const std::string& number) {
    // atoi gives 0 for text that is no number, so the row becomes -1 and is refused like one out
    // of range.
    int row = std::atoi(number.c_str()) - 1;
    if (row < 0 || row >= RowCount()) {
      throw EUiError(text::NoRow(Name(), ClassName(), number));
    }
    return row;
  };
  if (verb == "title") {
    UserTitleClick(ColumnByCaption(rest));
  } else if (verb == "row") {
    UserCellClick(row_of(rest), selected_index_);
  } else if (verb == "cell") {
    std::size_t second = rest.find(' ');
    UserCellClick(row_of(rest.substr(0, second)),
                  ColumnByCaption(second == std::string::npos ? "" : rest.substr(second + 1)));
  } else if (verb == "select") {
    UserCellClick(row_of(rest), selected_index_, TShiftState::Ctrl);
  } else if (verb == "dblclick") {
    UserDblClick(row_of(rest), selected_index_);
  } else {
    throw EUiError(text::CannotDo(Name(), ClassName(), item));
  }
}

void TDBGrid::KeyDown(Word& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  db::TDataSet* ds = DataSet();
  // The inherited handler runs first and may use up the key by setting it to 0.
  if (key == 0 || ds == nullptr || !link_.Active()) return;
  switch (key) {
    case VK_UP:
      ds->Prior();
      break;
    case VK_DOWN:
      ds->Next();
      break;
    case VK_LEFT:
      // While text is being typed, the column keys do not leave the cell, though they are still
      // used up.
      if (!editor_modified_) SetSelectedIndex(selected_index_ - 1);
      break;
    case VK_RIGHT:
      if (!editor_modified_) SetSelectedIndex(selected_index_ + 1);
      break;
    case VK_HOME:
      if (!editor_modified_) SetSelectedIndex(0);
      break;
    case VK_END:
      if (!editor_modified_) SetSelectedIndex(columns_.Count() - 1);
      break;
    case VK_DELETE:
      if (HasShift(shift, TShiftState::Ctrl)) DeleteRows();
      break;
    default:
      return;
  }
  // Zero marks the key as used. Keys that take the default branch return earlier and keep their
  // value.
  key = 0;
}

void TDBGrid::KeyPress(char32_t& key) {
  TWinControl::KeyPress(key);
  if (key == 0 || DataSet() == nullptr || !link_.Active()) return;
  if (key == U'\r') {
    WriteEditor();
    key = 0;
    return;
  }
  if (key == 0x1B) {
    // The first Escape drops only the typed text; the next one cancels the record's edit.
    if (editor_modified_)
      DiscardEditor();
    else if (link_.Editing())
      DataSet()->Cancel();
    key = 0;
    return;
  }
  // Backspace (8) is the one remaining control character that goes on to edit the cell.
  if (key != 8 && key < U' ') return;
  // A memo edits in its pop-up only.
  if (!CanEditCell() || columns_[selected_index_].PopupMemo() || !link_.Edit()) {
    Application().Beep();
    return;
  }
  // The first key replaces the cell's text, as the editor opens with the
  // whole text selected.
  std::u32string chars = editor_modified_ ? detail::ToChars(editor_text_) : std::u32string();
  if (key == 8) {
    // Backspace in an untouched cell shortens the field's own text, so "abc" becomes "ab". Working
    // on char32_t removes a whole code point, not one byte of it.
    if (!editor_modified_) chars = detail::ToChars(SelectedField()->Text());
    if (!chars.empty()) chars.pop_back();
  } else {
    chars.push_back(key);
  }
  editor_text_ = detail::FromChars(chars);
  editor_modified_ = true;
  key = 0;
}

void TDBGrid::DoExit() {
  try {
    WriteEditor();
  } catch (...) {
    // The typed text is still pending after the failure, so the focus returns to the cell.
    // Rethrowing also skips the inherited DoExit.
    if (CanFocus()) SetFocus();
    throw;
  }
  TWinControl::DoExit();
}

void TDBGrid::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  out.Number("rows", RowCount());
  // Rows are numbered from 1 as in UserPick, and 0 means that no row is current.
  out.Number("row", CurrentRow() + 1);
  if (selected_index_ < columns_.Count()) {
    out.Value("column", columns_[selected_index_].Title().Caption());
  }
  if (options_.Contains(TDBGridOption::dgMultiSelect)) {
    out.Number("selcount", const_cast<TBookmarkList&>(selected_rows_).Count());
  }
  if (read_only_) out.Flag("readonly");
}

}  // namespace vcl
