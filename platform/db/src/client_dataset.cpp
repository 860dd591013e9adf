// The in-memory client dataset and the dataset provider.
#include "db/client_dataset.h"

#include "db/errors.h"
#include "text_util.h"

namespace db {

void TDataSetProvider::GetRecords(
    TFieldDefs& defs, const std::function<void(const std::vector<TField*>& fields)>& row) {
  if (dataset_ == nullptr) throw errors::Error(name_, "Missing data provider or data packet");
  const bool was_active = dataset_->Active();
  dataset_->Open();
  detail::ScopeExit close([&] {
    if (!was_active) dataset_->Close();
  });
  defs.Clear();
  std::vector<TField*> fields;
  for (int i = 0; i < dataset_->FieldCount(); ++i) {
    TField& f = dataset_->Fields(i);
    TFieldDef def;
    def.name = f.FieldName();
    def.data_type = f.DataType();
    def.size = f.Size();
    def.required = f.Required();
    def.origin = f.Origin();
    defs.Add(std::move(def));
    fields.push_back(&f);
  }
  dataset_->DisableControls();
  detail::ScopeExit enable([&] { dataset_->EnableControls(); });
  dataset_->First();
  dataset_->ForEachRecord([&] { row(fields); });
  dataset_->Last();
}

TClientDataSet::~TClientDataSet() = default;

void TClientDataSet::CreateDataSet() {
  CheckInactive();
  if (FieldDefs().Count() == 0) {
    for (int i = 0; i < FieldCount(); ++i) {
      TField& f = Fields(i);
      if (f.FieldKind() != fkData) continue;
      TFieldDef def;
      def.name = f.FieldName();
      def.data_type = f.DataType();
      def.size = f.Size();
      def.required = f.Required();
      FieldDefs().Add(std::move(def));
    }
  }
  creating_ = true;
  detail::ScopeExit reset([this] { creating_ = false; });
  Open();
}

void TClientDataSet::EmptyDataSet() { RemoveAllRows(); }

void TClientDataSet::CheckRefresh() const {
  // Rows made in memory have nowhere to be read again from.
  if (provider_ == nullptr) throw errors::Error(Name(), "Missing data provider or data packet");
}

void TClientDataSet::InternalOpen() {
  if (creating_) return;
  if (provider_ == nullptr) {
    if (FieldDefs().Count() > 0) return;
    throw errors::Error(Name(), "Missing data provider or data packet");
  }
  // Each row straight from the provider's dataset into this one's records.
  bool first = true;
  provider_->GetRecords(FieldDefs(), [&](const std::vector<TField*>& fields) {
    if (first) ReserveRows(static_cast<std::size_t>(provider_->DataSet()->RecordCount()));
    first = false;
    TRecordValues& values = NewFetchedRow(fields.size());
    for (const TField* f : fields) NoteFetchedValue(values.emplace_back(f->Value()));
  });
}

}  // namespace db
