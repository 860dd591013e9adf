// The control grid.
#include "vcl/dbcgrids.h"

#include <cstdlib>

#include "data_rows.h"
#include "vcl/dump.h"
#include "vcl/errors.h"

namespace vcl {

void TDBCtrlGrid::GridLink::DataSetChanged() {
  if (!detail::ReadingRows(DataSet())) grid_.FollowCurrent();
}

void TDBCtrlGrid::GridLink::DataSetScrolled(int) { grid_.FollowCurrent(); }

TDBCtrlGrid::TDBCtrlGrid() {
  SetTabStop(true);
  panel_ = Create<TPanel>(*this, "");
  panel_->SetParent(this);
  panel_->SetBevelOuter(TBevelCut::bvNone);
}

TDBCtrlGrid::~TDBCtrlGrid() = default;

int TDBCtrlGrid::RecordCount() const {
  db::TDataSet* ds = link_.DataSet();
  return ds != nullptr && link_.Active() ? ds->RecordCount() : 0;
}

int TDBCtrlGrid::CurrentRecord() const {
  db::TDataSet* ds = link_.DataSet();
  if (ds == nullptr || !link_.Active() || ds->IsEmpty()) return -1;
  return ds->RecNo() - 1;
}

// Scrolls the rows on show just enough to keep the current record among them.
void TDBCtrlGrid::FollowCurrent() {
  int current = CurrentRecord();
  if (current < 0) {
    top_ = 0;
    return;
  }
  if (current < top_) top_ = current;
  if (current >= top_ + row_count_) top_ = current - row_count_ + 1;
}

int TDBCtrlGrid::PanelIndex() const {
  int current = CurrentRecord();
  return current < 0 ? -1 : current - top_;
}

void TDBCtrlGrid::SetPanelIndex(int index) {
  int record = top_ + index;
  if (index < 0 || index >= row_count_ || record >= RecordCount()) {
    throw EInvalidOperation(text::GridIndexError());
  }
  link_.DataSet()->SetRecNo(record + 1);
}

std::string TDBCtrlGrid::RowText(int row, const std::string& field_name) const {
  db::TDataSet* ds = link_.DataSet();
  if (ds == nullptr || row < 0 || row >= RecordCount()) {
    throw EInvalidOperation(text::GridIndexError());
  }
  if (row == CurrentRecord()) return ds->FieldByName(field_name).DisplayText();
  std::vector<detail::DataRow> rows;
  int current = -1;
  if (!detail::ReadDataRows(*ds, {field_name}, rows, current)) return "";
  return rows[static_cast<std::size_t>(row)].texts[0];
}

void TDBCtrlGrid::UserPick(const std::string& item) {
  CheckUserCanUse("pick");
  int record = item.compare(0, 4, "row ") == 0 ? std::atoi(item.c_str() + 4) - 1 : -1;
  if (record < 0 || record >= RecordCount()) {
    throw EUiError(text::HasNo(Name(), ClassName(), "", item));
  }
  if (!TakeUserFocus()) return;
  link_.DataSet()->SetRecNo(record + 1);
}

void TDBCtrlGrid::KeyDown(Word& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  db::TDataSet* ds = link_.DataSet();
  if (key == 0 || ds == nullptr || !link_.Active()) return;
  if (key == VK_UP) {
    ds->Prior();
  } else if (key == VK_DOWN) {
    ds->Next();
  } else if (key == VK_INSERT && allow_insert_ && ds->CanModify()) {
    ds->Insert();
  } else if (key == VK_DELETE && HasShift(shift, TShiftState::Ctrl) && allow_delete_ &&
             ds->CanModify() && !ds->IsEmpty()) {
    ds->Delete();
  } else {
    return;
  }
  key = 0;
}

void TDBCtrlGrid::DumpProperties(DumpWriter& out) const {
  out.Number("records", RecordCount());
  out.Number("panelindex", PanelIndex());
}

}  // namespace vcl
