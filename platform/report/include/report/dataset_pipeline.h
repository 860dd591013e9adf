// The dataset adapter of the report layer: a pipeline over a dataset of
// either generation (TQuery, TClientDataSet, TFDQuery: the TDataSet family),
// bound to the dataset itself or to a data source, whose dataset it reads
// at every call, so a handler that swaps or reopens the dataset during
// generation is followed. It keeps no copy of the data: every move and
// every value goes to the dataset's own cursor and fields.
//
// Built apart from the report core (library ost_report_db) so that the
// report layer needs the dataset layer only where a caller wants this
// adapter. The pipeline names its dataset or data source without owning it;
// they must outlive it (forms hold all three).
#pragma once

#include <string>
#include <string_view>

#include "report/pipeline.h"

namespace db {
class TDataSet;
class TDataSource;
class TField;
}  // namespace db

namespace report {

class TDBPipeline : public TPipeline {
 public:
  TDBPipeline(std::string name, std::string user_name, db::TDataSet& dataset);
  TDBPipeline(std::string name, std::string user_name, db::TDataSource& source);

  // The dataset read now (through the data source when bound to one).
  // Raises "Pipeline '<n>' has no dataset" when the data source has none.
  db::TDataSet& DataSet() const;
  db::TDataSource* DataSource() const { return source_; }

  void Open() override;
  void Close() override;
  bool Active() const override;
  void First() override;
  void Next() override;
  void Prior() override;
  bool Eof() const override;
  bool IsEmpty() const override;
  bool HasField(std::string_view field) const override;
  // Null for a null field; dates and times as varDate; integers as Integer
  // (Int64 for large integers); floats, currency and BCD as Double; Boolean
  // as Boolean; BLOB bytes as a narrow string; texts and memos as text.
  rtl::Variant FieldValue(std::string_view field) const override;

 private:
  db::TDataSet& OpenDataSet() const;

  db::TDataSet* dataset_ = nullptr;
  db::TDataSource* source_ = nullptr;
};

// The pipeline's value of one field of the dataset's current record.
rtl::Variant PipelineValue(const db::TField& field);

}  // namespace report
