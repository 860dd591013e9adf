// The grid pack's grid, levels and table views.
#include "vcl/cxgrid.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "data_rows.h"
#include "rtl/datetime.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "rtl/utf8.h"
#include "text_detail.h"
#include "vcl/comctrls.h"
#include "vcl/cxlocalizer.h"
#include "vcl/dialogs.h"
#include "vcl/dump.h"
#include "vcl/errors.h"
#include "vcl/forms.h"

namespace vcl {

namespace {

std::vector<std::string> SplitNames(const std::string& names) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= names.size()) {
    std::size_t end = names.find(';', start);
    std::string name = names.substr(start, end == std::string::npos ? end : end - start);
    if (!name.empty()) out.push_back(name);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

bool SameName(const std::string& a, const std::string& b) { return rtl::SameText(a, b); }

bool IsDate(const TcxVariant& v) { return v.Type() == rtl::varDate; }

// A number the summaries add up: an integer or a float other than a date.
bool IsNumber(const TcxVariant& v) { return v.IsInteger() || (v.IsFloat() && !IsDate(v)); }

// Orders values as the view sorts them: Null first, then numbers and dates
// by value, texts by their characters.
int CompareValues(const TcxVariant& a, const TcxVariant& b) {
  if (a.IsNullOrEmpty() || b.IsNullOrEmpty()) {
    return a.IsNullOrEmpty() == b.IsNullOrEmpty() ? 0 : (a.IsNullOrEmpty() ? -1 : 1);
  }
  bool numeric_a = IsNumber(a) || IsDate(a) || a.Type() == rtl::varBoolean;
  bool numeric_b = IsNumber(b) || IsDate(b) || b.Type() == rtl::varBoolean;
  if (numeric_a && numeric_b) {
    double x = a.AsDouble(), y = b.AsDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  std::string x = a.ToText(), y = b.ToText();
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

namespace {

// The data rows of a view in one block, made in order at each rebuild
// (placed by the view, which alone may make them) and destroyed together.
class RecordBlock {
 public:
  RecordBlock() = default;
  RecordBlock(const RecordBlock&) = delete;
  RecordBlock& operator=(const RecordBlock&) = delete;
  ~RecordBlock() {
    Clear();
    ::operator delete(storage_);
  }
  // Destroys the rows and makes room for `count`.
  void Reset(std::size_t count) {
    Clear();
    if (count > capacity_) {
      ::operator delete(storage_);
      storage_ = nullptr;
      capacity_ = 0;
      storage_ =
          static_cast<TcxCustomGridRecord*>(::operator new(count * sizeof(TcxCustomGridRecord)));
      capacity_ = count;
    }
  }
  // Where the next row is placed; Placed counts it once it is.
  void* Next() const { return storage_ + size_; }
  TcxCustomGridRecord* Placed() { return storage_ + size_++; }
  std::size_t Size() const { return size_; }
  TcxCustomGridRecord& operator[](std::size_t i) const { return storage_[i]; }
  void Clear() {
    while (size_ > 0) storage_[--size_].~TcxCustomGridRecord();
  }

 private:
  TcxCustomGridRecord* storage_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

}  // namespace

struct TcxGridDBTableView::Data {
  // A record of the dataset as the view lists it: its bookmark, its index in
  // dataset order then, and its values and texts once they are read (the
  // rows on show, sorting, grouping and the summaries read them; the best
  // fit reads the dataset's records without keeping their texts).
  struct Record {
    detail::DataRow row;
    int index = -1;
    bool read = false;
  };

  explicit Data(const TcxGridDBTableView& view) : owner(view) {}
  const TcxGridDBTableView& owner;
  bool valid = false;
  std::vector<std::string> fields;
  db::TDataSet* dataset = nullptr;  // the one the records were listed from
  std::vector<db::TField*> found;   // its fields of `fields` (nullptr: none)
  std::vector<Record> all;          // the dataset's records, in dataset order
  std::vector<int> records;         // the view's data records: indices into `all`
  std::vector<std::unique_ptr<TcxCustomGridRecord>> groups;
  RecordBlock data_rows;  // the data rows, in record order
  std::vector<TcxCustomGridRecord*> top;
  std::vector<TcxCustomGridRecord*> visible;
  std::vector<TcxCustomGridRecord*> by_record;  // the data row of each data record
  TcxCustomGridRecord* focused = nullptr;
  TcxCustomGridRecord* new_item = nullptr;

  const db::TBookmark& Mark(std::size_t i) const { return all[i].row.bookmark; }
  // The bookmark of the view's data record `record` (an index into `records`).
  const db::TBookmark& RecordMark(int record) const {
    return Mark(static_cast<std::size_t>(records[static_cast<std::size_t>(record)]));
  }
  // The dataset the records were listed from while the view still shows it.
  db::TDataSet* Listed() const {
    return dataset != nullptr && owner.DataSet() == dataset ? dataset : nullptr;
  }
  // The values and texts of `all[i]`, read from the dataset the first time.
  detail::DataRow& Row(std::size_t i) {
    Record& r = all[i];
    if (!r.read) {
      const db::TBookmark mark = r.row.bookmark;
      if (db::TDataSet* listed = Listed()) {
        detail::ReadRecordRow(*listed, found, mark, r.index, r.row);
      } else {
        r.row.values.assign(found.size(), TcxVariant::Null());
        r.row.texts.assign(found.size(), std::string());
      }
      r.row.bookmark = mark;
      r.read = true;
    }
    return r.row;
  }
  detail::DataRow& RecordRow(int record) {
    return Row(static_cast<std::size_t>(records[static_cast<std::size_t>(record)]));
  }

  void Relayout() {
    visible.clear();
    for (auto& row : groups) row->index_ = -1;
    for (std::size_t i = 0; i < data_rows.Size(); ++i) data_rows[i].index_ = -1;
    Show(top);
  }
  void Show(const std::vector<TcxCustomGridRecord*>& rows) {
    for (TcxCustomGridRecord* row : rows) {
      row->index_ = static_cast<int>(visible.size());
      visible.push_back(row);
      if (!row->IsData() && row->Expanded()) Show(row->children_);
    }
  }
};

// ---- column ----

TcxGridDBColumn::TcxGridDBColumn(TcxGridDBTableView& view, std::string name)
    : view_(view), name_(std::move(name)) {
  properties_.list_link_.changed = [this] { view_.Invalidate(); };
}

int TcxGridDBColumn::Index() const {
  for (int i = 0; i < view_.ColumnCount(); ++i) {
    if (view_.Columns(i) == this) return i;
  }
  return -1;
}

std::string TcxGridDBColumn::Caption() const {
  if (caption_set_) return caption_;
  if (db::TField* field = Field()) return field->DisplayLabel();
  return field_name_;
}

void TcxGridDBColumn::SetFieldName(std::string name) {
  field_name_ = std::move(name);
  view_.Invalidate();
}

db::TField* TcxGridDBColumn::Field() const {
  db::TDataSet* ds = view_.DataSet();
  if (ds == nullptr || !ds->Active() || field_name_.empty()) return nullptr;
  return ds->FindField(field_name_);
}

void TcxGridDBColumn::SetSortOrder(TcxDataSortOrder order) {
  sort_order_ = order;
  sort_serial_ = ++view_.sort_serial_;
  view_.Invalidate();
}

void TcxGridDBColumn::SetGroupIndex(int index) {
  group_index_ = index;
  view_.Invalidate();
}

std::string TcxColumnProperties::ListFieldName() const {
  return list_field_names_.substr(0, list_field_names_.find(';'));
}

std::vector<std::string> TcxColumnProperties::LookupItems() const {
  return detail::ReadListTexts(list_link_, ListFieldName());
}

std::vector<std::string> TcxColumnProperties::ComboItems() const {
  if (ListSource() != nullptr) return LookupItems();
  std::vector<std::string> out;
  for (int i = 0; i < items_.Count(); ++i) out.push_back(items_[i]);
  return out;
}

std::string TcxColumnProperties::LookupText(const TcxVariant& key) const {
  db::TDataSet* list = list_link_.DataSet();
  if (list == nullptr || !list_link_.Active() || key.IsNullOrEmpty()) return "";
  return list->Lookup(key_field_names_, {key}, ListFieldName()).ToText();
}

std::optional<TcxVariant> TcxColumnProperties::LookupKey(const std::string& text) const {
  db::TDataSet* list = list_link_.DataSet();
  if (list == nullptr || !list_link_.Active()) return std::nullopt;
  for (const detail::DataRow& row :
       detail::ReadListRows(*list, {ListFieldName(), key_field_names_})) {
    if (row.texts[0] == text) return row.values[1];
  }
  return std::nullopt;
}

std::string TcxGridDBColumn::FormatValue(const TcxVariant& value,
                                         const std::string& field_text) const {
  if (properties_.Kind() == TcxEditKind::Lookup) return properties_.LookupText(value);
  const std::string& format = properties_.DisplayFormat();
  if (format.empty() || value.IsNullOrEmpty()) return field_text;
  if (IsDate(value)) return rtl::FormatDateTime(format, value.AsDateTime());
  if (IsNumber(value)) return rtl::FormatFloat(format, value.AsDouble());
  return field_text;
}

// ---- records ----

bool TcxCustomGridRecord::Expandable() const {
  if (!IsData()) return true;
  return view_.Level() != nullptr && view_.Level()->Count() > 0;
}

bool TcxCustomGridRecord::Expanded() const {
  if (!Expandable()) return false;
  if (!IsData() && view_.OptionsData().groups_always_expanded) return true;
  if (IsData() && !Focused()) return false;
  auto found = view_.expanded_.find(Key());
  return found != view_.expanded_.end() && found->second;
}

void TcxCustomGridRecord::Expand(bool recursive) {
  if (Expandable()) view_.expanded_[Key()] = true;
  if (recursive) {
    for (TcxCustomGridRecord* child : children_) child->Expand(true);
  }
  if (view_.data_ && view_.data_->valid) view_.data_->Relayout();
  if (recursive && IsData() && Focused()) {
    // The detail views list this record's rows now: each of them expands.
    TcxGridLevel* level = view_.Level();
    for (int i = 0; level != nullptr && i < level->Count(); ++i) {
      TcxGridDBTableView* detail = level->Items(i).GridView();
      for (int r = 0; detail != nullptr && r < detail->RecordCount(); ++r) {
        detail->Records(r)->Expand(true);
      }
    }
  }
}

void TcxCustomGridRecord::Collapse(bool recursive) {
  if (Expandable()) view_.expanded_[Key()] = false;
  if (recursive) {
    for (TcxCustomGridRecord* child : children_) child->Collapse(true);
  }
  if (view_.data_ && view_.data_->valid) view_.data_->Relayout();
}

std::string TcxCustomGridRecord::Key() const {
  if (!IsData()) return group_key_;
  return "#" + std::to_string(view_.data_->RecordMark(record_index_).id);
}

TcxVariant TcxCustomGridRecord::Values(int column_index) const {
  if (!IsData()) {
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
  for (int i = 0; i < view_.SelectedRecordCount(); ++i) {
    if (view_.SelectedRecords(i) == this) return true;
  }
  return false;
}

void TcxCustomGridRecord::Focus() {
  if (index_ >= 0) view_.SetFocusedRecordIndex(index_);
}

// ---- view: data ----

void TcxGridDBTableView::ViewLink::ActiveChanged() {
  view_.selected_.clear();
  view_.Invalidate();
  view_.InvalidateDetails();
  view_.SyncFocusLater();
}

void TcxGridDBTableView::ViewLink::DataSetChanged() {
  if (detail::ReadingRows(DataSet())) return;
  view_.Invalidate();
  view_.InvalidateDetails();
  // The record may have moved with the change (Last, GotoBookmark, Delete).
  view_.SyncFocusLater();
}

bool TcxGridDBTableView::FocusUnheard() const {
  return !OnFocusedRecordChanged && (level_ == nullptr || level_->Count() == 0);
}

void TcxGridDBTableView::SyncFocusLater() {
  // Rows that nobody hears about are read when they are first used.
  if (FocusUnheard()) {
    focus_pending_ = true;
    return;
  }
  SyncFocusFromDataSet();
}

void TcxGridDBTableView::ViewLink::DataSetScrolled(int) { view_.SyncFocusFromDataSet(); }

void TcxGridDBTableView::ViewLink::RecordChanged(const db::TField*) {
  Data& data = *view_.data_;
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

TcxGridDBTableView::TcxGridDBTableView() : data_(std::make_unique<Data>(*this)) {}

TcxGridDBTableView::~TcxGridDBTableView() = default;

void TcxGridDBTableView::BeforeDestruction() {
  if (level_ != nullptr) level_->view_ = nullptr;
  level_ = nullptr;
  TComponent::BeforeDestruction();
}

TcxGrid* TcxGridDBTableView::Grid() const { return level_ != nullptr ? &level_->Grid() : nullptr; }

TcxGridDBTableView* TcxGridDBTableView::MasterView() const {
  if (level_ == nullptr || level_->Parent() == nullptr) return nullptr;
  return level_->Parent()->GridView();
}

void TcxGridDBTableView::SetDataSource(db::TDataSource* source) {
  link_.SetDataSource(source);
  Invalidate();
}

void TcxGridDBTableView::SetMasterKeyFieldNames(std::string names) {
  master_key_field_names_ = std::move(names);
  Invalidate();
  if (TcxGridDBTableView* master = MasterView()) master->Invalidate();
}

void TcxGridDBTableView::SetDetailKeyFieldNames(std::string names) {
  detail_key_field_names_ = std::move(names);
  Invalidate();
}

TcxGridDBColumn* TcxGridDBTableView::CreateColumn(std::string name) {
  columns_.push_back(std::make_unique<TcxGridDBColumn>(*this, std::move(name)));
  Invalidate();
  return columns_.back().get();
}

void TcxGridDBTableView::DeleteColumn(TcxGridDBColumn* column) {
  const auto de = [column](const TcxSummaryItem& item) { return item.column == column; };
  std::erase_if(footer_items_, de);
  std::erase_if(group_items_, de);
  if (focused_column_ == column) focused_column_ = nullptr;
  std::erase_if(columns_, [column](const auto& c) { return c.get() == column; });
  Invalidate();
}

TcxGridDBColumn* TcxGridDBTableView::Columns(int index) const {
  if (index < 0 || index >= ColumnCount()) throw EListError(text::ListIndexError(index));
  return columns_[static_cast<std::size_t>(index)].get();
}

TcxGridDBColumn* TcxGridDBTableView::GetColumnByFieldName(const std::string& field_name) const {
  for (const auto& column : columns_) {
    if (SameName(column->FieldName(), field_name)) return column.get();
  }
  return nullptr;
}

TcxGridDBColumn* TcxGridDBTableView::ColumnByName(const std::string& name) const {
  for (const auto& column : columns_) {
    if (SameName(column->Name(), name) || column->Caption() == name) return column.get();
  }
  return nullptr;
}

std::vector<TcxGridDBColumn*> TcxGridDBTableView::GroupedColumns() const {
  std::vector<TcxGridDBColumn*> grouped;
  for (const auto& column : columns_) {
    if (column->GroupIndex() >= 0) grouped.push_back(column.get());
  }
  std::stable_sort(grouped.begin(), grouped.end(),
                   [](auto* a, auto* b) { return a->GroupIndex() < b->GroupIndex(); });
  return grouped;
}

void TcxGridDBTableView::Invalidate() { data_->valid = false; }

void TcxGridDBTableView::InvalidateDetails() {
  if (level_ == nullptr) return;
  for (int i = 0; i < level_->Count(); ++i) {
    if (TcxGridDBTableView* detail = level_->Items(i).GridView()) {
      detail->Invalidate();
      detail->InvalidateDetails();
    }
  }
}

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
    focus_pending_ = false;
    // The rows are new: no earlier record is the focused one.
    data_->focused = nullptr;
    const_cast<TcxGridDBTableView*>(this)->SyncFocusFromDataSet();
  }
}

void TcxGridDBTableView::BuildRows() const {
  Data& data = *data_;
  auto* self = const_cast<TcxGridDBTableView*>(this);
  db::TDataSet* ds = DataSet();
  std::vector<std::string> fields = ReadFieldNames();
  if (ds == nullptr || !link_.Active()) {
    data.all.clear();
    data.dataset = nullptr;
    data.found.clear();
  } else {
    // The records are listed by their bookmarks and read where they are
    // needed; the new ones take the room of the last ones.
    int current = -1;
    std::vector<db::TBookmark> marks;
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
        data.all[i].read = false;
      }
      data.dataset = ds;
      data.found = std::move(found);
      try {
        for (std::size_t i = 0; handled && i < data.all.size(); ++i) data.Row(i);
      } catch (...) {
        // Rows read only in part are no record's.
        data.all.clear();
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
  data.fields = std::move(fields);

  // A detail view lists the records that belong to its master's focused one.
  data.records.clear();
  TcxGridDBTableView* master = MasterView();
  std::vector<std::string> detail_keys = SplitNames(detail_key_field_names_);
  std::vector<TcxVariant> wanted;
  bool filtered = master != nullptr && !detail_keys.empty();
  if (filtered) {
    TcxCustomGridRecord* focus = master->FocusedRecord();
    std::vector<std::string> master_keys = SplitNames(master_key_field_names_);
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
    order.push_back(
        {FieldSlot(column->FieldName()), column->SortOrder() == TcxDataSortOrder::soDescending});
  }
  std::vector<TcxGridDBColumn*> sorted;
  for (const auto& column : columns_) {
    if (column->SortOrder() != TcxDataSortOrder::soNone && column->GroupIndex() < 0) {
      sorted.push_back(column.get());
    }
  }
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
      for (auto [slot, descending] : order) {
        if (slot < 0) continue;
        int c = CompareValues(
            data.Row(static_cast<std::size_t>(a)).values[static_cast<std::size_t>(slot)],
            data.Row(static_cast<std::size_t>(b)).values[static_cast<std::size_t>(slot)]);
        if (c != 0) return descending ? c > 0 : c < 0;
      }
      return false;
    });
  data.records = std::move(positions);

  // Rows: group rows by the grouped columns' values, data rows under them.
  data.groups.clear();
  data.data_rows.Reset(data.records.size());
  data.top.clear();
  data.by_record.assign(data.records.size(), nullptr);
  data.focused = nullptr;
  data.new_item = nullptr;
  std::function<std::vector<TcxCustomGridRecord*>(int, int, int, const std::string&)> build =
      [&](int first, int last, int depth, const std::string& prefix) {
        std::vector<TcxCustomGridRecord*> out;
        if (depth < static_cast<int>(grouped.size())) {
          int slot = FieldSlot(grouped[static_cast<std::size_t>(depth)]->FieldName());
          int start = first;
          while (start < last) {
            auto value_of = [&](int r) {
              return slot < 0 ? TcxVariant::Null()
                              : data.RecordRow(r).values[static_cast<std::size_t>(slot)];
            };
            TcxVariant value = value_of(start);
            int end = start + 1;
            while (end < last && CompareValues(value_of(end), value) == 0) ++end;
            auto row =
                std::unique_ptr<TcxCustomGridRecord>(new TcxCustomGridRecord(*self, -1, depth));
            TcxCustomGridRecord* group = row.get();
            data.groups.push_back(std::move(row));
            group->group_column_ = grouped[static_cast<std::size_t>(depth)];
            group->group_value_ = value;
            std::string text = slot < 0
                                   ? std::string()
                                   : data.RecordRow(start).texts[static_cast<std::size_t>(slot)];
            group->group_text_ = group->group_column_->FormatValue(value, text);
            group->group_key_ = prefix + "\x1f" + group->group_text_;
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
          new (data.data_rows.Next()) TcxCustomGridRecord(*self, r, depth);
          TcxCustomGridRecord* row = data.data_rows.Placed();
          data.by_record[static_cast<std::size_t>(r)] = row;
          out.push_back(row);
        }
        return out;
      };
  data.top = build(0, static_cast<int>(data.records.size()), 0, "");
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
  if (row < 0 || row >= RecordCount()) throw EInvalidOperation(text::GridIndexError());
}

void TcxGridDBTableView::FullExpand() { SetGroupsExpanded(true); }

void TcxGridDBTableView::FullCollapse() { SetGroupsExpanded(false); }

void TcxGridDBTableView::SetGroupsExpanded(bool expanded) {
  EnsureRows();
  for (auto& row : data_->groups) expanded_[row->group_key_] = expanded;
  data_->Relayout();
}

std::string TcxGridDBTableView::NoDataInfoText() const {
  return cxGetResourceString("GridNoDataInfoText");
}

std::string TcxGridDBTableView::NewItemRowInfoText() const {
  if (!view_options_.new_item_row_info_text.empty()) return view_options_.new_item_row_info_text;
  return cxGetResourceString("GridNewItemRowInfoText");
}

// ---- view: summaries ----

TcxVariant TcxGridDBTableView::SummaryValue(const TcxSummaryItem& item,
                                            const std::vector<int>& records) const {
  if (item.column == nullptr) return TcxVariant::Null();
  int slot = FieldSlot(item.column->FieldName());
  double sum = 0;
  std::int64_t count = 0;
  TcxVariant best = TcxVariant::Null();
  for (int r : records) {
    if (slot < 0) break;
    const TcxVariant& v = data_->RecordRow(r).values[static_cast<std::size_t>(slot)];
    if (v.IsNullOrEmpty()) continue;
    ++count;
    if (IsNumber(v)) sum += v.AsDouble();
    if (best.IsNullOrEmpty() ||
        (item.kind == TcxSummaryKind::skMin && CompareValues(v, best) < 0) ||
        (item.kind == TcxSummaryKind::skMax && CompareValues(v, best) > 0)) {
      best = v;
    }
  }
  switch (item.kind) {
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
  if (record.IsData()) return "";
  return SummaryText(group_footer_items_[static_cast<std::size_t>(index)], record.data_records_);
}

// ---- view: styles ----

TcxStyle* TcxGridDBTableView::CellStyle(TcxCustomGridRecord* record, TcxGridDBColumn* column) {
  TcxStyle* style = nullptr;
  if (column != nullptr && column->OnGetContentStyle) {
    column->OnGetContentStyle(this, record, column, style);
  }
  if (style == nullptr && OnGetContentStyle) OnGetContentStyle(this, record, column, style);
  if (style == nullptr && column != nullptr) style = column->ContentStyle();
  if (style == nullptr && record != nullptr && record->Index() >= 0) {
    style = record->Index() % 2 == 0 ? ContentEvenStyle() : ContentOddStyle();
  }
  if (style == nullptr) style = ContentStyle();
  if (style == nullptr && StyleSheet() != nullptr) style = StyleSheet()->Content();
  return style;
}

TColor TcxGridDBTableView::CellColor(TcxCustomGridRecord* record, TcxGridDBColumn* column) {
  TcxStyle* style = CellStyle(record, column);
  return style != nullptr && style->Color() != clDefault ? style->Color() : clWindow;
}

TColor TcxGridDBTableView::CellTextColor(TcxCustomGridRecord* record, TcxGridDBColumn* column) {
  TcxStyle* style = CellStyle(record, column);
  return style != nullptr && style->TextColor() != clDefault ? style->TextColor() : clWindowText;
}

TCellPaint TcxGridDBTableView::PaintCell(int row, TcxGridDBColumn* column) {
  CheckRow(row);
  TcxCustomGridRecord* record = Records(row);
  TcxGridTableDataCellViewInfo info;
  info.GridRecord = record;
  info.Item = column;
  info.Text = record->DisplayTexts(column->Index());
  info.Selected = record->Selected();
  TCanvas canvas;
  if (info.Selected) {
    canvas.Reset(clHighlight, SystemColor(14), false);
  } else {
    canvas.Reset(CellColor(record, column), CellTextColor(record, column), false);
  }
  bool done = false;
  if (OnCustomDrawCell) OnCustomDrawCell(this, canvas, info, done);
  TCellPaint paint;
  paint.text = done ? canvas.Text() : info.Text;
  paint.brush = canvas.Brush().color;
  paint.font = canvas.Font().color;
  paint.bold = canvas.Font().bold;
  return paint;
}

void TcxGridDBTableView::ApplyBestFit() {
  EnsureRows();
  Data& data = *data_;
  // Each visible column's widest text in characters, from its caption on.
  struct Fit {
    TcxGridDBColumn* column;
    std::size_t slot;
    bool texto;  // the text is the field's: no display format, no lookup
    std::size_t chars;
    // The last number or date measured in the dataset (an equal one has
    // the same text), and the text of the cell being measured.
    TcxVariant last;
    std::string text;
  };
  std::vector<Fit> fits;
  for (const auto& column : columns_) {
    if (!column->Visible()) continue;
    const std::size_t chars = rtl::Utf8Length(column->Caption());
    // The texts DataDisplayText gives, the column's field looked up once.
    const int slot = FieldSlot(column->FieldName());
    if (slot < 0) {
      column->SetWidth(static_cast<int>(chars) * kCharWidth + kCellPadding);
      continue;
    }
    const bool texto = column->Properties().DisplayFormat().empty() &&
                       column->Properties().Kind() != TcxEditKind::Lookup;
    fits.push_back(
        {column.get(), static_cast<std::size_t>(slot), texto, chars, TcxVariant::Null(), {}});
  }
  // A text has no more characters than bytes: one no longer than the widest
  // so far cannot widen its column and is not counted.
  const auto widen = [](std::size_t& chars, const std::string& text) {
    if (text.size() > chars) chars = std::max(chars, rtl::Utf8Length(text));
  };
  const auto measure = [&](Fit& fit, const TcxVariant& value, const std::string& text) {
    if (fit.texto) {
      widen(fit.chars, text);
    } else {
      widen(fit.chars, fit.column->FormatValue(value, text));
    }
  };
  // The rows read already (their values may have been set) give their texts;
  // the others are measured in the dataset, its records walked once in
  // dataset order, each record's cells together, nothing kept.
  std::vector<char> pending(data.all.size(), 0);
  bool any_pending = false;
  for (const auto record : data.records) {
    const Data::Record& listed = data.all[static_cast<std::size_t>(record)];
    if (!listed.read) {
      pending[static_cast<std::size_t>(record)] = 1;
      any_pending = true;
      continue;
    }
    for (Fit& fit : fits) measure(fit, listed.row.values[fit.slot], listed.row.texts[fit.slot]);
  }
  db::TDataSet* ds = data.Listed();
  if (any_pending && ds != nullptr && ds->Active() && ds->State() == db::dsBrowse) {
    // The fields as the dataset has them now (it may have been opened again
    // with its controls disabled, its records then none of those listed).
    std::vector<const db::TField*> fields;
    for (const Fit& fit : fits) fields.push_back(ds->FindField(data.fields[fit.slot]));
    db::TDataSet::FieldReader reader(*ds, fields);
    // A field with an OnGetText handler may show a text for a Null: with
    // one, every cell is read; without, only the values that are not Null,
    // and of those neither a number or date repeated from the record read
    // before it (whose text was measured) nor a text shown as it is that
    // is no longer in bytes than its column's widest in characters.
    const bool null_texts = std::any_of(fields.begin(), fields.end(), [](const db::TField* field) {
      return field != nullptr && field->OnGetText;
    });
    std::vector<char> own_texts(fits.size(), 0);
    std::vector<TcxVariant> values;
    std::vector<std::size_t> cells;
    for (std::size_t f = 0; f < fits.size(); ++f) {
      if (null_texts) {
        cells.push_back(f);
      } else if (fields[f] != nullptr) {
        reader.SkipRepeats(f);
        if (fits[f].texto && fields[f]->ShowsTextItself()) {
          own_texts[f] = 1;
          reader.SkipTextsUpTo(f, fits[f].chars);
        }
      }
    }
    std::size_t at = 0;
    ds->ForEachRecord([&] {
      const std::size_t i = at++;
      if (i >= pending.size() || pending[i] == 0 || ds->GetBookmark() != data.Mark(i)) return;
      pending[i] = 0;
      if (null_texts) {
        reader.Read(values);
      } else {
        reader.ReadPresent(values, cells);
      }
      for (const std::size_t f : cells) {
        const db::TField* field = fields[f];
        const TcxVariant& value = values[f];
        // No field or a Null shows nothing; a value equal to the last one
        // measured shows the same text (compared here after Read;
        // ReadPresent leaves a packed one out itself).
        if (field == nullptr || (value.IsNull() && !field->OnGetText)) continue;
        Fit& fit = fits[f];
        if (own_texts[f] != 0 && value.Type() == rtl::varUString) {
          widen(fit.chars, value.RawText());
          reader.SkipTextsUpTo(f, fit.chars);
          continue;
        }
        if (null_texts && detail::SameText(*field, value, fit.last)) continue;
        field->GetDisplayText(value, fit.text);
        measure(fit, value, fit.text);
        if (null_texts && !value.IsText()) fit.last = value;
      }
    });
  }
  // Records the walk did not find where they were listed (or a dataset not
  // browsing) are read one by one.
  for (std::size_t i = 0; any_pending && i < pending.size(); ++i) {
    if (pending[i] == 0) continue;
    const detail::DataRow& row = data.Row(i);
    for (Fit& fit : fits) measure(fit, row.values[fit.slot], row.texts[fit.slot]);
  }
  for (const Fit& fit : fits) {
    fit.column->SetWidth(static_cast<int>(fit.chars) * kCharWidth + kCellPadding);
  }
}

bool TcxGridDBTableView::UserToggleCheck(int row, TcxGridDBColumn* column) {
  CheckRow(row);
  SetFocusedRecordIndex(row);
  const TcxColumnProperties& p = column->Properties();
  const bool ticked =
      DataDisplayText(Records(row)->RecordIndex(), column->Index()) == p.ValueChecked();
  if (!UserEditValue(column, ticked ? p.ValueUnchecked() : p.ValueChecked())) return false;
  if (DataSet()->State() != db::dsBrowse) DataSet()->Post();
  return true;
}

bool TcxGridDBTableView::UserButtonClick(int row, TcxGridDBColumn* column) {
  CheckRow(row);
  SetFocusedRecordIndex(row);
  if (FocusedRecord() == nullptr || !FocusedRecord()->IsData()) return false;
  SetFocusedColumn(column);
  TcxColumnProperties& p = column->Properties();
  if (!ButtonClickable(*column) || !p.OnButtonClick) return false;
  p.OnButtonClick(this, 0);
  return true;
}

bool TcxGridDBTableView::ButtonClickable(const TcxGridDBColumn& column) const {
  const TcxColumnProperties& p = column.Properties();
  return p.Kind() == TcxEditKind::ButtonEdit && p.ButtonEnabled() && column.Editing() &&
         options_.editing;
}

bool TcxGridDBTableView::UserNewItemRowButtonClick(TcxGridDBColumn* column) {
  TcxColumnProperties& p = column->Properties();
  db::TDataSet* ds = DataSet();
  if (!ButtonClickable(*column) || !options_.new_item_row || !options_.inserting ||
      !p.OnButtonClick || ds == nullptr || !link_.Active() || !ds->CanModify()) {
    return false;
  }
  if (TcxGrid* grid = Grid()) {
    grid->CheckUserCanUse("click");
    if (!grid->TakeUserFocus()) return false;
    grid->SetFocusedView(this);
  }
  SetFocusedColumn(column);
  if (ds->State() != db::dsInsert) ds->Append();
  p.OnButtonClick(this, 0);
  return true;
}

// ---- view: focus and selection ----

TcxCustomGridRecord* TcxGridDBTableView::FocusedRecord() const {
  EnsureRows();
  return data_->focused;
}

int TcxGridDBTableView::FocusedRecordIndex() const {
  TcxCustomGridRecord* focused = FocusedRecord();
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
  if (row == data_->focused || !CanFocusRecord(row)) return;
  FocusRow(index);
}

void TcxGridDBTableView::FocusRow(int index) {
  TcxCustomGridRecord* row = data_->visible[static_cast<std::size_t>(index)];
  if (row->IsData()) {
    // A copy: posting an edited row on the way may rebuild the rows.
    const db::TBookmark mark = data_->RecordMark(row->RecordIndex());
    db::TDataSet* ds = DataSet();
    if (ds->State() == db::dsInsert || ds->GetBookmark() != mark) ds->GotoBookmark(mark);
    SyncFocusFromDataSet();
    return;
  }
  TcxCustomGridRecord* previous = data_->focused;
  data_->focused = row;
  focus_mark_ = {};
  if (OnFocusedRecordChanged) OnFocusedRecordChanged(this, previous, row);
  InvalidateDetails();
}

void TcxGridDBTableView::SyncFocusFromDataSet() {
  // Rows rebuilt since the last focus are new objects: the previous one is
  // told only while it still exists.
  bool rebuilt = !data_->valid;
  TcxCustomGridRecord* previous = rebuilt ? nullptr : data_->focused;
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
  data_->focused = now;
  if (now_mark == focus_mark_ && (rebuilt || now == previous)) return;
  focus_mark_ = now_mark;
  // A record under collapsed groups shows them expanded.
  if (now != nullptr && now->Index() < 0) {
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
  if (column != nullptr && (!column->Focusing() || !column->Visible())) return;
  focused_column_ = column;
}

int TcxGridDBTableView::SelectedRecordCount() const {
  if (!options_.multi_select) {
    TcxCustomGridRecord* focused = FocusedRecord();
    return focused != nullptr ? 1 : 0;
  }
  EnsureRows();
  int count = 0;
  for (int i = 0; i < static_cast<int>(selected_.size()); ++i) {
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
  selected_.clear();
  for (const db::TBookmark& mark : marks) {
    if (!ds->BookmarkValid(mark)) continue;
    ds->GotoBookmark(mark);
    ds->Delete();
  }
}

// ---- view: the user ----

TcxCustomGridRecord* TcxGridDBTableView::UserClickedRow(int row) {
  if (TcxGrid* grid = Grid()) {
    grid->CheckUserCanUse("click");
    if (!grid->TakeUserFocus()) return nullptr;
    grid->SetFocusedView(this);
  }
  CheckRow(row);
  return data_->visible[static_cast<std::size_t>(row)];
}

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
  if (record != data_->focused) {
    if (!CanFocusRecord(record)) return;
    FocusRow(row);
  }
  if (column != nullptr) SetFocusedColumn(column);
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
  const std::string key = record->Key();
  if (record != data_->focused) {
    if (!CanFocusRecord(record)) return;
    FocusRow(row);
  }
  // Focusing may rebuild the rows: the record is found again by its key.
  EnsureRows();
  for (TcxCustomGridRecord* now : data_->visible) {
    if (now->Key() == key) {
      now->SetExpanded(!now->Expanded());
      return;
    }
  }
}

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
    TcxDataSortOrder next = column->SortOrder() == TcxDataSortOrder::soAscending
                                ? TcxDataSortOrder::soDescending
                                : TcxDataSortOrder::soAscending;
    for (const auto& other : columns_) {
      if (other.get() != column && other->GroupIndex() < 0) {
        other->sort_order_ = TcxDataSortOrder::soNone;
      }
    }
    column->SetSortOrder(next);
    EnsureRows();
  }
  if (OnColumnHeaderClick) OnColumnHeaderClick(this, column);
}

bool TcxGridDBTableView::CanEdit(TcxGridDBColumn* column, bool new_item) {
  db::TDataSet* ds = DataSet();
  db::TField* field = column != nullptr ? column->Field() : nullptr;
  if (ds == nullptr || field == nullptr || !column->Editing() || column->Properties().ReadOnly() ||
      field->ReadOnly() || !ds->CanModify()) {
    return false;
  }
  if (new_item ? !options_.new_item_row || !options_.inserting
               : !options_.editing || (ds->State() != db::dsInsert && FocusedRecord() == nullptr)) {
    return false;
  }
  bool allow = true;
  if (OnEditing) OnEditing(this, column, allow);
  return allow;
}

std::optional<TMemoPopup> TcxGridDBTableView::MemoPopup(TcxGridDBColumn* column,
                                                        bool new_item_row) {
  if (column == nullptr || column->Properties().Kind() != TcxEditKind::PopupMemo) {
    return std::nullopt;
  }
  const TcxColumnProperties& p = column->Properties();
  TMemoPopup::Entry entry;
  if (new_item_row) {
    if (CanEdit(column, true)) {
      entry = [this, column](const std::string& text) { return UserEditNewItemRow(column, text); };
    }
    return TMemoPopup(std::string(), p.PopupHeight(), p.MemoMaxLength(), std::move(entry));
  }
  TcxCustomGridRecord* record = FocusedRecord();
  if (record == nullptr || !record->IsData()) return std::nullopt;
  if (CanEdit(column, false)) {
    entry = [this, column](const std::string& text) { return UserEditValue(column, text); };
  }
  return TMemoPopup(record->DisplayTexts(column->Index()), p.PopupHeight(), p.MemoMaxLength(),
                    std::move(entry));
}

std::optional<TcxVariant> TcxGridDBTableView::EditKey(TcxGridDBColumn* column,
                                                      const std::string& text) const {
  const TcxColumnProperties& p = column->Properties();
  if (p.Kind() == TcxEditKind::Combo &&
      p.DropDownListStyle() == TcxDropDownListStyle::lsFixedList) {
    const std::vector<std::string> items = p.ComboItems();
    if (std::find(items.begin(), items.end(), text) == items.end()) {
      throw EUiError(text::HasNo(Name() + "." + column->Name(), ClassName(), "item", text));
    }
  }
  if (p.Kind() != TcxEditKind::Lookup) return std::nullopt;
  std::optional<TcxVariant> key = column->Properties().LookupKey(text);
  if (!key) throw EUiError(text::HasNo(Name() + "." + column->Name(), ClassName(), "item", text));
  return key;
}

void TcxGridDBTableView::StoreEdit(TcxGridDBColumn* column, const std::string& text,
                                   const std::optional<TcxVariant>& key) {
  if (key) {
    column->Field()->SetValue(*key);
  } else {
    column->Field()->SetText(text);
  }
  if (column->Properties().OnChange) column->Properties().OnChange(this);
}

std::string TcxGridDBTableView::ValidateEdit(TcxGridDBColumn* column, const std::string& entered) {
  const TcxColumnProperties& p = column->Properties();
  std::string text =
      p.Kind() == TcxEditKind::PopupMemo ? MemoCut(entered, p.MemoMaxLength()) : entered;
  if (p.CharCase() == TEditCharCase::ecUpperCase) text = rtl::UpperCase(text);
  if (p.CharCase() == TEditCharCase::ecLowerCase) text = rtl::LowerCase(text);
  if (p.Kind() == TcxEditKind::DateEdit && !rtl::Trim(text).empty()) {
    double date = 0;
    if (!TextToDayCount(text, date)) throw EcxEditValidationError(text::InvalidDate(text));
  }
  const auto& validate = p.OnValidate;
  if (!validate) return text;
  TcxVariant value(text);
  std::string error_text;
  bool error = false;
  validate(this, value, error_text, error);
  if (error) {
    throw EcxEditValidationError(error_text.empty() ? "Invalid input value" : error_text);
  }
  return value.IsNull() ? std::string() : value.ToText();
}

bool TcxGridDBTableView::UserEditValue(TcxGridDBColumn* column, const std::string& entered) {
  if (!CanEdit(column, false)) return false;
  SetFocusedColumn(column);
  const std::string text = ValidateEdit(column, entered);
  const std::optional<TcxVariant> key = EditKey(column, text);
  db::TDataSet* ds = DataSet();
  if (ds->State() == db::dsBrowse) ds->Edit();
  StoreEdit(column, text, key);
  if (column->Properties().ImmediatePost()) ds->Post();
  return true;
}

bool TcxGridDBTableView::UserEditNewItemRow(TcxGridDBColumn* column, const std::string& entered) {
  if (!CanEdit(column, true)) return false;
  const std::string text = ValidateEdit(column, entered);
  const std::optional<TcxVariant> key = EditKey(column, text);
  if (DataSet()->State() != db::dsInsert) DataSet()->Append();
  StoreEdit(column, text, key);
  return true;
}

bool TcxGridDBTableView::Inserting() const {
  db::TDataSet* ds = DataSet();
  return ds != nullptr && link_.Active() && ds->State() == db::dsInsert;
}

bool TcxGridDBTableView::LeaveInsertedRecord() {
  if (!Inserting()) return false;
  db::TDataSet* ds = DataSet();
  ds->UpdateRecord();
  const bool changed = ds->Modified();
  ds->CheckBrowseMode();
  SyncFocusFromDataSet();
  return changed;
}

bool TcxGridDBTableView::UserFocusCell(TcxGridDBColumn* column) {
  if (column == nullptr || !column->Visible() || !column->Focusing()) return false;
  if (!Inserting()) {
    const int row = FocusedRecordIndex();
    if (row < 0) return false;
    UserCellClick(row, column);
    return focused_column_ == column;
  }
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
  for (int i = forward ? 0 : ColumnCount() - 1; i >= 0 && i < ColumnCount(); i += step) {
    if (takes_focus(Columns(i))) {
      SetFocusedRecordIndex(row);
      SetFocusedColumn(Columns(i));
      return true;
    }
  }
  return false;
}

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

// ---- banded view ----

TcxGridDBBandedTableView::TcxGridDBBandedTableView() = default;
TcxGridDBBandedTableView::~TcxGridDBBandedTableView() = default;

TcxGridBand& TcxGridDBBandedTableView::AddBand(std::string caption) {
  bands_.push_back(std::make_unique<TcxGridBand>());
  bands_.back()->caption_ = std::move(caption);
  bands_.back()->index_ = BandCount() - 1;
  return *bands_.back();
}

TcxGridBand& TcxGridDBBandedTableView::Bands(int index) const {
  if (index < 0 || index >= BandCount()) throw EListError(text::ListIndexError(index));
  return *bands_[static_cast<std::size_t>(index)];
}

std::vector<TcxGridDBColumn*> TcxGridDBBandedTableView::BandColumns(int band_index) const {
  std::vector<TcxGridDBColumn*> out;
  for (int i = 0; i < ColumnCount(); ++i) {
    if (Columns(i)->BandIndex() == band_index && Columns(i)->Visible()) out.push_back(Columns(i));
  }
  return out;
}

// ---- levels and grid ----

TcxGridLevel::~TcxGridLevel() {
  if (TcxGridDBTableView* view = view_.Get()) view->level_ = nullptr;
}

void TcxGridLevel::SetGridView(TcxGridDBTableView* view) {
  if (TcxGridDBTableView* old = view_.Get()) old->level_ = nullptr;
  view_ = view;
  if (view != nullptr) {
    if (view->level_ != nullptr) view->level_->view_ = nullptr;
    view->level_ = this;
    view->Invalidate();
    // The master reads the fields its new detail is keyed on.
    if (TcxGridDBTableView* master = view->MasterView()) master->Invalidate();
  }
}

TcxGridLevel& TcxGridLevel::Add() {
  levels_.push_back(std::make_unique<TcxGridLevel>(grid_, this));
  return *levels_.back();
}

TcxGridLevel& TcxGridLevel::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError(text::ListIndexError(index));
  return *levels_[static_cast<std::size_t>(index)];
}

TcxGrid::TcxGrid() : root_(std::make_unique<TcxGridLevel>(*this, nullptr)) {
  SetTabStop(true);
  SetColor(clWindow);
}

TcxGrid::~TcxGrid() = default;

TcxGridDBTableView* TcxGrid::FocusedView() const {
  if (TcxGridDBTableView* view = focused_view_.Get()) return view;
  return root_->Count() > 0 ? root_->Items(0).GridView() : nullptr;
}

void TcxGrid::SetFocusedView(TcxGridDBTableView* view) { focused_view_ = view; }

void TcxGrid::KeyDown(Word& key, TShiftState shift) {
  TWinControl::KeyDown(key, shift);
  if (key == 0) return;
  if (TcxGridDBTableView* view = FocusedView()) view->KeyDown(key, shift);
}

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
    view->UserCellClick(row_of(rest), view->FocusedColumn(), TShiftState::Ctrl);
  } else if (verb == "button" && rest.starts_with("new ")) {
    if (!view->UserNewItemRowButtonClick(column_of(rest.substr(4)))) {
      throw EUiError(text::CannotDo(view->Name(), view->ClassName(), item));
    }
  } else if (verb == "dblclick") {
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
    const std::size_t equals = rest.find('=');
    if (!view->UserEditValue(column_of(rest.substr(0, equals)), rest.substr(equals + 1))) {
      throw EUiError(text::CannotDo(view->Name(), view->ClassName(), item));
    }
  } else {
    throw EUiError(text::CannotDo(Name(), ClassName(), item));
  }
}

void TcxGrid::DumpProperties(DumpWriter& out) const {
  TControl::DumpProperties(out);
  if (TcxGridDBTableView* view = FocusedView()) {
    out.Value("view", view->Name());
    out.Number("rows", view->RecordCount());
    out.Number("focused", view->FocusedRecordIndex());
  }
}

}  // namespace vcl
