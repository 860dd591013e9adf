// The grid pack's data and rows: the records a view lists, in its order
// and groups, their values, summaries, focus and selection.
#include <algorithm>
#include <functional>

#include "cxgrid_detail.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "text_detail.h"
#include "vcl/cxgrid.h"
#include "vcl/cxlocalizer.h"
#include "vcl/dialogs.h"
#include "vcl/errors.h"

namespace vcl {

using detail::CompareValues;
using detail::IsDate;
using detail::IsNumber;
using detail::SameName;
using detail::SplitNames;

namespace detail {

// Empty parts are left out and order is kept: "ID;;Name;" gives ID and Name. Names are not
// trimmed, so a space after a semicolon stays part of the name.
std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // After a trailing semicolon start equals the size; find then returns npos and the loop ends on
  // an empty name.
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    std::string name = names.substr(start, end == std::string::npos ? end : end - start);
    if (!name.empty()) out.push_back(name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

// Field names are compared without regard to case.
bool SameName(const std::string& a, const std::string& b) { return rtl::SameText(a, b); }

bool IsDate(const TcxVariant& v) { return v.Type() == rtl::varDate; }

// A number the summaries add up: an integer or a float other than a date.
bool IsNumber(const TcxVariant& v) { return v.IsInteger() || (v.IsFloat() && !IsDate(v)); }

// Orders values as the view sorts them: Null first, then numbers and dates
// by value, texts by their characters.
int CompareValues(const TcxVariant& a, const TcxVariant& b) {
  // Two empty values count as equal here. Callers that must not match on empty values, such as the
  // master and detail filter, have to test for them.
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) {
    return a.IsNullOrEmpty() == b.IsNullOrEmpty() ? 0 : (a.IsNullOrEmpty() ? -1 : 1);
  }
  bool numeric_a = IsNumber(a) || IsDate(a) || a.Type() == rtl::varBoolean;
  bool numeric_b = IsNumber(b) || IsDate(b) || b.Type() == rtl::varBoolean;
  // Numbers, dates and booleans share one scale. If just one side is numeric, both compare as
  // text: 9 comes before 10 as numbers, but the number 10 comes before the text "9".
  if (numeric_a && numeric_b) {
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string x = a.ToText(), y = b.ToText();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace detail

// ---- records ----

bool TcxCustomGridRecord::Expandable() const {
  // A group row can be expanded at any time, a data record only when the view's level has levels
  // below it.
  if (!IsData()) return true;
  return view_.Level() != nullptr && view_.Level()->Count() > 0;
}

bool TcxCustomGridRecord::Expanded() const {
  if (!Expandable()) return false;
  if (!IsData() && view_.OptionsData().groups_always_expanded) return true;
  // The detail views list the rows of the focused record alone, so another data record reads as
  // collapsed. Its stored state is kept and counts again once it is focused.
  if (IsData() && !Focused()) return false;
  // A row without an entry is collapsed. Looking it up with find keeps the question from adding an
  // entry.
  auto found = view_.expanded_.find(Key());
  return found != view_.expanded_.end() && found->second;
}

void TcxCustomGridRecord::Expand(bool recursive) {
  // The state is stored in the view under the row's key, not in the row, so it survives a rebuild
  // that makes the rows anew.
  if (Expandable()) view_.expanded_[Key()] = true;
  if (recursive) {
    for (TcxCustomGridRecord* child : children_) child->Expand(true);
  }
  // Rows that are not valid need no layout now: BuildRows lays them out when they are next used.
  if (view_.data_ && view_.data_->valid) view_.data_->Relayout();
  if (recursive && IsData() && Focused()) {
    // The detail views list this record's rows now: each of them expands.
    TcxGridLevel* level = view_.Level();
    for (int i = 0; level != nullptr && i < level->Count(); ++i) {
      TcxGridDBTableView* detail = level->Items(i).GridView();
      // The count is asked again on each pass, because expanding a group row can bring more rows
      // into the list.
      for (int r = 0; detail != nullptr && r < detail->RecordCount(); ++r) {
        detail->Records(r)->Expand(true);
      }
    }
  }
}

// With recursive set, the inner groups are stored as collapsed too, so they stay closed when the
// outer one is opened again. Detail views are not touched.
void TcxCustomGridRecord::Collapse(bool recursive) {
  if (Expandable()) view_.expanded_[Key()] = false;
  if (recursive) {
    for (TcxCustomGridRecord* child : children_) child->Collapse(true);
  }
  if (view_.data_ && view_.data_->valid) view_.data_->Relayout();
}

// Group keys begin with the separator character and data keys with "#", so the two kinds cannot
// clash in the one map of expanded states.
std::string TcxCustomGridRecord::Key() const {
  if (!IsData()) return group_key_;
  return "#" + std::to_string(view_.data_->RecordMark(record_index_).id);
}

TcxVariant TcxCustomGridRecord::Values(int column_index) const {
  if (!IsData()) {
    // A group row has a value in its own group column and Null in the others.
    return group_column_ != nullptr && group_column_->Index() == column_index ? group_value_
                                                                              : TcxVariant::Null();
  }
  return view_.DataValue(record_index_, column_index);
}

std::string TcxCustomGridRecord::DisplayTexts(int column_index) const {
  if (!IsData()) {
    return group_column_ != nullptr && group_column_->Index() == column_index ? group_text_ : "";
  }
  return view_.DataDisplayText(record_index_, column_index);
}

std::string TcxCustomGridRecord::GroupText() const {
  if (IsData() || group_column_ == nullptr) return "";
  // With caption City, text Paris and two summaries that read 3 and 120, the result is "City :
  // Paris (3, 120)". Without summary text the brackets are left out.
  std::string text = group_column_->Caption() + " : " + group_text_;
  std::string summaries;
  for (const TcxSummaryItem& item : view_.group_items_) {
    if (!summaries.empty()) summaries += ", ";
    summaries += view_.SummaryText(item, data_records_);
  }
  if (!summaries.empty()) text += " (" + summaries + ")";
  return text;
}

TcxCustomGridRecord* TcxCustomGridRecord::Children(int index) const {
  if (index < 0 || index >= ChildCount()) throw EListError(text::ListIndexError(index));
  return children_[static_cast<std::size_t>(index)];
}

bool TcxCustomGridRecord::Focused() const { return view_.FocusedRecord() == this; }

bool TcxCustomGridRecord::Selected() const {
  // Each step searches the selection and the records again, so asking this for many rows of a
  // large view is costly.
  for (int i = 0; i < view_.SelectedRecordCount(); ++i) {
    if (view_.SelectedRecords(i) == this) return true;
  }
  return false;
}

void TcxCustomGridRecord::Focus() {
  // A negative index means the record is not among the visible rows, and then the call does
  // nothing.
  if (index_ >= 0) view_.SetFocusedRecordIndex(index_);
}

// ---- view: data ----

void TcxGridDBTableView::ViewLink::ActiveChanged() {
  // The stored bookmarks belong to the dataset as it was open before, so they are dropped before
  // the rows are.
  view_.selected_.clear();
  view_.Invalidate();
  view_.InvalidateDetails();
  view_.SyncFocusLater();
}

void TcxGridDBTableView::ViewLink::DataSetChanged() {
  // Notices that arrive while the rows are being read are ignored; otherwise reading them would
  // invalidate the very list being built.
  if (detail::ReadingRows(DataSet())) return;
  view_.Invalidate();
  view_.InvalidateDetails();
  // The record may have moved with the change (Last, GotoBookmark, Delete).
  view_.SyncFocusLater();
}

bool TcxGridDBTableView::FocusUnheard() const {
  // Detail levels count as listeners, because the rows they show depend on the focused record.
  return !OnFocusedRecordChanged && (level_ == nullptr || level_->Count() == 0);
}

void TcxGridDBTableView::SyncFocusLater() {
  // Rows that nobody hears about are read when they are first used.
  if (FocusUnheard()) {
    // EnsureRows picks this flag up and moves the focus once the rows have been built.
    focus_pending_ = true;
    return;
  }
  SyncFocusFromDataSet();
}

// A scroll leaves the rows valid, so only the focus follows. The distance isn't needed, as the
// record is found by its bookmark.
void TcxGridDBTableView::ViewLink::DataSetScrolled(int) { view_.SyncFocusFromDataSet(); }

void TcxGridDBTableView::ViewLink::RecordChanged(const db::TField*) {
  Data& data = *view_.data_;
  // A record being inserted is not in the list, so there is nothing to refresh. For a listed
  // record the whole row is read again, but order, groups and filter stay as they are until the
  // next build.
  if (!data.valid || DataSet()->State() == db::dsInsert) return;
  db::TBookmark here = DataSet()->GetBookmark();
  for (Data::Record& record : data.all) {
    if (record.row.bookmark == here) {
      record.row = detail::ReadCurrentRow(*DataSet(), data.fields);
      record.read = true;
      break;
    }
  }
}

// The place of a name in this list is its slot: the index of its value and text in each row read.
// A name asked for twice gets one slot, whatever its case.
std::vector<std::string> TcxGridDBTableView::ReadFieldNames() const {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    if (name.empty()) return;
    for (const std::string& have : names) {
      if (SameName(have, name)) return;
    }
    names.push_back(name);
  };
  for (const auto& column : columns_) add(column->FieldName());
  for (const std::string& name : SplitNames(key_field_names_)) add(name);
  for (const std::string& name : SplitNames(detail_key_field_names_)) add(name);
  for (const std::string& name : SplitNames(master_key_field_names_)) add(name);
  // The fields of this view's records that its detail views are keyed on.
  for (int i = 0; level_ != nullptr && i < level_->Count(); ++i) {
    if (const TcxGridDBTableView* detail = level_->Items(i).GridView()) {
      for (const std::string& name : SplitNames(detail->master_key_field_names_)) add(name);
    }
  }
  return names;
}

// Answers for the fields of the last build. -1 means the name has no slot, which callers treat as
// Null or empty text.
int TcxGridDBTableView::FieldSlot(const std::string& name) const {
  const auto& fields = data_->fields;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i], name)) return static_cast<int>(i);
  }
  return -1;
}

void TcxGridDBTableView::EnsureRows() const {
  if (data_->valid) return;
  BuildRows();
  if (focus_pending_) {
    // Cleared before the focus is synced. BuildRows has already set valid, so the EnsureRows
    // inside SyncFocusFromDataSet returns at once instead of starting over.
    focus_pending_ = false;
    // The rows are new: no earlier record is the focused one.
    data_->focused = nullptr;
    const_cast<TcxGridDBTableView*>(this)->SyncFocusFromDataSet();
  }
}

// Works in order: list the dataset's records, keep those of the master's record, sort them, make
// the rows, lay them out, find the focus. Three lists connect the numbers: all holds every listed
// record, records maps a record index of the view to its place in all, and by_record maps the same
// index to its row.
void TcxGridDBTableView::BuildRows() const {
  Data& data = *data_;
  auto* self = const_cast<TcxGridDBTableView*>(this);
  db::TDataSet* ds = DataSet();
  std::vector<std::string> fields = ReadFieldNames();
  // Without an open dataset the steps below still run on empty lists, so the view ends up valid
  // and without rows.
  if (ds == nullptr || !link_.Active()) {
    data.all.clear();
    data.dataset = nullptr;
    data.found.clear();
  } else {
    // The records are listed by their bookmarks and read where they are
    // needed; the new ones take the room of the last ones.
    int current = -1;
    std::vector<db::TBookmark> marks;
    // Compared before data.dataset and data.fields are overwritten below, since it asks about the
    // last build.
    const bool same_fields = fields == data.fields && data.dataset == ds;
    std::vector<db::TField*> found = detail::FindFields(*ds, fields);
    // A field's OnGetText handler may read other fields or fail: the texts
    // of a dataset with one are read when the records are listed, as they
    // are now.
    const bool handled = std::any_of(found.begin(), found.end(), [](const db::TField* field) {
      return field != nullptr && field->OnGetText;
    });
    if (detail::ReadRecordMarks(*ds, marks, current)) {
      data.all.resize(marks.size());
      for (std::size_t i = 0; i < marks.size(); ++i) {
        data.all[i].row.bookmark = marks[i];
        data.all[i].index = static_cast<int>(i);
        // The reused storage still holds the values of the last listing; this mark makes them
        // count as unread.
        data.all[i].read = false;
      }
      data.dataset = ds;
      data.found = std::move(found);
      try {
        for (std::size_t i = 0; handled && i < data.all.size(); ++i) data.Row(i);
      } catch (...) {
        // Rows read only in part are no record's.
        data.all.clear();
        // valid is still false at this point, so the next use of the rows lists the records again.
        throw;
      }
    } else {
      // The records as last listed; rows read before keep what they read
      // unless the fields changed, the edited record is read as it is now.
      // Records listed from another dataset are none of this one's.
      if (data.dataset != ds) data.all.clear();
      if (!same_fields) {
        for (Data::Record& record : data.all) record.read = false;
      }
      if (ds->State() == db::dsEdit) {
        db::TBookmark here = ds->GetBookmark();
        for (Data::Record& record : data.all) {
          if (record.row.bookmark == here) {
            record.row = detail::ReadCurrentRow(*ds, fields);
            record.read = true;
          }
        }
      }
      data.dataset = ds;
      data.found = std::move(found);
    }
  }
  // FieldSlot answers from this list, so it has to be in place before the filter, the order and
  // the groups below ask for slots.
  data.fields = std::move(fields);

  // A detail view lists the records that belong to its master's focused one.
  data.records.clear();
  TcxGridDBTableView* master = MasterView();
  std::vector<std::string> detail_keys = SplitNames(detail_key_field_names_);
  std::vector<TcxVariant> wanted;
  bool filtered = master != nullptr && !detail_keys.empty();
  if (filtered) {
    // Asking the master for its focus builds the master's rows first if they are out of date.
    TcxCustomGridRecord* focus = master->FocusedRecord();
    std::vector<std::string> master_keys = SplitNames(master_key_field_names_);
    // If the master has no focused data record, or the two key lists differ in length, wanted
    // stays empty and this view lists nothing. Otherwise wanted has one value for each detail key,
    // which keeps wanted[k] in range below.
    if (focus != nullptr && focus->IsData() && master_keys.size() == detail_keys.size()) {
      const auto& values = master->data_->RecordRow(focus->RecordIndex()).values;
      for (const std::string& key : master_keys) {
        int slot = master->FieldSlot(key);
        wanted.push_back(slot >= 0 ? values[static_cast<std::size_t>(slot)] : TcxVariant::Null());
      }
    }
  }
  std::vector<int> key_slots;
  for (const std::string& key : detail_keys) key_slots.push_back(FieldSlot(key));
  for (int i = 0; i < static_cast<int>(data.all.size()); ++i) {
    if (filtered) {
      if (wanted.empty()) continue;
      bool match = true;
      for (std::size_t k = 0; k < key_slots.size() && match; ++k) {
        // All the keys have to match: for a master record with keys 7 and 2, a record with 7 and 3
        // is left out. An empty wanted value matches nothing, although CompareValues calls two
        // empty values equal.
        match = key_slots[k] >= 0 &&
                CompareValues(data.Row(static_cast<std::size_t>(i))
                                  .values[static_cast<std::size_t>(key_slots[k])],
                              wanted[k]) == 0 &&
                !wanted[k].IsNullOrEmpty();
      }
      if (!match) continue;
    }
    data.records.push_back(i);
  }

  // Order: the grouped columns, then the sorted ones in the order they
  // were sorted.
  std::vector<TcxGridDBColumn*> grouped = GroupedColumns();
  std::vector<std::pair<int, bool>> order;  // slot, descending
  for (TcxGridDBColumn* column : grouped) {
    // The grouped columns have to come first, because the rows are later cut into groups by runs
    // of equal neighbours. A grouped column without a sort order is ordered ascending.
    order.push_back(
        {FieldSlot(column->FieldName()), column->SortOrder() == TcxDataSortOrder::soDescending});
  }
  std::vector<TcxGridDBColumn*> sorted;
  for (const auto& column : columns_) {
    if (column->SortOrder() != TcxDataSortOrder::soNone && column->GroupIndex() < 0) {
      sorted.push_back(column.get());
    }
  }
  // The column sorted earliest has the lowest serial and decides first; later ones break its ties.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](auto* a, auto* b) { return a->sort_serial_ < b->sort_serial_; });
  for (TcxGridDBColumn* column : sorted) {
    order.push_back(
        {FieldSlot(column->FieldName()), column->SortOrder() == TcxDataSortOrder::soDescending});
  }
  // The records are numbered in the view's order (without a column to
  // order by, the dataset's).
  const bool ordered =
      std::any_of(order.begin(), order.end(), [](const auto& by) { return by.first >= 0; });
  std::vector<int> positions = data.records;
  if (ordered)
    std::stable_sort(positions.begin(), positions.end(), [&](int a, int b) {
      // The first column that differs decides. Records equal in all of them keep the dataset's
      // order, in a descending sort too, because the sort is stable.
      for (auto [slot, descending] : order) {
        if (slot < 0) continue;
        int c = CompareValues(
            data.Row(static_cast<std::size_t>(a)).values[static_cast<std::size_t>(slot)],
            data.Row(static_cast<std::size_t>(b)).values[static_cast<std::size_t>(slot)]);
        // For values 5 and 3, c is 1: descending puts 5 first, ascending 3. Empty values come
        // first when ascending and last when descending.
        if (c != 0) return descending ? c > 0 : c < 0;
      }
      return false;
    });
  data.records = std::move(positions);

  // Rows: group rows by the grouped columns' values, data rows under them.
  data.groups.clear();
  // Each row is made anew from here on, so a row pointer taken before a build must not be used
  // after it.
  data.data_rows.Reset(data.records.size());
  data.top.clear();
  data.by_record.assign(data.records.size(), nullptr);
  data.focused = nullptr;
  data.new_item = nullptr;
  // Makes the rows for the records from first up to, but not including, last. With City values A,
  // A, B the top call cuts 0 to 2 and 2 to 3 into two groups, and each range is then built one
  // depth further down.
  std::function<std::vector<TcxCustomGridRecord*>(int, int, int, const std::string&)> build =
      [&](int first, int last, int depth, const std::string& prefix) {
        std::vector<TcxCustomGridRecord*> out;
        if (depth < static_cast<int>(grouped.size())) {
          int slot = FieldSlot(grouped[static_cast<std::size_t>(depth)]->FieldName());
          int start = first;
          while (start < last) {
            auto value_of = [&](int r) {
              // A grouped column without a field gives Null for each record, so the whole range
              // becomes one group.
              return slot < 0 ? TcxVariant::Null()
                              : data.RecordRow(r).values[static_cast<std::size_t>(slot)];
            };
            TcxVariant value = value_of(start);
            int end = start + 1;
            while (end < last && CompareValues(value_of(end), value) == 0) ++end;
            auto row =
                std::unique_ptr<TcxCustomGridRecord>(new TcxCustomGridRecord(*self, -1, depth));
            TcxCustomGridRecord* group = row.get();
            // data.groups owns the group rows; top, children_ and out hold plain pointers into it.
            // A group is stored before its children are built, so parents stand before their inner
            // groups.
            data.groups.push_back(std::move(row));
            group->group_column_ = grouped[static_cast<std::size_t>(depth)];
            group->group_value_ = value;
            std::string text = slot < 0
                                   ? std::string()
                                   : data.RecordRow(start).texts[static_cast<std::size_t>(slot)];
            group->group_text_ = group->group_column_->FormatValue(value, text);
            // The key carries the texts of the outer groups, so a 2020 group under Paris and one
            // under Rome keep separate expanded states.
            group->group_key_ = prefix + "\x1f" + group->group_text_;
            // A group at any depth lists all its records itself, so summaries and the focus search
            // need not walk its children.
            for (int r = start; r < end; ++r) group->data_records_.push_back(r);
            group->children_ = build(start, end, depth + 1, group->group_key_);
            out.push_back(group);
            start = end;
          }
          return out;
        }
        // The data rows come in record order; their keys are made when asked.
        out.reserve(static_cast<std::size_t>(last - first));
        for (int r = first; r < last; ++r) {
          // The record is constructed in the room that Reset set aside for as many rows as there
          // are records; by_record and out only point to it.
          new (data.data_rows.Next()) TcxCustomGridRecord(*self, r, depth);
          TcxCustomGridRecord* row = data.data_rows.Placed();
          data.by_record[static_cast<std::size_t>(r)] = row;
          out.push_back(row);
        }
        return out;
      };
  data.top = build(0, static_cast<int>(data.records.size()), 0, "");
  // Set before the layout and the focus search. Asking a data record whether it is expanded can
  // lead through FocusedRecord to EnsureRows, which would start this build again while valid is
  // false.
  data.valid = true;
  data.Relayout();

  // The focus is the dataset's current record when the view lists it.
  if (ds != nullptr && link_.Active() && !ds->IsEmpty() && ds->State() != db::dsInsert) {
    db::TBookmark here = ds->GetBookmark();
    for (std::size_t r = 0; r < data.records.size(); ++r) {
      if (data.Mark(static_cast<std::size_t>(data.records[r])) == here) {
        data.focused = data.by_record[r];
        break;
      }
    }
  }
}

int TcxGridDBTableView::DataRecordCount() const {
  EnsureRows();
  // Counts data records, also those under collapsed groups. RecordCount counts the rows now
  // visible, group rows included.
  return static_cast<int>(data_->records.size());
}

TcxVariant TcxGridDBTableView::DataValue(int record_index, int column_index) const {
  EnsureRows();
  if (record_index < 0 || record_index >= DataRecordCount()) {
    throw EListError(text::ListIndexError(record_index));
  }
  int slot = FieldSlot(Columns(column_index)->FieldName());
  if (slot < 0) return TcxVariant::Null();
  return data_->RecordRow(record_index).values[static_cast<std::size_t>(slot)];
}

void TcxGridDBTableView::SetDataValue(int record_index, int column_index, const TcxVariant& value) {
  EnsureRows();
  if (record_index < 0 || record_index >= DataRecordCount()) {
    throw EListError(text::ListIndexError(record_index));
  }
  int slot = FieldSlot(Columns(column_index)->FieldName());
  if (slot < 0) return;
  // Changes only what the view has read, not the dataset. Sorting and grouping are not redone, and
  // the value is lost when the row is read again. The text is set along with the value because the
  // display text is made from both.
  detail::DataRow& row = data_->RecordRow(record_index);
  row.values[static_cast<std::size_t>(slot)] = value;
  row.texts[static_cast<std::size_t>(slot)] = rtl::VarToStr(value);
}

std::string TcxGridDBTableView::DataDisplayText(int record_index, int column_index) const {
  EnsureRows();
  if (record_index < 0 || record_index >= DataRecordCount()) {
    throw EListError(text::ListIndexError(record_index));
  }
  TcxGridDBColumn* column = Columns(column_index);
  int slot = FieldSlot(column->FieldName());
  if (slot < 0) return "";
  const detail::DataRow& row = data_->RecordRow(record_index);
  return column->FormatValue(row.values[static_cast<std::size_t>(slot)],
                             row.texts[static_cast<std::size_t>(slot)]);
}

int TcxGridDBTableView::RecordCount() const {
  EnsureRows();
  return static_cast<int>(data_->visible.size());
}

TcxCustomGridRecord* TcxGridDBTableView::Records(int index) const {
  CheckRow(index);
  return data_->visible[static_cast<std::size_t>(index)];
}

void TcxGridDBTableView::CheckRow(int row) const {
  // RecordCount builds the rows if needed, so after this check a caller can index visible
  // directly.
  if (row < 0 || row >= RecordCount()) throw EInvalidOperation(text::GridIndexError());
}

void TcxGridDBTableView::FullExpand() { SetGroupsExpanded(true); }

void TcxGridDBTableView::FullCollapse() { SetGroupsExpanded(false); }

void TcxGridDBTableView::SetGroupsExpanded(bool expanded) {
  EnsureRows();
  // Covers the inner groups as well and leaves the states of data records alone. The states are
  // stored first and the layout is done once, not once for each group.
  for (auto& row : data_->groups) expanded_[row->group_key_] = expanded;
  data_->Relayout();
}

// ---- view: summaries ----

TcxVariant TcxGridDBTableView::SummaryValue(const TcxSummaryItem& item,
                                            const std::vector<int>& records) const {
  if (item.column == nullptr) return TcxVariant::Null();
  int slot = FieldSlot(item.column->FieldName());
  double sum = 0;
  std::int64_t count = 0;
  TcxVariant best = TcxVariant::Null();
  // Empty values are left out of everything: 10, Null and 20 give sum 30, count 2 and average 15.
  // Texts and dates are counted but add nothing to the sum.
  for (int r : records) {
    if (slot < 0) break;
    const TcxVariant& v = data_->RecordRow(r).values[static_cast<std::size_t>(slot)];
    if (v.IsNullOrEmpty()) continue;
    ++count;
    if (IsNumber(v)) sum += v.AsDouble();
    // best starts as Null, so the first value that isn't empty is taken and then replaced by
    // smaller or larger ones.
    if (best.IsNullOrEmpty() ||
        (item.kind == TcxSummaryKind::skMin && CompareValues(v, best) < 0) ||
        (item.kind == TcxSummaryKind::skMax && CompareValues(v, best) > 0)) {
      best = v;
    }
  }
  switch (item.kind) {
    // With no values at all, the sum and the count are 0, while the average, minimum and maximum
    // are Null.
    case TcxSummaryKind::skSum:
      return TcxVariant(sum);
    case TcxSummaryKind::skCount:
      return TcxVariant(count);
    case TcxSummaryKind::skAverage:
      return count > 0 ? TcxVariant(sum / static_cast<double>(count)) : TcxVariant::Null();
    case TcxSummaryKind::skMin:
    case TcxSummaryKind::skMax:
      return best;
    case TcxSummaryKind::skNone:
      break;
  }
  return TcxVariant::Null();
}

std::string TcxGridDBTableView::SummaryText(const TcxSummaryItem& item,
                                            const std::vector<int>& records) const {
  TcxVariant value = SummaryValue(item, records);
  if (value.IsNullOrEmpty()) return "";
  // The smallest or largest value of a date column is itself a date, so the item's format is read
  // as a date format here and as a number format further down.
  if (IsDate(value)) {
    return item.format.empty() ? rtl::DateTimeToStr(value.AsDateTime())
                               : rtl::FormatDateTime(item.format, value.AsDateTime());
  }
  if (!IsNumber(value)) return value.ToText();
  return item.format.empty() ? rtl::FloatToStr(value.AsDouble())
                             : rtl::FormatFloat(item.format, value.AsDouble());
}

TcxVariant TcxGridDBTableView::FooterSummaryValues(int index) const {
  if (index < 0 || index >= static_cast<int>(footer_items_.size())) {
    throw EListError(text::ListIndexError(index));
  }
  EnsureRows();
  // SummaryValue takes record indexes of the view, so the footer passes 0 up to the last one.
  // Records in collapsed groups are included.
  std::vector<int> all(data_->records.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return SummaryValue(footer_items_[static_cast<std::size_t>(index)], all);
}

std::string TcxGridDBTableView::FooterSummaryTexts(int index) const {
  if (index < 0 || index >= static_cast<int>(footer_items_.size())) {
    throw EListError(text::ListIndexError(index));
  }
  EnsureRows();
  std::vector<int> all(data_->records.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return SummaryText(footer_items_[static_cast<std::size_t>(index)], all);
}

std::string TcxGridDBTableView::GroupFooterSummaryTexts(const TcxCustomGridRecord& record,
                                                        int index) const {
  if (index < 0 || index >= static_cast<int>(group_footer_items_.size())) {
    throw EListError(text::ListIndexError(index));
  }
  // A data record has no records of its own to sum up.
  if (record.IsData()) return "";
  return SummaryText(group_footer_items_[static_cast<std::size_t>(index)], record.data_records_);
}

// ---- view: focus and selection ----

TcxCustomGridRecord* TcxGridDBTableView::FocusedRecord() const {
  EnsureRows();
  return data_->focused;
}

int TcxGridDBTableView::FocusedRecordIndex() const {
  TcxCustomGridRecord* focused = FocusedRecord();
  // -1 stands for no focused record; a focused record that isn't among the visible rows also gives
  // a negative index.
  return focused != nullptr ? focused->Index() : -1;
}

bool TcxGridDBTableView::CanFocusRecord(TcxCustomGridRecord* record) {
  bool allow = true;
  if (OnCanFocusRecord) OnCanFocusRecord(this, record, allow);
  return allow;
}

void TcxGridDBTableView::SetFocusedRecordIndex(int index) {
  CheckRow(index);
  TcxCustomGridRecord* row = data_->visible[static_cast<std::size_t>(index)];
  // The row that already has the focus is left alone without asking OnCanFocusRecord.
  if (row == data_->focused || !CanFocusRecord(row)) return;
  FocusRow(index);
}

// Expects a valid index into rows that are up to date, and doesn't ask OnCanFocusRecord; its
// callers do both first.
void TcxGridDBTableView::FocusRow(int index) {
  TcxCustomGridRecord* row = data_->visible[static_cast<std::size_t>(index)];
  if (row->IsData()) {
    // A copy: posting an edited row on the way may rebuild the rows.
    const db::TBookmark mark = data_->RecordMark(row->RecordIndex());
    db::TDataSet* ds = DataSet();
    // The dataset moves only if it isn't at the record yet. While inserting it has to move in any
    // case, as its current record is the new one.
    if (ds->State() == db::dsInsert || ds->GetBookmark() != mark) ds->GotoBookmark(mark);
    // Needed even when the dataset didn't move: after a group row had the focus, the dataset may
    // still stand at this record, and no scroll notice comes.
    SyncFocusFromDataSet();
    return;
  }
  TcxCustomGridRecord* previous = data_->focused;
  data_->focused = row;
  // The dataset stays where it is while a group row is focused. With the mark cleared, going back
  // to the same data record counts as a change and is told.
  focus_mark_ = {};
  if (OnFocusedRecordChanged) OnFocusedRecordChanged(this, previous, row);
  InvalidateDetails();
}

void TcxGridDBTableView::SyncFocusFromDataSet() {
  // Rows rebuilt since the last focus are new objects: the previous one is
  // told only while it still exists.
  bool rebuilt = !data_->valid;
  TcxCustomGridRecord* previous = rebuilt ? nullptr : data_->focused;
  // If a focus was pending, this call has already synced and told it. The mark check below then
  // ends this outer run, so the event isn't raised twice.
  EnsureRows();
  db::TDataSet* ds = DataSet();
  TcxCustomGridRecord* now = nullptr;
  db::TBookmark now_mark;
  if (ds != nullptr && ds->Active() && !ds->IsEmpty() && ds->State() != db::dsInsert) {
    db::TBookmark here = ds->GetBookmark();
    for (std::size_t r = 0; r < data_->records.size(); ++r) {
      if (data_->Mark(static_cast<std::size_t>(data_->records[r])) == here) {
        now = data_->by_record[r];
        now_mark = here;
        break;
      }
    }
  }
  // Set before the early return, since after a rebuild the same record has a new row object.
  data_->focused = now;
  // After a rebuild the row pointers can't be compared, so an unchanged bookmark is enough to say
  // the focus stayed. Without a rebuild the row has to be the same too.
  if (now_mark == focus_mark_ && (rebuilt || now == previous)) return;
  focus_mark_ = now_mark;
  // A record under collapsed groups shows them expanded.
  if (now != nullptr && now->Index() < 0) {
    // Outer and inner groups each list the record, so the whole path down to it is opened.
    for (auto& row : data_->groups) {
      if (std::find(row->data_records_.begin(), row->data_records_.end(), now->RecordIndex()) !=
          row->data_records_.end()) {
        expanded_[row->group_key_] = true;
      }
    }
    data_->Relayout();
  }
  if (OnFocusedRecordChanged) OnFocusedRecordChanged(this, previous, now);
  InvalidateDetails();
}

void TcxGridDBTableView::SetFocusedColumn(TcxGridDBColumn* column) {
  // A column that can't take the focus leaves the focused one as it was; null clears it.
  if (column != nullptr && (!column->Focusing() || !column->Visible())) return;
  focused_column_ = column;
}

int TcxGridDBTableView::SelectedRecordCount() const {
  // Without multi-select the focused row is the selection, even if it is a group row.
  if (!options_.multi_select) {
    TcxCustomGridRecord* focused = FocusedRecord();
    return focused != nullptr ? 1 : 0;
  }
  EnsureRows();
  int count = 0;
  for (int i = 0; i < static_cast<int>(selected_.size()); ++i) {
    // Bookmarks whose record the view no longer lists are not counted.
    count += SelectedRecords(i) != nullptr ? 1 : 0;
  }
  return count;
}

TcxCustomGridRecord* TcxGridDBTableView::SelectedRecords(int index) const {
  if (!options_.multi_select) return index == 0 ? FocusedRecord() : nullptr;
  EnsureRows();
  int seen = 0;
  for (const db::TBookmark& mark : selected_) {
    for (std::size_t r = 0; r < data_->records.size(); ++r) {
      if (data_->Mark(static_cast<std::size_t>(data_->records[r])) == mark) {
        // The index counts only bookmarks that are found, in the order they were selected: with A,
        // B and C selected and B gone, index 1 is C.
        if (seen++ == index) return data_->by_record[r];
        break;
      }
    }
  }
  return nullptr;
}

void TcxGridDBTableView::ClearSelection() { selected_.clear(); }

void TcxGridDBTableView::DeleteSelection() {
  if (!options_.deleting) return;
  db::TDataSet* ds = DataSet();
  if (ds == nullptr || !link_.Active()) return;
  // The bookmarks are collected before anything is deleted, because a deletion can rebuild the
  // rows and end the row pointers.
  std::vector<db::TBookmark> marks;
  for (int i = 0; i < SelectedRecordCount(); ++i) {
    TcxCustomGridRecord* row = SelectedRecords(i);
    if (row != nullptr && row->IsData()) {
      marks.push_back(data_->RecordMark(row->RecordIndex()));
    }
  }
  if (marks.empty()) return;
  if (options_.deleting_confirmation) {
    std::string question =
        cxGetResourceString(marks.size() > 1 ? "GridDeletingSelectedConfirmationText"
                                             : "GridDeletingFocusedConfirmationText");
    if (MessageDlg(question, TMsgDlgType::mtConfirmation, mbOKCancel) != mrOk) return;
  }
  // Cleared before the first deletion, so handlers that run during it don't find half-deleted
  // records in the selection.
  selected_.clear();
  for (const db::TBookmark& mark : marks) {
    if (!ds->BookmarkValid(mark)) continue;
    ds->GotoBookmark(mark);
    ds->Delete();
  }
}

}  // namespace vcl
