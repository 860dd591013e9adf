// The dataset adapter: pipeline moves and values mapped onto a dataset.
#include "report/dataset_pipeline.h"

#include "db/data_source.h"
#include "db/dataset.h"
#include "rtl/datetime.h"
#include "rtl/exceptions.h"

namespace report {

TDBPipeline::TDBPipeline(std::string name, std::string user_name, db::TDataSet& dataset)
    : TPipeline(std::move(name), std::move(user_name)), dataset_(&dataset) {}

TDBPipeline::TDBPipeline(std::string name, std::string user_name, db::TDataSource& source)
    : TPipeline(std::move(name), std::move(user_name)), source_(&source) {}

db::TDataSet& TDBPipeline::DataSet() const {
  db::TDataSet* dataset = source_ != nullptr ? source_->DataSet() : dataset_;
  if (dataset == nullptr) throw rtl::Exception("Pipeline '" + Name() + "' has no dataset");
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
  if (field.IsNull()) return rtl::Variant::Null();
  switch (field.DataType()) {
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime:
    case db::ftTimeStamp:
      return rtl::Variant(rtl::TDateTime(field.AsDateTime()));
    case db::ftSmallint:
    case db::ftShortint:
    case db::ftWord:
    case db::ftInteger:
      return rtl::Variant(static_cast<std::int32_t>(field.AsInteger()));
    case db::ftLargeint:
      return rtl::Variant(field.AsInteger());
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
      return rtl::Variant(field.AsFloat());
    case db::ftBoolean:
      return rtl::Variant(field.AsBoolean());
    case db::ftBlob:
      return rtl::Variant::NarrowString(field.Value().Bytes());
    default:
      return rtl::Variant(field.AsString());
  }
}

}  // namespace report
