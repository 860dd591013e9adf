// The in-memory client dataset and the dataset provider.
#include "db/client_dataset.h"

#include "db/errors.h"
#include "text_util.h"

namespace db {

void TDataSetProvider::GetRecords(TFieldDefs& defs, std::vector<std::vector<Variant>>& rows) {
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
  while (!dataset_->Eof()) {
    std::vector<Variant> row;
    row.reserve(fields.size());
    for (TField* f : fields) row.push_back(f->Value());
    rows.push_back(std::move(row));
    dataset_->Next();
  }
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
  std::vector<std::vector<Variant>> rows;
  provider_->GetRecords(FieldDefs(), rows);
  ReserveRows(rows.size());
  for (const auto& row : rows) AddFetchedRow(row);
}

}  // namespace db
