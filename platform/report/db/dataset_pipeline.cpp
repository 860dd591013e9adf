// The dataset adapter: pipeline moves and values mapped onto a dataset.
#include "report/dataset_pipeline.h"

#include "db/data_source.h"
#include "db/dataset.h"
#include "report/errors.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

namespace report {

TDBPipeline::TDBPipeline(std::string name, std::string user_name, db::TDataSet& dataset)
    : TPipeline(std::move(name), std::move(user_name)), dataset_(&dataset) {}

TDBPipeline::TDBPipeline(std::string name, std::string user_name, db::TDataSource& source)
    : TPipeline(std::move(name), std::move(user_name)), source_(&source) {}

db::TDataSet& TDBPipeline::DataSet() const {
  db::TDataSet* dataset = source_ != nullptr ? source_->DataSet() : dataset_;
  if (dataset == nullptr) throw rtl::Exception(text::PipelineNoDataset(Name()));
  return *dataset;
}

db::TDataSet& TDBPipeline::OpenDataSet() const {
  db::TDataSet& dataset = DataSet();
  if (!dataset.Active()) NotOpen();
  return dataset;
}

void TDBPipeline::Open() {
  db::TDataSet& dataset = DataSet();
  dataset.Open();
  dataset.First();
}

void TDBPipeline::Close() { DataSet().Close(); }

bool TDBPipeline::Active() const {
  db::TDataSet* dataset = source_ != nullptr ? source_->DataSet() : dataset_;
  return dataset != nullptr && dataset->Active();
}

void TDBPipeline::First() { OpenDataSet().First(); }
void TDBPipeline::Next() { OpenDataSet().Next(); }
void TDBPipeline::Prior() { OpenDataSet().Prior(); }

bool TDBPipeline::Eof() const { return !Active() || DataSet().Eof(); }

bool TDBPipeline::IsEmpty() const { return OpenDataSet().IsEmpty(); }

bool TDBPipeline::HasField(std::string_view field) const {
  return DataSet().FindField(field) != nullptr;
}

rtl::Variant TDBPipeline::FieldValue(std::string_view field) const {
  db::TDataSet& dataset = OpenDataSet();
  const db::TField* f = dataset.FindField(field);
  if (f == nullptr) FieldNotFound(field);
  if (dataset.IsEmpty()) return rtl::Variant::Null();
  return PipelineValue(*f);
}

rtl::Variant PipelineValue(const db::TField& field) {
  // A blob's bytes reach the report's images and memos as a narrow string.
  if (field.DataType() == db::ftBlob && !field.IsNull()) {
    return rtl::Variant::NarrowString(field.Value().RawText());
  }
  return field.Value();
}

}  // namespace report
