// TDataSet: the record set behind every query, client dataset and data
// source. It holds its records in memory, keeps the current record, the
// states of the class library (dsInactive, dsBrowse, dsEdit, dsInsert, ...)
// and their events, navigation, editing, searching, bookmarks, filtering,
// and the cache of cached updates with its change log. Subclasses supply the
// rows (InternalOpen) and write them (ApplyRecord, WriteRecord).
//
// Events run synchronously on the calling thread; an exception thrown by a
// Before event (including the silent abort) stops the action and leaves the
// dataset as it was. The dataset owns its fields; data sources and lookup
// datasets are named, not owned.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/fields.h"
#include "db/types.h"
#include "rtl/exceptions.h"

namespace db {

class TDataSource;
namespace detail {
class PackedRecordBuilder;
}

// A column as the dataset's source describes it.
struct TFieldDef {
  std::string name;
  TFieldType data_type = ftUnknown;
  int size = 0;
  bool required = false;
  int precision = 0;
  int scale = 0;
  std::string origin;  // "TABLE.COLUMN", "" for an expression
};

class TFieldDefs {
 public:
  void Add(std::string name, TFieldType type, int size = 0, bool required = false);
  void Add(TFieldDef def) { defs_.push_back(std::move(def)); }
  void Clear() { defs_.clear(); }
  int Count() const { return static_cast<int>(defs_.size()); }
  const TFieldDef& operator[](int i) const { return defs_.at(static_cast<std::size_t>(i)); }
  // Index of the def named `name` (ASCII case ignored), or -1.
  int IndexOf(std::string_view name) const;

 private:
  std::vector<TFieldDef> defs_;
};

// A record's identity, valid while the record exists in the dataset.
struct TBookmark {
  std::uint64_t id = 0;
  bool operator==(const TBookmark&) const = default;
};

class TDataSet {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
  using TDataSetErrorEvent = std::function<void(TDataSet&, const rtl::Exception&, TDataAction&)>;
  using TUpdateErrorEvent =
      std::function<void(TDataSet&, const rtl::Exception&, TUpdateKind, TUpdateAction&)>;
  using TUpdateRecordEvent = std::function<void(TDataSet&, TUpdateKind, TUpdateAction&)>;
  using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

  TDataSet();
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // Opening and closing. Open on an open dataset and Close on a closed one
  // do nothing.
  void Open();
  void Close();
  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool active) { active ? Open() : Close(); }
  TDataSetState State() const { return state_; }
  // Close and Open, keeping the position by record number.
  void Refresh();

  // Fields.
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const;
  TField& FieldByName(std::string_view name) const;
  TField* FindField(std::string_view name) const;
  // The fields named in "A;B;C", in that order (field-not-found for a miss).
  std::vector<TField*> GetFieldList(std::string_view names) const;
  Variant FieldValues(std::string_view name) const { return FieldByName(name).Value(); }
  void SetFieldValues(std::string_view name, const Variant& v) { FieldByName(name).SetValue(v); }
  TFieldDefs& FieldDefs() { return field_defs_; }
  const TFieldDefs& FieldDefs() const { return field_defs_; }
  // Adds a persistent field (data, calculated or lookup) owned by the
  // dataset; only while the dataset is closed.
  TField& AddField(std::unique_ptr<TField> field);
  template <typename F>
  F& AddField(std::string name, TFieldKind kind = fkData) {
    auto field = std::make_unique<F>();
    field->SetFieldName(std::move(name));
    field->SetFieldKind(kind);
    return static_cast<F&>(AddField(std::move(field)));
  }

  // Navigation.
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves up to `distance` records; returns how many it moved (signed).
  int MoveBy(int distance);
  // Runs `each` once for every record navigation sees, from the first, with
  // the fields reading that record, without moving to it (no scroll, no
  // events): what reading the fields after First and each Next would give.
  void ForEachRecord(const std::function<void()>& each);
  // Runs `each` once with the fields reading the record of `bookmark` as
  // ForEachRecord reads it (without moving, no events); `hint` is its index
  // among the records navigation sees, where it is looked for first. False,
  // without running `each`, when navigation sees no such record.
  bool ForRecord(const TBookmark& bookmark, int hint, const std::function<void()>& each);
  // Reads some of the dataset's fields in record after record (a grid
  // sizing its columns over every record): for each field what
  // TField::GetValue gives on the record the fields read, the fields'
  // places found once and the record looked up once. For the dataset as it
  // is open when the reader is made.
  class FieldReader {
   public:
    FieldReader(const TDataSet& dataset, std::vector<const TField*> fields);
    // The values over `values` (resized to match); Null for a nullptr
    // field or another dataset's.
    void Read(std::vector<Variant>& values) const;
    // As Read for the values that are not Null: those over `values`, their
    // indices over `present` (in the order of the record's values). At any
    // other index `values` holds no value of this record. A packed
    // record's Nulls are skipped by their tags, sixteen at a time (the
    // outer joins' cells, most of a search's, cost nearly nothing), and
    // so are the values the calls below leave out.
    void ReadPresent(std::vector<Variant>& values, std::vector<std::size_t>& present);
    // Leaves out of ReadPresent the packed texts of field `i` of at most
    // `bytes` bytes (a reader after longer ones only).
    void SkipTextsUpTo(std::size_t i, std::size_t bytes) { text_bounds_[i] = bytes + 1; }
    // Leaves out of ReadPresent a packed number or date of field `i` that
    // is, bit for bit, the last one it gave at `i` (a reader to whom a
    // value repeated is the same as the last).
    void SkipRepeats(std::size_t i) { repeats_[i].skip = true; }

   private:
    // Whether ReadPresent leaves out the packed value of `tag` at
    // `payload` for field `i`.
    bool LeavesOut(std::size_t i, unsigned tag, const std::byte* payload);

    const TDataSet& dataset_;
    std::vector<const TField*> fields_;
    std::vector<int> slots_;  // the data slot read, -1 for none
    // The fields reading a slot: the first one's index by slot, the next
    // one's by field index (-1 ends).
    std::vector<int> first_of_slot_;
    std::vector<int> next_of_slot_;
    // By field: one more than the longest text left out (0 for none), and
    // the last number or date given.
    std::vector<std::size_t> text_bounds_;
    struct Repeat {
      bool skip = false;
      unsigned tag = 0;  // 0 (Empty) before the first
      std::uint64_t bits = 0;
    };
    std::vector<Repeat> repeats_;
  };
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return view_.empty(); }
  // Records visible through the filter; a new record not yet posted is not counted.
  int RecordCount() const;
  // 1-based number of the current record; -1 while inserting or when empty.
  int RecNo() const;
  void SetRecNo(int rec_no);

  // Editing.
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts a modified record in edit or insert state, cancels an unmodified one.
  void CheckBrowseMode();
  // Asks the data sources to write their controls' contents to the fields.
  void UpdateRecord();
  bool Modified() const { return modified_; }
  virtual bool CanModify() const;
  bool ReadOnly() const { return read_only_; }
  void SetReadOnly(bool v) { read_only_ = v; }

  // Searching. `key_fields` is "A;B"; one value per key field.
  bool Locate(std::string_view key_fields, const std::vector<Variant>& values,
              TLocateOptions options = {});
  bool Locate(std::string_view key_fields, const Variant& value, TLocateOptions options = {}) {
    return Locate(key_fields, std::vector<Variant>{value}, options);
  }
  // The value of `result_field` in the first record matching, or Null; the
  // current record does not change.
  Variant Lookup(std::string_view key_fields, const std::vector<Variant>& values,
                 std::string_view result_field);

  // Bookmarks.
  TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark) const;
  void FreeBookmark(const TBookmark&) {}

  // Lets the fields read the record at `index` (0-based) of what navigation
  // sees, without scrolling and without events, as a grid does to show its
  // rows; -1 gives the current record back. The current record in edit or
  // insert state reads its edited values.
  void SetDisplayRecord(int index) { display_index_ = index; }
  int DisplayRecord() const { return display_index_; }
  // 0-based index of the current record in what navigation sees; -1 when empty.
  int CurrentIndex() const { return cur_; }

  // Controls: while disabled, data sources hear nothing; EnableControls
  // tells them the dataset changed.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disable_count_ > 0; }

  // Filtering: a record is visible when the filter expression accepts it and
  // OnFilterRecord accepts it, while Filtered is set.
  const std::string& Filter() const { return filter_text_; }
  void SetFilter(std::string text);
  bool Filtered() const { return filtered_; }
  void SetFiltered(bool filtered);

  // Cached updates.
  bool CachedUpdates() const { return cached_updates_; }
  void SetCachedUpdates(bool v);
  bool UpdatesPending() const;
  TUpdateStatus UpdateStatus() const;
  // Writes every changed record through ApplyRecord (OnUpdateRecord first
  // when assigned), in cache order. The first failure raises its error;
  // the cache stays as it was, so a caller's rollback loses nothing.
  void ApplyUpdates();
  // Empties the change log: deleted records go, the others become unmodified.
  void CommitUpdates();
  // Brings back the records as last fetched or committed: deleted records
  // return, inserted ones go, changes revert.
  void CancelUpdates();
  // Reverts the current record's cached change.
  void RevertRecord();

  // Events, as the class library names them.
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TFilterRecordEvent OnFilterRecord;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;
  TUpdateErrorEvent OnUpdateError;
  TUpdateRecordEvent OnUpdateRecord;

  // Data sources register themselves here (TDataSource::SetDataSet).
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  // Sends `event` to the data sources (unless controls are disabled).
  void DataEvent(TDataEvent event, const TField* field = nullptr, int info = 0);

 protected:
  // Subclass contract for opening: describe the columns (SetFieldDefs or the
  // FieldDefs already set), then add the fetched rows in order.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() {}
  // Raises when the records could not be read again (Refresh).
  virtual void CheckRefresh() const {}
  // Reserves room for `count` rows.
  void ReserveRows(std::size_t count) { rows_.reserve(count); }
  // The values of one record: data values in FieldDefs order, then the
  // calculated ones.
  using TRecordValues = std::pmr::vector<Variant>;
  // Adds a fetched row; values in FieldDefs order, already in stored form.
  void AddFetchedRow(const std::vector<Variant>& values);
  // Adds an empty fetched row with room for `width` values and returns its
  // values for the caller to fill (the fast path of the queries); the caller
  // passes each value it stores to NoteFetchedValue.
  TRecordValues& NewFetchedRow(std::size_t width);
  void NoteFetchedValue(const Variant& value) {
    if (value.UsesHeap()) NoteHeapRow();
  }
  // Adds a fetched row in packed form (the queries' fetch): the record
  // `builder` holds, copied into the arena, which the fields decode.
  void AddPackedRow(detail::PackedRecordBuilder& builder);
  // Makes the field object for a column; by default the library's class
  // for the def's type.
  virtual std::unique_ptr<TField> CreateField(const TFieldDef& def);
  // Writes one cached change of the record being applied (fields read it).
  // By default there is nothing to write to: read-only error.
  virtual void ApplyRecord(TUpdateKind kind);
  // Writes a change at once (datasets without cached updates that write
  // through); by default the change stays in memory.
  virtual void WriteRecord(TUpdateKind) {}
  // Whether a Post without cached updates writes through WriteRecord.
  virtual bool WritesThrough() const { return false; }
  // Whether the subclass allows editing at all (update object present ...).
  virtual bool CanModifyData() const { return true; }
  // The layer's error with this dataset's name.
  rtl::EDatabaseError Error(std::string message) const;
  void CheckActive() const;
  void CheckInactive() const;
  // Drops the rows and the fields made at Open.
  void ClearData();
  // Drops every row without events (an emptied in-memory dataset).
  void RemoveAllRows();

 private:
  friend class TField;
  struct Row {
    Row() = default;
    ~Row();
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;
    // What a record holds once it is written after the fetch (or added as
    // values, as a client dataset's): its current data and calculated
    // values, and the data values as fetched or last committed, kept once
    // the record is changed or deleted in the cache.
    struct Written {
      explicit Written(std::pmr::memory_resource* arena) : values(arena) {}
      TRecordValues values;
      std::unique_ptr<TRecordValues> original;
    };
    // The data values as fetched, packed (detail::PackedRecord) in the
    // arena right after the record, until the record is written or
    // calculated: then they are in `written`.
    const std::byte* Packed() const {
      return is_packed ? reinterpret_cast<const std::byte*>(this + 1) : nullptr;
    }
    // In the arena, made when first needed (WrittenOf); a record that is
    // not packed has one.
    Written* written = nullptr;
    std::uint64_t id = 0;
    TUpdateStatus status = usUnmodified;
    bool pending = false;  // inserted, not yet posted
    bool is_packed = false;
  };

  // The row's written part, made in the arena when it has none.
  Row::Written& WrittenOf(Row& row) const {
    if (row.written == nullptr) {
      row.written = ::new (arena_.allocate(sizeof(Row::Written), alignof(Row::Written)))
          Row::Written(&arena_);
    }
    return *row.written;
  }
  // Buffers fields read and write: the values, or the packed row.
  const TRecordValues* ActiveValues(const Row** packed) const;
  // The slot `field` reads in this dataset's records, -1 when it is no
  // field of this dataset.
  int SlotOf(const TField* field) const {
    return field != nullptr && field->dataset_ == this ? field->slot_ : -1;
  }
  // The packed record the fields read, or nullptr when they read values:
  // the record a reader of every record visits looked at first.
  const Row* PackedToRead() const {
    const Row* packed = nullptr;
    const Row* visited = calc_buffer_ == nullptr ? record_override_ : nullptr;
    if (visited == nullptr) {
      ActiveValues(&packed);
    } else if (visited->is_packed) {
      packed = visited;
    }
    return packed;
  }
  // The field's value before the record's cached change (Null for a new one).
  Variant OriginalData(const TField& field) const;
  void SetFieldData(TField& field, const Variant& stored);
  const Variant& FieldData(const TField& field) const;
  // The value at `slot` of `row`, decoded into `scratch` when packed.
  const Variant& RowValue(const Row& row, int slot, Variant& scratch) const;
  // Moves a packed row's values into its written part, before it is written.
  void Unpack(Row& row) const;
  // Unpacks the row and computes its calculated fields.
  void CalculateRecord(Row& row);
  bool FieldIsValidating(const TField& field) const { return validating_field_ == &field; }

  void BindFields();
  void RebuildView(const Row* keep);
  void RebuildFilteredView();
  bool Accepts(Row& row);
  void CalculateRow(TRecordValues& values);
  bool HasCalcFields() const { return calc_field_count_ > 0; }
  void CheckCanModify() const;
  void DoInsert(bool append);
  void FinishEdit();
  Row* Current() const;
  Row* DisplayRow() const;
  int IndexInView(const Row* row) const;
  bool MatchesKeys(const Row& row, const std::vector<TField*>& keys,
                   const std::vector<Variant>& wanted, TLocateOptions options) const;
  Row* FindRecord(std::string_view key_fields, const std::vector<Variant>& values,
                  TLocateOptions options, std::vector<TField*>* keys_out = nullptr);
  // Runs `op`; on an error consults `handler` (daFail: raise, daAbort:
  // silent abort, daRetry: run again).
  void CheckOperation(const std::function<void()>& op, const TDataSetErrorEvent& handler);
  void Fire(const TDataSetNotifyEvent& event) {
    if (event) event(*this);
  }
  void SetState(TDataSetState state);
  // Drops every record and gives their memory back to the arena.
  void ResetStorage();
  void ResetBlobFlags();
  // Keeps the row's current data values as its original ones.
  void KeepOriginal(Row& row) const;
  // Puts the original data values back and forgets them.
  void RestoreOriginal(Row& row);
  // Applies or writes `row` with the fields reading it.
  void WithRecord(Row* row, const std::function<void()>& op);

  std::string name_;
  TDataSetState state_ = dsInactive;
  std::vector<std::unique_ptr<TField>> fields_;
  TFieldDefs field_defs_;
  bool defs_from_code_ = false;
  int data_slot_count_ = 0;
  int calc_field_count_ = 0;

  // Every record of this opening, at a fixed address in one arena released
  // at Close (a fetched record's packed values right after it), is in
  // `rows_` or, once taken out of the cache, in `dropped_`.
  // While no record holds memory outside the arena (values as fetched,
  // each in place), the records are dropped with the arena in one step,
  // without visiting them; `rows_use_heap_` tells when any one might (an
  // original kept, a record written after the fetch), and `heap_rows_`
  // names the fetched ones that do (a long text).
  std::unique_ptr<std::pmr::memory_resource> block_cache_;
  // Mutable: records are unpacked into it while they are read (const).
  mutable std::pmr::monotonic_buffer_resource arena_;
  mutable bool rows_use_heap_ = false;
  // The fetched records holding a long text or bytes: the ones DropStorage
  // destroys before the arena goes while `rows_use_heap_` is not set.
  std::vector<Row*> heap_rows_;
  // The groups of values the packed records share (their bytes in the
  // arena), by the index a record keeps.
  std::vector<const std::byte*> shared_groups_;
  // Notes the record fetched last in `heap_rows_`.
  void NoteHeapRow();
  // A new record in the arena, with the next id and `extra` bytes of the
  // arena after it (its packed values), at the end of `rows_`.
  [[gnu::always_inline]] Row& NewRow(std::size_t extra = 0) {
    // Cut from a chunk of the arena's: the arena's own allocation checks
    // and aligns more than a record in the fetch loop needs.
    const std::size_t bytes = (sizeof(Row) + extra + alignof(Row) - 1) & ~(alignof(Row) - 1);
    std::byte* place = chunk_;
    if (bytes <= chunk_left_) [[likely]] {
      chunk_ += bytes;
      chunk_left_ -= bytes;
    } else {
      place = RowPlace(bytes);
    }
    Row& row = *::new (place) Row();
    row.id = next_id_++;
    rows_.push_back(&row);
    return row;
  }
  // The place of a record of `bytes` that the chunk has no room for: in a
  // new chunk, or for a large record in a block of its own.
  std::byte* RowPlace(std::size_t bytes);
  static constexpr std::size_t kRowChunk = 16384;
  std::byte* chunk_ = nullptr;
  std::size_t chunk_left_ = 0;
  // Takes the records `drop` selects out of `rows_` into `dropped_`.
  template <typename Drop>
  void DropRowsIf(Drop drop) {
    for (Row* row : rows_)
      if (drop(row)) dropped_.push_back(row);
    std::erase_if(rows_, drop);
  }
  // Ends every record (destroying only those that may hold memory of their
  // own) and gives their memory back to the arena.
  void DropStorage();
  std::vector<Row*> rows_;     // cache order, deleted records included
  std::vector<Row*> dropped_;  // taken out of rows_, their memory still the arena's
  int deleted_count_ = 0;      // records marked deleted in rows_
  std::vector<Row*> view_;     // what navigation sees
  int cur_ = -1;
  bool bof_ = true, eof_ = true;
  std::uint64_t next_id_ = 1;

  TRecordValues edit_buffer_;
  bool modified_ = false;
  Row* insert_return_ = nullptr;  // the record current before Insert
  bool read_only_ = false;

  // A record the fields read instead of the current one (apply, filter,
  // search, calculation).
  Row* record_override_ = nullptr;
  TRecordValues* calc_buffer_ = nullptr;
  int display_index_ = -1;
  const TField* validating_field_ = nullptr;
  const Variant* validating_value_ = nullptr;

  std::string filter_text_;
  bool filtered_ = false;
  struct FilterExpr;
  std::unique_ptr<FilterExpr> filter_expr_;

  bool cached_updates_ = false;
  int disable_count_ = 0;
  bool state_changed_while_disabled_ = false;
  std::vector<TDataSource*> sources_;
};

// Inline: the queries' fetch loops call it for every row.
inline TDataSet::TRecordValues& TDataSet::NewFetchedRow(std::size_t width) {
  Row& row = NewRow();
  TRecordValues& values = WrittenOf(row).values;
  values.reserve(width);
  return values;
}

}  // namespace db
