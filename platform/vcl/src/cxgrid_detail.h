// Private to the grid pack: the helpers its files share, the block of a
// view's data rows and the rows a view lists (its Data).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data_rows.h"
#include "vcl/cxgrid.h"

namespace vcl::detail {

std::vector<std::string> SplitNames(const std::string& names);

bool SameName(const std::string& a, const std::string& b);

bool IsDate(const TcxVariant& v);

// A number the summaries add up: an integer or a float other than a date.
bool IsNumber(const TcxVariant& v);

// Orders values as the view sorts them: Null first, then numbers and dates
// by value, texts by their characters.
int CompareValues(const TcxVariant& a, const TcxVariant& b);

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

}  // namespace vcl::detail

namespace vcl {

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
  detail::RecordBlock data_rows;  // the data rows, in record order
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

}  // namespace vcl
