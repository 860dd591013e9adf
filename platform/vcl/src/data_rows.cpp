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

namespace {

// The dataset's fields of `names` (nullptr where it has none).
std::vector<db::TField*> FindFields(db::TDataSet& dataset, const std::vector<std::string>& names) {
  std::vector<db::TField*> fields;
  fields.reserve(names.size());
  for (const std::string& name : names) {
    fields.push_back(name.empty() ? nullptr : dataset.FindField(name));
  }
  return fields;
}

// Whether a field's display text of `value` is the one it gave for `before`:
// without an OnGetText handler the text depends on the value alone, and a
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

// Reads the current record's fields; `last` is the row read before it (or
// nullptr), whose texts are taken over where the value did not change.
DataRow ReadRow(db::TDataSet& dataset, const std::vector<db::TField*>& fields,
                const DataRow* last = nullptr) {
  DataRow row;
  if (dataset.State() != db::dsInsert) row.bookmark = dataset.GetBookmark();
  row.values.reserve(fields.size());
  row.texts.reserve(fields.size());
  for (std::size_t i = 0; i < fields.size(); ++i) {
    db::TField* field = fields[i];
    if (field == nullptr) {
      row.values.push_back(rtl::Variant::Null());
      row.texts.emplace_back();
      continue;
    }
    row.values.push_back(field->Value());
    if (last != nullptr && SameText(*field, row.values.back(), last->values[i])) {
      row.texts.push_back(last->texts[i]);
    } else {
      row.texts.push_back(field->DisplayText());
    }
  }
  return row;
}

}  // namespace

DataRow ReadCurrentRow(db::TDataSet& dataset, const std::vector<std::string>& fields) {
  return ReadRow(dataset, FindFields(dataset, fields));
}

bool ReadDataRows(db::TDataSet& dataset, const std::vector<std::string>& fields,
                  std::vector<DataRow>& rows, int& current) {
  if (!dataset.Active() || dataset.State() != db::dsBrowse) return false;
  std::vector<DataRow> read;
  current = -1;
  if (!dataset.IsEmpty()) {
    // The walk changes no field: each is found once.
    const std::vector<db::TField*> found = FindFields(dataset, fields);
    read.reserve(static_cast<std::size_t>(dataset.RecordCount()));
    SilentWalk walk(dataset);
    dataset.First();
    while (!dataset.Eof()) {
      read.push_back(ReadRow(dataset, found, read.empty() ? nullptr : &read.back()));
      if (read.back().bookmark == walk.Start()) current = static_cast<int>(read.size()) - 1;
      dataset.Next();
    }
  }
  rows = std::move(read);
  return true;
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
