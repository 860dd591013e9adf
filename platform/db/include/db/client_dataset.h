// The in-memory client dataset and the dataset provider. A TClientDataSet
// holds rows of fields defined in code (FieldDefs or persistent fields, then
// CreateDataSet) or fetched at Open, all at once, from another dataset
// through a TDataSetProvider. Its rows live only in memory: edits are kept
// there and nothing writes them back to a database.
#pragma once

#include <string>

#include "db/dataset.h"

namespace db {

// Reads every row of its dataset for a client dataset.
class TDataSetProvider {
 public:
  TDataSetProvider() = default;
  explicit TDataSetProvider(TDataSet* dataset) : dataset_(dataset) {}
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TDataSet* DataSet() const { return dataset_; }
  void SetDataSet(TDataSet* dataset) { dataset_ = dataset; }

  // Opens the dataset when closed (and closes it again afterwards), copies
  // its column descriptions into `defs`, and hands its rows over from the
  // first: `row` runs once a record with `fields` (the dataset's, in the
  // order of `defs`) reading it. The dataset is left after its last record,
  // as reading it to its end leaves it.
  void GetRecords(TFieldDefs& defs,
                  const std::function<void(const std::vector<TField*>& fields)>& row);

 private:
  std::string name_;
  TDataSet* dataset_ = nullptr;
};

class TClientDataSet : public TDataSet {
 public:
  TClientDataSet() = default;
  ~TClientDataSet() override;

  TDataSetProvider* Provider() const { return provider_; }
  void SetProvider(TDataSetProvider* provider) { provider_ = provider; }
  const std::string& ProviderName() const { return provider_name_; }
  void SetProviderName(std::string name) { provider_name_ = std::move(name); }

  // Opens an empty dataset with the fields defined in code (FieldDefs, or
  // the persistent fields when FieldDefs is empty).
  void CreateDataSet();
  // Removes every row.
  void EmptyDataSet();

 protected:
  void InternalOpen() override;
  void CheckRefresh() const override;

 private:
  TDataSetProvider* provider_ = nullptr;
  std::string provider_name_;
  bool creating_ = false;
};

}  // namespace db
