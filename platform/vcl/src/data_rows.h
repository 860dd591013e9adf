// Private to the grids: reading every visible record of a dataset for a
// grid's rows. The fields read each record in turn without the dataset
// moving (TDataSet::ForEachRecord), so no handler of the form hears of the
// reading. It reads only while the dataset browses (an edited record is
// not yet the dataset's); grids keep their last rows meanwhile and read the
// current record directly. Going to one other record (AtRecord) walks there
// with the data sources muted and the scroll events parked, and back.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/data_source.h"
#include "db/dataset.h"

namespace vcl::detail {

struct DataRow {
  db::TBookmark bookmark;
  std::vector<rtl::Variant> values;  // per field asked for; Null when missing
  std::vector<std::string> texts;    // the fields' display texts
};

// Reads the records in dataset order into `rows`, over the rows it holds
// (their room kept for the new ones); `current` is the index of the current
// record (-1 when empty). False, with `rows` untouched, when the dataset is
// closed or does not browse; empty when the reading fails.
bool ReadDataRows(db::TDataSet& dataset, const std::vector<std::string>& fields,
                  std::vector<DataRow>& rows, int& current);

// The values of the current record, as ReadDataRows reads one row.
DataRow ReadCurrentRow(db::TDataSet& dataset, const std::vector<std::string>& fields);

// The bookmarks of the records in dataset order, over `marks`, without
// reading a field; `current` as ReadDataRows gives it. False, with `marks`
// untouched, when the dataset is closed or does not browse.
bool ReadRecordMarks(db::TDataSet& dataset, std::vector<db::TBookmark>& marks, int& current);

// The dataset's fields of `names` (nullptr where it has none).
std::vector<db::TField*> FindFields(db::TDataSet& dataset, const std::vector<std::string>& names);

// Reads the record of `bookmark` (`hint`: its index in dataset order when
// listed) over `row` as ReadDataRows reads it, the dataset staying where it
// is; the record being edited reads its edited values. False, with `row`
// all Null, when the dataset no longer has the record.
bool ReadRecordRow(db::TDataSet& dataset, const std::vector<db::TField*>& fields,
                   const db::TBookmark& bookmark, int hint, DataRow& row);

// Whether a field's display text of `value` is the one it gave for `before`
// (no OnGetText handler, a number or date of the same bits, not a zero).
bool SameText(const db::TField& field, const rtl::Variant& value, const rtl::Variant& before);

// The rows of a list a control offers: every record as ReadDataRows reads
// them, or only the current one while the dataset does not browse.
std::vector<DataRow> ReadListRows(db::TDataSet& dataset, const std::vector<std::string>& fields);

// The display texts of `field` in the rows of the list behind `link`;
// nothing while the link is inactive.
std::vector<std::string> ReadListTexts(const db::TDataLink& link, const std::string& field);

// Whether a walk of `dataset` is running now: the data change that ends it
// is the reader's own, and grids over that dataset ignore it.
bool ReadingRows(const db::TDataSet* dataset);

}  // namespace vcl::detail

namespace vcl::detail {

// Runs `visit` with the dataset on the record of `bookmark`, muted as a
// walk is, and comes back. Runs it in place when that is the current record
// (or the dataset does not browse).
void AtRecord(db::TDataSet& dataset, const db::TBookmark& bookmark,
              const std::function<void()>& visit);

}  // namespace vcl::detail
