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

DataRow ReadCurrentRow(db::TDataSet& dataset, const std::vector<std::string>& fields) {
  DataRow row;
  if (dataset.State() != db::dsInsert) row.bookmark = dataset.GetBookmark();
  row.values.reserve(fields.size());
  row.texts.reserve(fields.size());
  for (const std::string& name : fields) {
    db::TField* field = name.empty() ? nullptr : dataset.FindField(name);
    row.values.push_back(field != nullptr ? field->Value() : rtl::Variant::Null());
    row.texts.push_back(field != nullptr ? field->DisplayText() : std::string());
  }
  return row;
}

bool ReadDataRows(db::TDataSet& dataset, const std::vector<std::string>& fields,
                  std::vector<DataRow>& rows, int& current) {
  if (!dataset.Active() || dataset.State() != db::dsBrowse) return false;
  std::vector<DataRow> read;
  current = -1;
  if (!dataset.IsEmpty()) {
    SilentWalk walk(dataset);
    dataset.First();
    while (!dataset.Eof()) {
      read.push_back(ReadCurrentRow(dataset, fields));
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
