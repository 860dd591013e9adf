// Reading a dataset's records for the grids.
#include "data_rows.h"

#include <utility>

namespace vcl::detail {

namespace {

const db::TDataSet* g_reading = nullptr;

// Parks the scroll events and mutes the data sources for a walk, and puts
// everything back (the position first) however the walk ends.
class SilentWalk {
 public:
  explicit SilentWalk(db::TDataSet& ds)
      : ds_(ds), here_(ds.GetBookmark()), bof_(ds.Bof()), eof_(ds.Eof()), previous_(g_reading) {
    before_ = std::exchange(ds_.BeforeScroll, nullptr);
    after_ = std::exchange(ds_.AfterScroll, nullptr);
    ds_.DisableControls();
    g_reading = &ds_;
  }
  ~SilentWalk() {
    try {
      // Back on the record, with Bof and Eof as they were (Bof is on the
      // first record, Eof on the last).
      if (bof_) {
        ds_.First();
      } else if (eof_) {
        ds_.Last();
        ds_.Next();
      } else if (ds_.BookmarkValid(here_)) {
        ds_.GotoBookmark(here_);
      }
    } catch (...) {
      // The walk only moved; the record it started from cannot be gone.
    }
    ds_.BeforeScroll = std::move(before_);
    ds_.AfterScroll = std::move(after_);
    ds_.EnableControls();
    g_reading = previous_;
  }
  SilentWalk(const SilentWalk&) = delete;
  SilentWalk& operator=(const SilentWalk&) = delete;
  const db::TBookmark& Start() const { return here_; }

 private:
  db::TDataSet& ds_;
  db::TBookmark here_;
  bool bof_, eof_;
  const db::TDataSet* previous_;
  db::TDataSet::TDataSetNotifyEvent before_, after_;
};

}  // namespace

std::vector<DataRow> ReadListRows(db::TDataSet& dataset, const std::vector<std::string>& fields) {
  std::vector<DataRow> rows;
  int current = -1;
  if (!ReadDataRows(dataset, fields, rows, current)) rows = {ReadCurrentRow(dataset, fields)};
  return rows;
}

std::vector<std::string> ReadListTexts(const db::TDataLink& link, const std::string& field) {
  std::vector<std::string> texts;
  db::TDataSet* list = link.DataSet();
  if (list == nullptr || !link.Active()) return texts;
  for (const DataRow& row : ReadListRows(*list, {field})) texts.push_back(row.texts[0]);
  return texts;
}

std::vector<db::TField*> FindFields(db::TDataSet& dataset, const std::vector<std::string>& names) {
  std::vector<db::TField*> fields;
  fields.reserve(names.size());
  for (const std::string& name : names) {
    fields.push_back(name.empty() ? nullptr : dataset.FindField(name));
  }
  return fields;
}

// Without an OnGetText handler the text depends on the value alone, and a
// number or date equal to the last one is the same bits (a zero may be a
// negative zero, which formats apart, and a text costs as much to compare
// as to read).
bool SameText(const db::TField& field, const rtl::Variant& value, const rtl::Variant& before) {
  if (field.OnGetText || value.IsNullOrEmpty() || value.IsText() || value.IsByteArray()) {
    return false;
  }
  if (!(value == before)) return false;
  return !value.IsFloat() || value.AsDouble() != 0.0;
}

namespace {

// Reads the current record's fields over `row`, whose vectors and texts keep
// their room; `last` is the row read before it (or nullptr), whose texts are
// taken over where the value did not change.
void ReadRow(db::TDataSet& dataset, const std::vector<db::TField*>& fields, DataRow& row,
             const DataRow* last = nullptr) {
  static const rtl::Variant kNull = rtl::Variant::Null();
  row.bookmark = dataset.State() != db::dsInsert ? dataset.GetBookmark() : db::TBookmark{};
  row.values.resize(fields.size());
  row.texts.resize(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const db::TField* field = fields[i];
    rtl::Variant& value = row.values[i];
    std::string& text = row.texts[i];
    if (field == nullptr) {
      value = kNull;
      text.clear();
      continue;
    }
    field->GetValue(value);
    if (value.IsNull() && !field->OnGetText) {
      // A Null shows nothing.
      text.clear();
    } else if (last != nullptr && SameText(*field, value, last->values[i])) {
      text = last->texts[i];
    } else {
      field->GetDisplayText(value, text);
    }
  }
}

// Rows read over lie as far apart in memory as the list is long: the row
// `kRowsAhead` on is asked for ahead, a cache line at a time, so that
// writing the rows does not wait on each line of them. (The loops stay in
// the reading: a function holding only them would count as without effect and
// be dropped.)
constexpr std::size_t kRowsAhead = 2;
constexpr std::size_t kCacheLine = 64;

}  // namespace

DataRow ReadCurrentRow(db::TDataSet& dataset, const std::vector<std::string>& fields) {
  DataRow row;
  ReadRow(dataset, FindFields(dataset, fields), row);
  return row;
}

bool ReadDataRows(db::TDataSet& dataset, const std::vector<std::string>& fields,
                  std::vector<DataRow>& rows, int& current) {
  if (!dataset.Active() || dataset.State() != db::dsBrowse) return false;
  current = -1;
  std::size_t count = 0;
  try {
    if (!dataset.IsEmpty()) {
      // The reading changes no field: each is found once. The fields read
      // each record in turn without the dataset moving, so no scroll and no
      // data event reaches the form.
      const std::vector<db::TField*> found = FindFields(dataset, fields);
      const db::TBookmark here = dataset.GetBookmark();
      rows.reserve(static_cast<std::size_t>(dataset.RecordCount()));
      dataset.ForEachRecord([&] {
        if (count == rows.size()) rows.emplace_back();
        DataRow& row = rows[count];
        if (count + kRowsAhead < rows.size()) {
          const DataRow& ahead = rows[count + kRowsAhead];
          const char* values = reinterpret_cast<const char*>(ahead.values.data());
          const char* texts = reinterpret_cast<const char*>(ahead.texts.data());
          for (std::size_t at = 0; at < ahead.values.size() * sizeof(rtl::Variant);
               at += kCacheLine) {
            __builtin_prefetch(values + at, 1);
          }
          for (std::size_t at = 0; at < ahead.texts.size() * sizeof(std::string);
               at += kCacheLine) {
            __builtin_prefetch(texts + at, 1);
          }
        }
        ReadRow(dataset, found, row, count == 0 ? nullptr : &rows[count - 1]);
        if (row.bookmark == here) current = static_cast<int>(count);
        ++count;
      });
    }
  } catch (...) {
    // Rows read over only in part are no record's.
    rows.clear();
    throw;
  }
  rows.resize(count);
  return true;
}

bool ReadRecordMarks(db::TDataSet& dataset, std::vector<db::TBookmark>& marks, int& current) {
  if (!dataset.Active() || dataset.State() != db::dsBrowse) return false;
  current = -1;
  marks.clear();
  if (dataset.IsEmpty()) return true;
  const db::TBookmark here = dataset.GetBookmark();
  marks.reserve(static_cast<std::size_t>(dataset.RecordCount()));
  dataset.ForEachRecord([&] {
    marks.push_back(dataset.GetBookmark());
    if (marks.back() == here) current = static_cast<int>(marks.size()) - 1;
  });
  return true;
}

bool ReadRecordRow(db::TDataSet& dataset, const std::vector<db::TField*>& fields,
                   const db::TBookmark& bookmark, int hint, DataRow& row) {
  if (dataset.Active()) {
    if (dataset.State() == db::dsEdit && dataset.GetBookmark() == bookmark) {
      ReadRow(dataset, fields, row);
      return true;
    }
    if (dataset.ForRecord(bookmark, hint, [&] { ReadRow(dataset, fields, row); })) return true;
  }
  row.bookmark = bookmark;
  row.values.assign(fields.size(), rtl::Variant::Null());
  row.texts.assign(fields.size(), std::string());
  return false;
}

bool ReadingRows(const db::TDataSet* dataset) { return dataset != nullptr && g_reading == dataset; }

}  // namespace vcl::detail

namespace vcl::detail {

void AtRecord(db::TDataSet& dataset, const db::TBookmark& bookmark,
              const std::function<void()>& visit) {
  if (dataset.State() != db::dsBrowse || dataset.GetBookmark() == bookmark) {
    visit();
    return;
  }
  SilentWalk walk(dataset);
  dataset.GotoBookmark(bookmark);
  visit();
}

}  // namespace vcl::detail
