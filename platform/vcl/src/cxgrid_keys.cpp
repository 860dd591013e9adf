// The grid pack's user input: clicks on cells, rows and headers, the keys
// of a view and the scripted picks of a grid.
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "cxgrid_detail.h"
#include "text_detail.h"
#include "vcl/cxgrid.h"
#include "vcl/errors.h"

namespace vcl {

// ---- view: the user ----

TcxCustomGridRecord* TcxGridDBTableView::UserClickedRow(int row) {
  // A view outside a grid skips the permission check and the focus move; its click starts with the
  // row check below.
  if (TcxGrid* grid = Grid()) {
    grid->CheckUserCanUse("click");
    if (!grid->TakeUserFocus()) return nullptr;
    grid->SetFocusedView(this);
  }
  // Checked after the focus has moved, since that may change the rows. CheckRow brings them up to
  // date through RecordCount, so visible can be indexed right after it.
  CheckRow(row);
  return data_->visible[static_cast<std::size_t>(row)];
}

// A null column is a click on the row alone: focus, selection and OnCellClick still follow, but no
// link is started.
void TcxGridDBTableView::UserCellClick(int row, TcxGridDBColumn* column, TShiftState shift) {
  // Focusing may rebuild the rows: what the click needs is taken first.
  TcxCustomGridRecord* record = UserClickedRow(row);
  if (record == nullptr) return;
  bool is_data = record->IsData();
  db::TBookmark mark;
  if (is_data) {
    mark = data_->RecordMark(record->RecordIndex());
  }
  // A link without SingleClick starts from a click on the cell already
  // focused (its editor open). Asked before the focus moves: focusing may
  // rebuild the rows, and a row made anew may take the place of the last.
  const bool cell_was_focused = record == data_->focused && column == focused_column_;
  // A refused record ends the click here, before the focused column or the selection changes.
  if (record != data_->focused) {
    if (!CanFocusRecord(record)) return;
    FocusRow(row);
  }
  if (column != nullptr) SetFocusedColumn(column);
  // The selection holds bookmarks, not row pointers, so it outlasts a rebuild. With A and B
  // selected, a Ctrl click on B leaves A, a Ctrl click on C gives A, B, C, and a plain click on C
  // leaves C alone.
  if (options_.multi_select && is_data) {
    bool was = std::find(selected_.begin(), selected_.end(), mark) != selected_.end();
    if (HasShift(shift, TShiftState::Ctrl)) {
      std::erase(selected_, mark);
      if (!was) selected_.push_back(mark);
    } else {
      selected_ = {mark};
    }
  }
  bool handled = false;
  // The handler gets data_->focused rather than record: FocusRow may have rebuilt the rows, and
  // record would then point to a row that is gone.
  if (OnCellClick) OnCellClick(this, data_->focused, column, shift, handled);
  if (handled || column == nullptr || !is_data || data_->focused == nullptr) return;
  const TcxColumnProperties& p = column->Properties();
  if (p.Kind() != TcxEditKind::HyperLink || !p.OnStartClick) return;
  if (!p.SingleClick() && !cell_was_focused) return;
  if (data_->focused->DisplayTexts(column->Index()).empty()) return;  // no link to click
  p.OnStartClick(this);
}

void TcxGridDBTableView::UserToggleExpanded(int row) {
  TcxCustomGridRecord* record = UserClickedRow(row);
  if (record == nullptr || !record->Expandable()) return;
  // A copy, because the record may not outlive the focus change. A group's key is the path of its
  // group texts, a data record's its bookmark id, so the key still names the row after a rebuild.
  const std::string key = record->Key();
  // The focus has to move first: a data record that isn't focused reads as collapsed, whatever
  // state is stored for it.
  if (record != data_->focused) {
    if (!CanFocusRecord(record)) return;
    FocusRow(row);
  }
  // Focusing may rebuild the rows: the record is found again by its key.
  EnsureRows();
  // If the row is no longer among the visible ones, nothing is toggled.
  for (TcxCustomGridRecord* now : data_->visible) {
    if (now->Key() == key) {
      now->SetExpanded(!now->Expanded());
      return;
    }
  }
}

// A double click first runs as a whole single click, so focus, selection and OnCellClick come
// before OnCellDblClick. OnDblClick follows unless the cell handler sets handled.
void TcxGridDBTableView::UserCellDblClick(int row, TcxGridDBColumn* column) {
  UserCellClick(row, column);
  bool handled = false;
  if (OnCellDblClick) OnCellDblClick(this, data_->focused, column, TShiftState::None, handled);
  if (!handled && OnDblClick) OnDblClick(this);
}

void TcxGridDBTableView::UserHeaderClick(TcxGridDBColumn* column) {
  if (TcxGrid* grid = Grid()) {
    grid->CheckUserCanUse("click");
    if (!grid->TakeUserFocus()) return;
  }
  if (options_.column_sorting && column->Sorting()) {
    // An unsorted or descending column turns ascending, an ascending one descending, so clicks
    // never bring a column back to unsorted.
    TcxDataSortOrder next = column->SortOrder() == TcxDataSortOrder::soAscending
                                ? TcxDataSortOrder::soDescending
                                : TcxDataSortOrder::soAscending;
    // The clicked column becomes the only sorted one outside the groups. Grouped columns keep
    // their order, because the group rows are ordered by it.
    for (const auto& other : columns_) {
      if (other.get() != column && other->GroupIndex() < 0) {
        other->sort_order_ = TcxDataSortOrder::soNone;
      }
    }
    column->SetSortOrder(next);
    // The rows are brought up to date here, so OnColumnHeaderClick already sees the new order.
    EnsureRows();
  }
  if (OnColumnHeaderClick) OnColumnHeaderClick(this, column);
}

bool TcxGridDBTableView::Inserting() const {
  db::TDataSet* ds = DataSet();
  return ds != nullptr && link_.Active() && ds->State() == db::dsInsert;
}

bool TcxGridDBTableView::LeaveInsertedRecord() {
  if (!Inserting()) return false;
  db::TDataSet* ds = DataSet();
  // UpdateRecord has to run before Modified is read, so that what it brings into the record counts
  // as a change. CheckBrowseMode then posts or drops the record, and Modified could no longer tell
  // which. True means there was a change to post.
  ds->UpdateRecord();
  const bool changed = ds->Modified();
  ds->CheckBrowseMode();
  SyncFocusFromDataSet();
  return changed;
}

bool TcxGridDBTableView::UserFocusCell(TcxGridDBColumn* column) {
  if (column == nullptr || !column->Visible() || !column->Focusing()) return false;
  // Outside an insert this is a normal click on the focused row. The answer compares the column
  // afterwards, since the click may have been refused on the way.
  if (!Inserting()) {
    const int row = FocusedRecordIndex();
    if (row < 0) return false;
    UserCellClick(row, column);
    return focused_column_ == column;
  }
  // A record being inserted has no row to click, so the grid checks that UserClickedRow makes are
  // made here.
  if (TcxGrid* grid = Grid()) {
    grid->CheckUserCanUse("click");
    if (!grid->TakeUserFocus()) return false;
    grid->SetFocusedView(this);
  }
  SetFocusedColumn(column);
  return true;
}

bool TcxGridDBTableView::MoveCell(bool forward) {
  auto takes_focus = [](const TcxGridDBColumn* c) { return c->Visible() && c->Focusing(); };
  const int step = forward ? 1 : -1;
  // Without a focused column, a forward move starts at -1 and tries column 0 first. A backward
  // move starts at 0, so the loop ends at once and the move goes on to the row above.
  const int from = focused_column_ != nullptr ? focused_column_->Index() : (forward ? -1 : 0);
  for (int i = from + step; i >= 0 && i < ColumnCount(); i += step) {
    if (takes_focus(Columns(i))) {
      SetFocusedColumn(Columns(i));
      return true;
    }
  }
  // Past the row's last (or before its first) cell: a record being
  // inserted is left, and the move goes on from where it was posted.
  LeaveInsertedRecord();
  const int row = FocusedRecordIndex() + step;
  if (row < 0 || row >= RecordCount()) return false;
  // The column is looked for before the row changes, so a view where no column takes the focus
  // keeps its row. With 3 columns a backward move starts at column 2.
  for (int i = forward ? 0 : ColumnCount() - 1; i >= 0 && i < ColumnCount(); i += step) {
    if (takes_focus(Columns(i))) {
      SetFocusedRecordIndex(row);
      SetFocusedColumn(Columns(i));
      return true;
    }
  }
  return false;
}

// A key set to 0 is used up. Cases that break reach the line that clears it; cases that return
// leave the key to whoever handles it next. OnKeyDown can use up a key the same way before the
// view sees it.
void TcxGridDBTableView::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
  if (key == 0) return;
  int focused = FocusedRecordIndex();
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      // From a record being inserted the move starts where it was posted;
      // one dropped unchanged ends the move.
      if (Inserting()) {
        if (!LeaveInsertedRecord()) break;
        focused = FocusedRecordIndex();
      }
      // At the first or last row nothing moves, yet the key is used up. Without a focused row the
      // index is -1, so Down goes to row 0 and Up does nothing.
      if (key == VK_UP && focused > 0) SetFocusedRecordIndex(focused - 1);
      if (key == VK_DOWN && focused + 1 < RecordCount()) SetFocusedRecordIndex(focused + 1);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (TcxCustomGridRecord* record = FocusedRecord();
          record != nullptr && record->Expandable()) {
        record->SetExpanded(key == VK_RIGHT);
      } else {
        return;
      }
      break;
    case VK_DELETE:
      if (!HasShift(shift, TShiftState::Ctrl)) return;
      DeleteSelection();
      break;
    case VK_RETURN:
      if (!behavior_options_.go_to_next_cell_on_enter) return;
      // The result is ignored, so Enter is used up even when there is no further cell. Tab below
      // is passed on in that case.
      MoveCell(true);
      break;
    case VK_TAB:
      if (!behavior_options_.focus_cell_on_tab || HasShift(shift, TShiftState::Ctrl) ||
          !MoveCell(!HasShift(shift, TShiftState::Shift))) {
        return;
      }
      break;
    default:
      return;
  }
  key = 0;
}

void TcxGrid::KeyDown(Word& key, TShiftState shift) {
  // The base class comes first; if it leaves the key at 0, the view doesn't get it.
  TWinControl::KeyDown(key, shift);
  if (key == 0) return;
  if (TcxGridDBTableView* view = FocusedView()) view->KeyDown(key, shift);
}

// An item is a view name, a verb and the rest. "View1 cell 2 Unit Price" clicks the second row in
// column "Unit Price": the column comes last and is taken whole, so it may hold spaces, while a
// view name may not.
void TcxGrid::UserPick(const std::string& item) {
  auto word = [](std::string& text) {
    const std::size_t space = text.find(' ');
    std::string first = text.substr(0, space);
    text = space == std::string::npos ? std::string() : text.substr(space + 1);
    return first;
  };
  std::string rest = item;
  const std::string view_name = word(rest);
  const std::string verb = word(rest);
  TcxGridDBTableView* view = nullptr;
  // Searches the levels depth first and stops at the first view of that name. It is a
  // std::function because it calls itself.
  std::function<void(TcxGridLevel&)> find = [&](TcxGridLevel& level) {
    for (int i = 0; view == nullptr && i < level.Count(); ++i) {
      TcxGridDBTableView* v = level.Items(i).GridView();
      if (v != nullptr && v->Name() == view_name) view = v;
      find(level.Items(i));
    }
  };
  find(Levels());
  if (view == nullptr) throw EUiError(text::HasNo(Name(), ClassName(), "view", view_name));
  auto column_of = [&](const std::string& name) {
    for (int c = 0; c < view->ColumnCount(); ++c) {
      TcxGridDBColumn* col = view->Columns(c);
      if (col->Caption() == name || col->FieldName() == name) return col;
    }
    throw EUiError(text::HasNo(view->Name(), view->ClassName(), "column", name));
  };
  auto row_of = [&](const std::string& number) {
    // Rows count from 1 in an item, so "3" is row 2. Text that isn't a number gives 0 from atoi,
    // then -1, and is refused.
    const int row = std::atoi(number.c_str()) - 1;
    if (row < 0 || row >= view->RecordCount()) {
      throw EUiError(text::NoRow(view->Name(), view->ClassName(), number));
    }
    return row;
  };
  if (FocusedView() != view) SetFocusedView(view);
  if (verb == "focus" && rest.empty()) {
    // A click into the view, also when it has no rows: the focus above.
  } else if (verb == "focus") {
    if (!view->UserFocusCell(column_of(rest))) {
      throw EUiError(text::CannotDo(view->Name(), view->ClassName(), item));
    }
  } else if (verb == "row") {
    view->UserCellClick(row_of(rest), view->FocusedColumn());
  } else if (verb == "expand") {
    view->UserToggleExpanded(row_of(rest));
  } else if (verb == "select") {
    // Sent as a Ctrl click: with multi-select on, selecting the same data row twice takes it out
    // again.
    view->UserCellClick(row_of(rest), view->FocusedColumn(), TShiftState::Ctrl);
  } else if (verb == "button" && rest.starts_with("new ")) {
    if (!view->UserNewItemRowButtonClick(column_of(rest.substr(4)))) {
      throw EUiError(text::CannotDo(view->Name(), view->ClassName(), item));
    }
  } else if (verb == "dblclick") {
    // word cuts the row number off rest, so this has to run before rest is read as the column.
    const int row = row_of(word(rest));
    view->UserCellDblClick(row, column_of(rest));
  } else if (verb == "cell" || verb == "button") {
    const int row = row_of(word(rest));
    TcxGridDBColumn* column = column_of(rest);
    if (verb == "cell") {
      view->UserCellClick(row, column);
    } else if (!view->UserButtonClick(row, column)) {
      throw EUiError(text::CannotDo(view->Name(), view->ClassName(), item));
    }
  } else if (verb == "edit" && rest.find('=') != std::string::npos) {
    // The first equals sign splits the item: "Note=a=b" puts "a=b" into Note. An empty value is
    // allowed.
    const std::size_t equals = rest.find('=');
    if (!view->UserEditValue(column_of(rest.substr(0, equals)), rest.substr(equals + 1))) {
      throw EUiError(text::CannotDo(view->Name(), view->ClassName(), item));
    }
  } else {
    throw EUiError(text::CannotDo(Name(), ClassName(), item));
  }
}

}  // namespace vcl
