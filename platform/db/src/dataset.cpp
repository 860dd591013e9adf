// The dataset core: records, states, events, navigation, editing, search,
// bookmarks, filters and the cached-updates log.
#include "db/dataset.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "block_cache.h"
#include "db/data_source.h"
#include "db/errors.h"
#include "filter.h"
#include "packed_record.h"
#include "text_util.h"

namespace db {

struct TDataSet::FilterExpr {
  std::unique_ptr<detail::FilterExpression> expression;
};

namespace {

const Variant kNullValue = Variant::Null();

// Field types that may bind to one another (a persistent field and the
// column it names).
int TypeFamily(TFieldType t) {
  switch (t) {
    case ftString:
      return 1;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftShortint:
      return 2;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd:
      return 3;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      return 4;
    case ftBlob:
      return 5;
    case ftMemo:
      return 6;
    case ftBoolean:
      return 7;
    case ftUnknown:
      return 0;
  }
  return 0;
}

}  // namespace

void TFieldDefs::Add(std::string name, TFieldType type, int size, bool required) {
  TFieldDef def;
  def.name = std::move(name);
  def.data_type = type;
  def.size = size;
  def.required = required;
  defs_.push_back(std::move(def));
}

int TFieldDefs::IndexOf(std::string_view name) const {
  for (std::size_t i = 0; i < defs_.size(); ++i) {
    if (rtl::SameText(defs_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

TDataSet::TDataSet()
    : block_cache_(std::make_unique<detail::BlockCache>()), arena_(block_cache_.get()) {}

void TDataSet::DropStorage() {
  // Every record and its values come from the arena; releasing the arena
  // frees them all once the records holding more are destroyed: every
  // record when one may have been written after the fetch, else the
  // fetched ones noted with a long text.
  if (rows_use_heap_) {
    for (Row* row : rows_) row->~Row();
    for (Row* row : dropped_) row->~Row();
  } else {
    for (Row* row : heap_rows_) row->~Row();
  }
  rows_.clear();
  dropped_.clear();
  heap_rows_.clear();
  shared_groups_.clear();
  rows_use_heap_ = false;
  chunk_ = nullptr;
  chunk_left_ = 0;
  arena_.release();
}

std::byte* TDataSet::RowPlace(std::size_t bytes) {
  if (bytes > kRowChunk / 4) return static_cast<std::byte*>(arena_.allocate(bytes, alignof(Row)));
  auto* chunk = static_cast<std::byte*>(arena_.allocate(kRowChunk, alignof(Row)));
  chunk_ = chunk + bytes;
  chunk_left_ = kRowChunk - bytes;
  return chunk;
}

TDataSet::Row::~Row() {
  if (is_packed) detail::PackedRecord::DestroyBoxed(Packed());
  if (written != nullptr) written->~Written();
}

void TDataSet::AddPackedRow(detail::PackedRecordBuilder& builder) {
  const bool uses_heap = builder.Seal(arena_, shared_groups_);
  // The record and its packed values in one block of the arena.
  static_assert(sizeof(Row) % alignof(std::uint32_t) == 0);
  Row& row = NewRow(builder.Size());
  auto* bytes = reinterpret_cast<std::byte*>(&row + 1);
  // The fetch waits on its writes into the arena more than on its
  // instructions: the lines some records ahead are asked for now.
  for (std::size_t line = 0; line < 4; ++line) __builtin_prefetch(bytes + 1024 + 64 * line, 1);
  builder.WriteTo(bytes);
  if (uses_heap) NoteHeapRow();
  row.is_packed = true;
}

void TDataSet::Unpack(Row& row) const {
  if (!row.is_packed) return;
  // The values may now hold memory of their own.
  rows_use_heap_ = true;
  const detail::PackedRecord record(row.Packed(), shared_groups_);
  const std::size_t width = record.Width();
  TRecordValues& values = WrittenOf(row).values;
  values.clear();
  values.reserve(width);
  for (std::size_t i = 0; i < width; ++i) values.push_back(record.Value(i));
  detail::PackedRecord::DestroyBoxed(row.Packed());
  row.is_packed = false;
}

const Variant& TDataSet::RowValue(const Row& row, int slot, Variant& scratch) const {
  if (!row.is_packed) return row.written->values[static_cast<std::size_t>(slot)];
  const detail::PackedRecord record(row.Packed(), shared_groups_);
  if (slot < 0 || static_cast<std::size_t>(slot) >= record.Width()) return kNullValue;
  record.Read(static_cast<std::size_t>(slot), scratch);
  return scratch;
}

void TDataSet::CalculateRecord(Row& row) {
  Unpack(row);
  CalculateRow(WrittenOf(row).values);
}

void TDataSet::NoteHeapRow() {
  Row* row = rows_.back();
  if (heap_rows_.empty() || heap_rows_.back() != row) heap_rows_.push_back(row);
}

void TDataSet::ResetStorage() {
  view_.clear();
  DropStorage();
}

TDataSet::~TDataSet() {
  for (TDataSource* s : sources_) s->DetachFromDataSet();
  view_.clear();
  DropStorage();
}

rtl::EDatabaseError TDataSet::Error(std::string message) const {
  return errors::Error(name_, std::move(message));
}

void TDataSet::CheckActive() const {
  if (!Active()) throw errors::DataSetClosed(name_);
}

void TDataSet::CheckInactive() const {
  if (Active()) throw errors::DataSetOpen(name_);
}

// ---------------------------------------------------------------------------
// Fields

TField& TDataSet::Fields(int index) const {
  if (index < 0 || index >= FieldCount()) {
    throw errors::ListIndex(name_, index);
  }
  return *fields_[static_cast<std::size_t>(index)];
}

TField* TDataSet::FindField(std::string_view name) const {
  for (const auto& f : fields_) {
    if (rtl::SameText(f->FieldName(), name)) return f.get();
  }
  return nullptr;
}

TField& TDataSet::FieldByName(std::string_view name) const {
  TField* f = FindField(name);
  if (f == nullptr) throw errors::FieldNotFound(name_, name);
  return *f;
}

std::vector<TField*> TDataSet::GetFieldList(std::string_view names) const {
  std::vector<TField*> out;
  for (const std::string& n : detail::SplitFieldNames(names)) out.push_back(&FieldByName(n));
  return out;
}

TField& TDataSet::AddField(std::unique_ptr<TField> field) {
  CheckInactive();
  if (FindField(field->FieldName()) != nullptr) {
    throw errors::DuplicateFieldName(name_, field->FieldName());
  }
  field->dataset_ = this;
  field->persistent_ = true;
  field->index_ = FieldCount();
  fields_.push_back(std::move(field));
  return *fields_.back();
}

std::unique_ptr<TField> TDataSet::CreateField(const TFieldDef& def) {
  return CreateFieldOfType(def.data_type, def.size);
}

void TDataSet::BindFields() {
  const int def_count = field_defs_.Count();
  if (fields_.empty()) {
    for (int i = 0; i < def_count; ++i) {
      const TFieldDef& def = field_defs_[i];
      std::unique_ptr<TField> f = CreateField(def);
      f->SetFieldName(def.name);
      f->SetRequired(def.required);
      f->SetOrigin(def.origin);
      f->dataset_ = this;
      fields_.push_back(std::move(f));
    }
  }
  int calc_slot = def_count;
  calc_field_count_ = 0;
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    TField& f = *fields_[i];
    f.index_ = static_cast<int>(i);
    if (f.FieldKind() == fkData) {
      int def_index = field_defs_.IndexOf(f.FieldName());
      if (def_index < 0) throw errors::FieldNotFound(name_, f.FieldName());
      const TFieldDef& def = field_defs_[def_index];
      if (TypeFamily(f.DataType()) != TypeFamily(def.data_type)) {
        throw errors::FieldTypeMismatch(name_, f.FieldName(), FieldTypeName(f.DataType()),
                                        FieldTypeName(def.data_type));
      }
      f.slot_ = def_index;
      f.field_no_ = def_index + 1;
    } else {
      f.slot_ = calc_slot++;
      f.field_no_ = 0;
      ++calc_field_count_;
    }
  }
  data_slot_count_ = def_count;
}

const TDataSet::TRecordValues* TDataSet::ActiveValues(const Row** packed) const {
  if (calc_buffer_ != nullptr) return calc_buffer_;
  const Row* row = record_override_;
  if (row == nullptr) {
    Row* current = Current();
    Row* display = DisplayRow();
    if (display != nullptr && display != current) {
      row = display;
    } else if (state_ == dsEdit || state_ == dsInsert) {
      return &edit_buffer_;
    } else {
      row = current;
    }
  }
  if (row == nullptr) return nullptr;
  if (row->is_packed) {
    *packed = row;
    return nullptr;
  }
  return row->written != nullptr ? &row->written->values : nullptr;
}

TDataSet::Row* TDataSet::DisplayRow() const {
  if (display_index_ < 0 || display_index_ >= static_cast<int>(view_.size())) return nullptr;
  return view_[static_cast<std::size_t>(display_index_)];
}

Variant TDataSet::OriginalData(const TField& field) const {
  Row* row = record_override_ != nullptr ? record_override_ : DisplayRow();
  if (row == nullptr) row = Current();
  if (row == nullptr || row->pending || row->status == usInserted || field.slot_ < 0 ||
      field.slot_ >= data_slot_count_) {
    return Variant::Null();
  }
  Variant scratch;
  const TRecordValues* original = row->status == usUnmodified || row->written == nullptr
                                      ? nullptr
                                      : row->written->original.get();
  const Variant& v = original == nullptr ? RowValue(*row, field.slot_, scratch)
                                         : (*original)[static_cast<std::size_t>(field.slot_)];
  return v.IsNullOrEmpty() ? Variant::Null() : v;
}

const Variant& TDataSet::FieldData(const TField& field) const {
  if (validating_field_ == &field) return *validating_value_;
  const Row* packed = nullptr;
  const TRecordValues* values = ActiveValues(&packed);
  if (packed != nullptr) return RowValue(*packed, field.slot_, field.read_);
  if (values == nullptr || field.slot_ < 0 ||
      static_cast<std::size_t>(field.slot_) >= values->size()) {
    return kNullValue;
  }
  return (*values)[static_cast<std::size_t>(field.slot_)];
}

void TDataSet::SetFieldData(TField& field, const Variant& stored) {
  if (state_ == dsCalcFields) {
    if (field.FieldKind() == fkData) throw errors::NotEditing(name_);
    (*calc_buffer_)[static_cast<std::size_t>(field.slot_)] = stored;
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) throw errors::NotEditing(name_);
  if (field.ReadOnly()) throw errors::FieldReadOnly(name_, field.DisplayName());
  if (field.OnValidate) {
    validating_field_ = &field;
    validating_value_ = &stored;
    detail::ScopeExit reset([this] {
      validating_field_ = nullptr;
      validating_value_ = nullptr;
    });
    field.OnValidate(field);
  }
  edit_buffer_[static_cast<std::size_t>(field.slot_)] = stored;
  if (field.FieldKind() == fkData) modified_ = true;
  if (field.IsBlob()) static_cast<TBlobField&>(field).SetModified(true);
  if (HasCalcFields() && field.FieldKind() == fkData) CalculateRow(edit_buffer_);
  DataEvent(deFieldChange, &field);
  if (field.OnChange) field.OnChange(field);
}

void TDataSet::CalculateRow(TRecordValues& values) {
  if (!HasCalcFields()) return;
  rows_use_heap_ = true;
  if (values.size() < static_cast<std::size_t>(data_slot_count_ + calc_field_count_)) {
    values.resize(static_cast<std::size_t>(data_slot_count_ + calc_field_count_));
  }
  TDataSetState saved_state = state_;
  TRecordValues* saved_buffer = calc_buffer_;
  state_ = dsCalcFields;
  calc_buffer_ = &values;
  detail::ScopeExit restore([&] {
    state_ = saved_state;
    calc_buffer_ = saved_buffer;
  });
  for (auto& f : fields_) {
    if (f->FieldKind() == fkData) continue;
    values[static_cast<std::size_t>(f->slot_)] = Variant::Null();
    if (f->FieldKind() == fkLookup && f->LookupDataSet() != nullptr &&
        f->LookupDataSet()->Active()) {
      std::vector<Variant> keys;
      for (TField* k : GetFieldList(f->KeyFields())) keys.push_back(k->Value());
      Variant found =
          f->LookupDataSet()->Lookup(f->LookupKeyFields(), keys, f->LookupResultField());
      values[static_cast<std::size_t>(f->slot_)] =
          found.IsNullOrEmpty() ? found : f->ToStored(found);
    }
  }
  if (OnCalcFields) OnCalcFields(*this);
}

void TDataSet::KeepOriginal(Row& row) const {
  Unpack(row);
  rows_use_heap_ = true;
  Row::Written& written = WrittenOf(row);
  written.original = std::make_unique<TRecordValues>(written.values.begin(),
                                                     written.values.begin() + data_slot_count_);
}

void TDataSet::RestoreOriginal(Row& row) {
  Unpack(row);
  rows_use_heap_ = true;
  Row::Written& written = WrittenOf(row);
  if (written.original != nullptr)
    std::copy(written.original->begin(), written.original->end(), written.values.begin());
  written.original.reset();
}

void TDataSet::ResetBlobFlags() {
  for (auto& f : fields_) {
    if (f->IsBlob()) static_cast<TBlobField&>(*f).SetModified(false);
  }
}

// ---------------------------------------------------------------------------
// Opening and closing

void TDataSet::AddFetchedRow(const std::vector<Variant>& values) {
  TRecordValues& row = NewFetchedRow(values.size());
  row.assign(values.begin(), values.end());
  for (const Variant& v : values) NoteFetchedValue(v);
}

void TDataSet::SetState(TDataSetState state) {
  if (state_ == state) return;
  // An edit or an insert writes records after the fetch.
  if (state == dsEdit || state == dsInsert) rows_use_heap_ = true;
  display_index_ = -1;
  state_ = state;
  DataEvent(deUpdateState);
}

void TDataSet::Open() {
  if (Active()) return;
  Fire(BeforeOpen);
  try {
    InternalOpen();
    BindFields();
    if (HasCalcFields()) {
      for (auto& row : rows_) CalculateRecord(*row);
    }
    RebuildView(nullptr);
  } catch (...) {
    ClearData();
    InternalClose();
    throw;
  }
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  SetState(dsBrowse);
  Fire(AfterOpen);
  if (!IsEmpty()) Fire(AfterScroll);
}

void TDataSet::ClearData() {
  ResetStorage();
  deleted_count_ = 0;
  view_.clear();
  edit_buffer_.clear();
  cur_ = -1;
  bof_ = eof_ = true;
  modified_ = false;
  std::erase_if(fields_, [](const std::unique_ptr<TField>& f) { return !f->persistent_; });
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    fields_[i]->index_ = static_cast<int>(i);
    fields_[i]->slot_ = -1;
  }
  calc_field_count_ = 0;
  data_slot_count_ = 0;
}

void TDataSet::RemoveAllRows() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  ResetStorage();
  deleted_count_ = 0;
  view_.clear();
  cur_ = -1;
  bof_ = eof_ = true;
  DataEvent(deDataSetChange);
}

void TDataSet::Close() {
  if (!Active()) return;
  Fire(BeforeClose);
  InternalClose();
  ClearData();
  ResetBlobFlags();
  SetState(dsInactive);
  Fire(AfterClose);
}

void TDataSet::Refresh() {
  CheckActive();
  CheckBrowseMode();
  CheckRefresh();
  Fire(BeforeRefresh);
  int rec_no = cur_;
  ResetStorage();
  deleted_count_ = 0;
  try {
    InternalOpen();
    BindFields();
    if (HasCalcFields()) {
      for (auto& row : rows_) CalculateRecord(*row);
    }
  } catch (...) {
    // The old records are gone: a failed refresh leaves the dataset closed.
    InternalClose();
    ClearData();
    SetState(dsInactive);
    throw;
  }
  RebuildView(nullptr);
  cur_ =
      view_.empty() ? -1 : std::min<int>(std::max(rec_no, 0), static_cast<int>(view_.size()) - 1);
  bof_ = cur_ <= 0;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
  Fire(AfterRefresh);
}

// ---------------------------------------------------------------------------
// The view: what navigation sees

bool TDataSet::Accepts(Row& row) {
  if (!filtered_ || (filter_expr_ == nullptr && !OnFilterRecord)) return true;
  Row* saved_override = record_override_;
  TDataSetState saved_state = state_;
  record_override_ = &row;
  state_ = dsFilter;
  detail::ScopeExit restore([&] {
    record_override_ = saved_override;
    state_ = saved_state;
  });
  bool accept = true;
  if (filter_expr_ != nullptr) accept = filter_expr_->expression->Test(*this);
  if (accept && OnFilterRecord) OnFilterRecord(*this, accept);
  return accept;
}

void TDataSet::RebuildView(const Row* keep) {
  if (!filtered_ && deleted_count_ == 0) {
    view_ = rows_;
  } else {
    RebuildFilteredView();
  }
  int index = IndexInView(keep);
  if (index >= 0) {
    cur_ = index;
  } else {
    cur_ = std::min(cur_, static_cast<int>(view_.size()) - 1);
    if (cur_ < 0 && !view_.empty()) cur_ = 0;
  }
  if (view_.empty()) {
    cur_ = -1;
    bof_ = eof_ = true;
  }
}

void TDataSet::RebuildFilteredView() {
  std::vector<Row*> view;
  view.reserve(rows_.size());
  for (auto& row : rows_) {
    if (row->status == usDeleted) continue;
    if (row->pending || Accepts(*row)) view.push_back(row);
  }
  view_ = std::move(view);
}

int TDataSet::IndexInView(const Row* row) const {
  if (row == nullptr) return -1;
  if (cur_ >= 0 && cur_ < static_cast<int>(view_.size()) &&
      view_[static_cast<std::size_t>(cur_)] == row) {
    return cur_;
  }
  auto it = std::find(view_.begin(), view_.end(), row);
  return it == view_.end() ? -1 : static_cast<int>(it - view_.begin());
}

TDataSet::Row* TDataSet::Current() const {
  if (cur_ < 0 || cur_ >= static_cast<int>(view_.size())) return nullptr;
  return view_[static_cast<std::size_t>(cur_)];
}

// ---------------------------------------------------------------------------
// Navigation

void TDataSet::First() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  cur_ = static_cast<int>(view_.size()) - 1;
  eof_ = true;
  bof_ = view_.empty();
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::ForEachRecord(const std::function<void()>& each) {
  CheckActive();
  Row* saved = record_override_;
  detail::ScopeExit restore([&] { record_override_ = saved; });
  for (Row* row : view_) {
    record_override_ = row;
    each();
  }
}

bool TDataSet::ForRecord(const TBookmark& bookmark, int hint, const std::function<void()>& each) {
  CheckActive();
  if (bookmark.id == 0) return false;
  Row* row = nullptr;
  if (hint >= 0 && hint < static_cast<int>(view_.size()) &&
      view_[static_cast<std::size_t>(hint)]->id == bookmark.id) {
    row = view_[static_cast<std::size_t>(hint)];
  } else {
    auto it = std::find_if(view_.begin(), view_.end(),
                           [&](const Row* r) { return r->id == bookmark.id; });
    if (it == view_.end()) return false;
    row = *it;
  }
  Row* saved = record_override_;
  detail::ScopeExit restore([&] { record_override_ = saved; });
  record_override_ = row;
  each();
  return true;
}

TDataSet::FieldReader::FieldReader(const TDataSet& dataset, std::vector<const TField*> fields)
    : dataset_(dataset), fields_(std::move(fields)) {
  slots_.reserve(fields_.size());
  for (const TField* field : fields_) slots_.push_back(dataset_.SlotOf(field));
  text_bounds_.assign(fields_.size(), 0);
  repeats_.assign(fields_.size(), Repeat{});
  next_of_slot_.assign(fields_.size(), -1);
  for (std::size_t i = fields_.size(); i-- > 0;) {
    if (slots_[i] < 0) continue;
    const auto slot = static_cast<std::size_t>(slots_[i]);
    if (first_of_slot_.size() <= slot) first_of_slot_.resize(slot + 1, -1);
    next_of_slot_[i] = first_of_slot_[slot];
    first_of_slot_[slot] = static_cast<int>(i);
  }
}

void TDataSet::FieldReader::Read(std::vector<Variant>& values) const {
  values.resize(fields_.size());
  const Row* packed = dataset_.validating_field_ == nullptr ? dataset_.PackedToRead() : nullptr;
  if (packed == nullptr) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (slots_[i] >= 0) {
        fields_[i]->GetValue(values[i]);
      } else if (!values[i].IsNull()) {
        values[i] = Variant::Null();
      }
    }
    return;
  }
  // The record's width read once for all the fields.
  const detail::PackedRecord record(packed->Packed(), dataset_.shared_groups_);
  const std::size_t width = record.Width();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    detail::ReadPackedValue(record, width, slots_[i], values[i]);
  }
}

[[gnu::always_inline]] inline bool TDataSet::FieldReader::LeavesOut(std::size_t i, unsigned tag,
                                                                    const std::byte* payload) {
  using detail::PackedRecord;
  using detail::PackedTag;
  switch (static_cast<PackedTag>(tag)) {
    case PackedTag::kSharedText:
      payload = PackedRecord::Load<const std::byte*>(payload);
      [[fallthrough]];
    case PackedTag::kText:
      return PackedRecord::Load<std::uint32_t>(payload) < text_bounds_[i];
    case PackedTag::kDouble:
    case PackedTag::kDate:
    case PackedTag::kCurrency:
    case PackedTag::kInt64:
    case PackedTag::kInteger: {
      Repeat& repeat = repeats_[i];
      if (!repeat.skip) return false;
      // The value's bytes (a 32-bit integer's 4), with its tag.
      const auto bits = static_cast<PackedTag>(tag) == PackedTag::kInteger
                            ? std::uint64_t{PackedRecord::Load<std::uint32_t>(payload)}
                            : PackedRecord::Load<std::uint64_t>(payload);
      if (repeat.tag == tag && repeat.bits == bits) return true;
      repeat.tag = tag;
      repeat.bits = bits;
      return false;
    }
    default:
      return false;
  }
}

void TDataSet::FieldReader::ReadPresent(std::vector<Variant>& values,
                                        std::vector<std::size_t>& present) {
  if (values.size() != fields_.size()) values.resize(fields_.size());
  present.clear();
  const Row* packed = dataset_.validating_field_ == nullptr ? dataset_.PackedToRead() : nullptr;
  if (packed == nullptr) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      if (slots_[i] < 0) continue;
      fields_[i]->GetValue(values[i]);
      if (values[i].IsNull()) continue;
      repeats_[i].tag = 0;  // a repeat of no packed value
      present.push_back(i);
    }
    return;
  }
  const detail::PackedRecord record(packed->Packed(), dataset_.shared_groups_);
  const std::size_t width = std::min(record.Width(), first_of_slot_.size());
  // A group's tags, two a byte, in one load: a tag above kNull (its bits 1
  // to 3) is a value; a group's unused tags are Empty.
  static_assert(static_cast<unsigned>(detail::PackedTag::kEmpty) == 0 &&
                static_cast<unsigned>(detail::PackedTag::kNull) == 1);
  static_assert(std::endian::native == std::endian::little);
  static_assert(detail::kGroupTags == sizeof(std::uint32_t));
  for (std::size_t group = 0; group * detail::kGroup < width; ++group) {
    const std::byte* tags = record.Group(group);
    std::uint32_t word = 0;
    std::memcpy(&word, tags, sizeof word);
    std::uint32_t values_here = word & 0xEEEEEEEEu;
    // The values' payloads are walked along with them: a Null has none.
    const std::byte* payload = tags + detail::kGroupTags;
    while (values_here != 0) {
      const int shift = std::countr_zero(values_here) & ~3;
      values_here &= ~(std::uint32_t{0xF} << shift);
      const std::size_t slot = group * detail::kGroup + static_cast<std::size_t>(shift / 4);
      if (slot >= width) break;
      const auto tag = static_cast<detail::PackedTag>((word >> shift) & 0xF);
      for (int i = first_of_slot_[slot]; i >= 0; i = next_of_slot_[static_cast<std::size_t>(i)]) {
        const auto at = static_cast<std::size_t>(i);
        if (LeavesOut(at, static_cast<unsigned>(tag), payload)) continue;
        detail::PackedRecord::Decode(tag, payload, values[at]);
        present.push_back(at);
      }
      payload = detail::PackedRecord::After(tag, payload);
    }
  }
}

int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  int moved = 0;
  if ((distance > 0 && !eof_) || (distance < 0 && !bof_)) {
    const int last = static_cast<int>(view_.size()) - 1;
    int target = cur_ + distance;
    if (distance > 0) {
      bof_ = false;
      if (target > last) {
        target = last;
        eof_ = true;
      }
    } else {
      eof_ = false;
      if (target < 0) {
        target = 0;
        bof_ = true;
      }
    }
    moved = target - cur_;
    cur_ = target;
    if (moved != 0) DataEvent(deDataSetScroll, nullptr, moved);
  }
  Fire(AfterScroll);
  return moved;
}

int TDataSet::RecordCount() const {
  CheckActive();
  int count = static_cast<int>(view_.size());
  if (state_ == dsInsert) --count;
  return count;
}

int TDataSet::RecNo() const {
  if (!Active() || state_ == dsInsert || cur_ < 0) return -1;
  return cur_ + 1;
}

void TDataSet::SetRecNo(int rec_no) {
  CheckBrowseMode();
  if (rec_no < 1 || rec_no > static_cast<int>(view_.size()) || rec_no == cur_ + 1) return;
  MoveBy(rec_no - (cur_ + 1));
}

// ---------------------------------------------------------------------------
// Editing

bool TDataSet::CanModify() const { return !read_only_ && CanModifyData(); }

void TDataSet::CheckCanModify() const {
  if (!CanModify()) throw errors::DataSetReadOnly(name_);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Moving on ends any grid's reading of other records.
  display_index_ = -1;
  DataEvent(deCheckBrowseMode);
  if (state_ == dsEdit || state_ == dsInsert) {
    UpdateRecord();
    if (modified_) {
      Post();
    } else {
      Cancel();
    }
  }
}

void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert) throw errors::NotEditing(name_);
  DataEvent(deUpdateRecord);
}

void TDataSet::Append() { DoInsert(true); }
void TDataSet::Insert() { DoInsert(false); }

void TDataSet::DoInsert(bool append) {
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  Row* raw = &NewRow();
  raw->pending = true;
  WrittenOf(*raw).values.assign(static_cast<std::size_t>(data_slot_count_ + calc_field_count_),
                                Variant::Null());
  Row* before = Current();
  insert_return_ = before;
  if (append || before == nullptr) {
    view_.push_back(raw);
    cur_ = static_cast<int>(view_.size()) - 1;
  } else {
    // Before the current record in the cache order too.
    rows_.pop_back();
    auto it = std::find_if(rows_.begin(), rows_.end(), [before](Row* r) { return r == before; });
    rows_.insert(it, raw);
    view_.insert(view_.begin() + cur_, raw);
  }
  bof_ = eof_ = false;
  edit_buffer_ = raw->written->values;
  modified_ = false;
  SetState(dsInsert);
  try {
    Fire(OnNewRecord);
  } catch (...) {
    DropRowsIf([raw](Row* r) { return r == raw; });
    RebuildView(insert_return_);
    edit_buffer_.clear();
    SetState(dsBrowse);
    throw;
  }
  modified_ = false;
  CalculateRow(edit_buffer_);
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::Edit() {
  CheckActive();
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (view_.empty()) {
    Insert();
    return;
  }
  CheckCanModify();
  Fire(BeforeEdit);
  CheckOperation(
      [this] {
        Unpack(*Current());
        edit_buffer_ = WrittenOf(*Current()).values;
      },
      OnEditError);
  modified_ = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

void TDataSet::Post() {
  CheckActive();
  if (state_ != dsEdit && state_ != dsInsert) throw errors::NotEditing(name_);
  UpdateRecord();
  DataEvent(deCheckBrowseMode);
  Fire(BeforePost);
  Row* row = Current();
  CheckOperation(
      [&] {
        for (auto& f : fields_) {
          if (f->FieldKind() == fkData && f->Required() && !f->ReadOnly() &&
              edit_buffer_[static_cast<std::size_t>(f->slot_)].IsNullOrEmpty()) {
            f->FocusControl();
            throw errors::FieldRequired(name_, f->DisplayName());
          }
        }
        const bool inserting = state_ == dsInsert;
        if (!cached_updates_ && WritesThrough()) WriteRecord(inserting ? ukInsert : ukModify);
        if (inserting) {
          row->pending = false;
          row->status = cached_updates_ ? usInserted : usUnmodified;
        } else if (cached_updates_ && row->status == usUnmodified) {
          KeepOriginal(*row);
          row->status = usModified;
        }
        WrittenOf(*row).values = edit_buffer_;
      },
      OnPostError);
  FinishEdit();
  RebuildView(row);
  DataEvent(deDataSetChange);
  Fire(AfterPost);
}

void TDataSet::FinishEdit() {
  edit_buffer_.clear();
  modified_ = false;
  insert_return_ = nullptr;
  ResetBlobFlags();
  SetState(dsBrowse);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  Fire(BeforeCancel);
  Row* keep = Current();
  if (state_ == dsInsert) {
    Row* pending = keep;
    keep = insert_return_;
    DropRowsIf([pending](Row* r) { return r == pending; });
    std::erase(view_, pending);
  }
  FinishEdit();
  RebuildView(keep);
  DataEvent(deDataSetChange);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (view_.empty()) throw errors::DataSetEmpty(name_);
  DataEvent(deCheckBrowseMode);
  CheckCanModify();
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  Row* row = Current();
  CheckOperation(
      [&] {
        if (!cached_updates_ && WritesThrough()) {
          TDataSetState saved = state_;
          state_ = dsBrowse;
          detail::ScopeExit restore([&] { state_ = saved; });
          WithRecord(row, [&] { WriteRecord(ukDelete); });
        }
        if (cached_updates_ && row->status != usInserted) {
          if (row->status == usUnmodified) {
            KeepOriginal(*row);
          }
          row->status = usDeleted;
          ++deleted_count_;
        } else {
          DropRowsIf([row](Row* r) { return r == row; });
        }
      },
      OnDeleteError);
  int index = cur_;
  std::erase(view_, row);
  edit_buffer_.clear();
  modified_ = false;
  cur_ = std::min(index, static_cast<int>(view_.size()) - 1);
  if (view_.empty()) bof_ = eof_ = true;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

void TDataSet::CheckOperation(const std::function<void()>& op, const TDataSetErrorEvent& handler) {
  for (;;) {
    try {
      op();
      return;
    } catch (const rtl::EAbort&) {
      throw;
    } catch (const rtl::Exception& e) {
      if (!handler) throw;
      TDataAction action = daFail;
      handler(*this, e, action);
      if (action == daFail) throw;
      if (action == daAbort) rtl::Abort();
    }
  }
}

void TDataSet::WithRecord(Row* row, const std::function<void()>& op) {
  Row* saved = record_override_;
  record_override_ = row;
  detail::ScopeExit restore([&] { record_override_ = saved; });
  op();
}

// ---------------------------------------------------------------------------
// Searching and bookmarks

bool TDataSet::MatchesKeys(const Row& row, const std::vector<TField*>& keys,
                           const std::vector<Variant>& wanted, TLocateOptions options) const {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const TField& f = *keys[i];
    Variant scratch;
    const Variant& have = RowValue(row, f.slot_, scratch);
    const Variant& want = wanted[i];
    if (want.IsNullOrEmpty() || have.IsNullOrEmpty()) {
      if (want.IsNullOrEmpty() != have.IsNullOrEmpty()) return false;
      continue;
    }
    if (f.DataType() == ftString || f.DataType() == ftMemo) {
      std::string a = have.ToText();
      std::string b = want.ToText();
      if (options.Contains(loCaseInsensitive)) {
        a = rtl::UpperCase(a);
        b = rtl::UpperCase(b);
      }
      if (options.Contains(loPartialKey) ? a.compare(0, b.size(), b) != 0 : a != b) return false;
    } else if (f.DataType() == ftBoolean) {
      if (have.AsBoolean() != want.AsBoolean()) return false;
    } else if (f.IsBlob()) {
      if (have.ToText() != want.ToText()) return false;
    } else if (have.AsDouble() != want.AsDouble()) {
      return false;
    }
  }
  return true;
}

TDataSet::Row* TDataSet::FindRecord(std::string_view key_fields, const std::vector<Variant>& values,
                                    TLocateOptions options, std::vector<TField*>* keys_out) {
  CheckActive();
  std::vector<TField*> keys = GetFieldList(key_fields);
  if (keys.size() != values.size()) {
    throw Error("The number of key values does not match the key fields (" +
                std::to_string(values.size()) + " for " + std::to_string(keys.size()) + ")");
  }
  // Key values in the fields' own form, so that "12" finds the number 12.
  std::vector<Variant> wanted;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    bool textual = keys[i]->DataType() == ftString || keys[i]->DataType() == ftMemo;
    wanted.push_back(values[i].IsNullOrEmpty() || textual ? values[i]
                                                          : keys[i]->ToStored(values[i]));
  }
  if (keys_out != nullptr) *keys_out = keys;
  for (Row* row : view_) {
    if (row->pending) continue;
    if (MatchesKeys(*row, keys, wanted, options)) return row;
  }
  return nullptr;
}

bool TDataSet::Locate(std::string_view key_fields, const std::vector<Variant>& values,
                      TLocateOptions options) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  Row* found = FindRecord(key_fields, values, options);
  if (found == nullptr) return false;
  cur_ = IndexInView(found);
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
  return true;
}

Variant TDataSet::Lookup(std::string_view key_fields, const std::vector<Variant>& values,
                         std::string_view result_field) {
  std::vector<TField*> results = GetFieldList(result_field);
  if (results.size() != 1) throw errors::NotSupported(name_, "Lookup of several result fields");
  Row* found = FindRecord(key_fields, values, {});
  if (found == nullptr) return Variant::Null();
  Variant scratch;
  return RowValue(*found, results[0]->slot_, scratch);
}

// The record the fields read: the one ForEachRecord visits, else the
// current one.
TBookmark TDataSet::GetBookmark() const {
  Row* row = record_override_ != nullptr ? record_override_ : Current();
  return row == nullptr ? TBookmark{} : TBookmark{row->id};
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) const {
  return bookmark.id != 0 && std::any_of(view_.begin(), view_.end(),
                                         [&](const Row* r) { return r->id == bookmark.id; });
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  auto it = std::find_if(view_.begin(), view_.end(),
                         [&](const Row* r) { return bookmark.id != 0 && r->id == bookmark.id; });
  if (it == view_.end()) throw errors::RecordNotFound(name_);
  Fire(BeforeScroll);
  cur_ = static_cast<int>(it - view_.begin());
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

// ---------------------------------------------------------------------------
// Controls and data sources

void TDataSet::DisableControls() {
  if (disable_count_++ == 0) state_changed_while_disabled_ = false;
}

void TDataSet::EnableControls() {
  if (disable_count_ == 0) return;
  if (--disable_count_ == 0) {
    if (state_changed_while_disabled_) DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::AddDataSource(TDataSource* source) {
  if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) {
    sources_.push_back(source);
  }
}

void TDataSet::RemoveDataSource(TDataSource* source) { std::erase(sources_, source); }

void TDataSet::DataEvent(TDataEvent event, const TField* field, int info) {
  if (disable_count_ > 0) {
    if (event == deUpdateState) state_changed_while_disabled_ = true;
    return;
  }
  std::vector<TDataSource*> sources = sources_;
  for (TDataSource* s : sources) {
    if (std::find(sources_.begin(), sources_.end(), s) != sources_.end()) {
      s->DataEvent(event, field, info);
    }
  }
}

// ---------------------------------------------------------------------------
// Filtering

void TDataSet::SetFilter(std::string text) {
  std::unique_ptr<FilterExpr> expr;
  if (!rtl::Trim(text).empty()) {
    expr = std::make_unique<FilterExpr>();
    expr->expression = detail::FilterExpression::Parse(text);
  }
  filter_text_ = std::move(text);
  filter_expr_ = std::move(expr);
  if (Active() && filtered_) SetFiltered(true);
}

void TDataSet::SetFiltered(bool filtered) {
  if (Active()) CheckBrowseMode();
  filtered_ = filtered;
  if (!Active()) return;
  RebuildView(nullptr);
  cur_ = view_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
}

// ---------------------------------------------------------------------------
// Cached updates

void TDataSet::SetCachedUpdates(bool v) {
  if (v == cached_updates_) return;
  if (Active() && !v && UpdatesPending()) CancelUpdates();
  cached_updates_ = v;
}

bool TDataSet::UpdatesPending() const {
  return std::any_of(rows_.begin(), rows_.end(),
                     [](Row* r) { return !r->pending && r->status != usUnmodified; });
}

TUpdateStatus TDataSet::UpdateStatus() const {
  if (state_ == dsInsert) return usInserted;
  Row* row = Current();
  return row == nullptr ? usUnmodified : row->status;
}

void TDataSet::ApplyRecord(TUpdateKind) { throw errors::DataSetReadOnly(name_); }

void TDataSet::ApplyUpdates() {
  CheckActive();
  if (!cached_updates_) throw errors::NoCachedUpdates(name_);
  CheckBrowseMode();
  std::vector<Row*> changed;
  for (auto& r : rows_) {
    if (!r->pending && r->status != usUnmodified) changed.push_back(r);
  }
  for (Row* row : changed) {
    const TUpdateKind kind =
        row->status == usModified ? ukModify : (row->status == usInserted ? ukInsert : ukDelete);
    for (bool retry = true; retry;) {
      retry = false;
      try {
        WithRecord(row, [&] {
          if (OnUpdateRecord) {
            TUpdateAction action = uaFail;
            OnUpdateRecord(*this, kind, action);
            if (action == uaAbort) rtl::Abort();
            if (action == uaFail) throw errors::UpdateFailed(name_);
            retry = action == uaRetry;
          } else {
            ApplyRecord(kind);
          }
        });
      } catch (const rtl::EAbort&) {
        throw;
      } catch (const rtl::Exception& e) {
        if (!OnUpdateError) throw;
        TUpdateAction action = uaFail;
        WithRecord(row, [&] { OnUpdateError(*this, e, kind, action); });
        if (action == uaFail) throw;
        if (action == uaAbort) rtl::Abort();
        retry = action == uaRetry;
      }
    }
  }
}

void TDataSet::CommitUpdates() {
  CheckActive();
  if (!cached_updates_) throw errors::NoCachedUpdates(name_);
  DropRowsIf([](Row* r) { return r->status == usDeleted; });
  deleted_count_ = 0;
  for (auto& r : rows_) {
    r->status = usUnmodified;
    if (r->written != nullptr) r->written->original.reset();
  }
}

void TDataSet::CancelUpdates() {
  CheckActive();
  if (!cached_updates_) throw errors::NoCachedUpdates(name_);
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  Row* keep = Current();
  DropRowsIf([](Row* r) { return r->status == usInserted; });
  if (keep != nullptr && keep->status == usInserted) keep = nullptr;
  for (auto& r : rows_) {
    if (r->status == usModified || r->status == usDeleted) {
      RestoreOriginal(*r);
      CalculateRecord(*r);
    }
    r->status = usUnmodified;
  }
  deleted_count_ = 0;
  RebuildView(keep);
  if (keep == nullptr) {
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
  }
  eof_ = view_.empty();
  DataEvent(deDataSetChange);
}

void TDataSet::RevertRecord() {
  CheckActive();
  if (!cached_updates_) throw errors::NoCachedUpdates(name_);
  if (state_ == dsEdit || state_ == dsInsert) Cancel();
  Row* row = Current();
  if (row == nullptr) return;
  if (row->status == usInserted) {
    int index = cur_;
    std::erase(view_, row);
    DropRowsIf([row](Row* r) { return r == row; });
    cur_ = std::min(index, static_cast<int>(view_.size()) - 1);
  } else if (row->status == usModified) {
    RestoreOriginal(*row);
    row->status = usUnmodified;
    CalculateRecord(*row);
  }
  DataEvent(deDataSetChange);
}

}  // namespace db
