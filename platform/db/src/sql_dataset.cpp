// Connections and statement datasets common to both generations.
#include "db/sql_dataset.h"

#include <algorithm>

#include "db/errors.h"
#include "engine_bridge.h"
#include "text_util.h"

namespace db {

// ---------------------------------------------------------------------------
// TCustomConnection

TCustomConnection::~TCustomConnection() {
  // Subclasses close in their own destructors (Close needs their logon
  // state); here only the datasets are let go.
  for (TCustomSQLDataSet* ds : std::vector<TCustomSQLDataSet*>(datasets_)) {
    // The loop walks a copy because ReleaseStatement unregisters the dataset, which erases it from
    // the list being walked.
    ds->ReleaseStatement();
  }
}

void TCustomConnection::Open() {
  if (Connected()) return;
  if (BeforeConnect) BeforeConnect(*this);
  owned_ = Guard([this] { return DoLogon(); });
  // The handle is set only after the logon has succeeded; if that throws, it stays as it was.
  handle_ = owned_.get();
  if (AfterConnect) AfterConnect(*this);
}

// An attached handle is borrowed: it never goes into owned_, so Close merely forgets it, whereas a
// session from Open is destroyed there. Attaching the current handle again does nothing.
void TCustomConnection::Attach(engine::Connection* handle) {
  if (handle == handle_) return;
  Close();
  handle_ = handle;
}

void TCustomConnection::Close() {
  if (!Connected()) return;
  if (BeforeDisconnect) BeforeDisconnect(*this);
  // Datasets close and statements are released while the engine connection still exists; it is
  // dropped only afterwards, since the statements were prepared on it.
  CloseDataSets();
  for (TCustomSQLDataSet* ds : std::vector<TCustomSQLDataSet*>(datasets_)) ds->ReleaseStatement();
  handle_ = nullptr;
  owned_.reset();
  if (AfterDisconnect) AfterDisconnect(*this);
}

// Transaction calls do not connect on demand; on a closed connection they raise an error.
void TCustomConnection::EnsureConnectedForTransaction() {
  if (!Connected()) throw errors::DatabaseClosed(name_);
}

bool TCustomConnection::InTransaction() const {
  return handle_ != nullptr && handle_->InTransaction();
}

void TCustomConnection::StartTransaction() {
  EnsureConnectedForTransaction();
  Guard([this] { handle_->StartTransaction(); });
}

void TCustomConnection::Commit() {
  EnsureConnectedForTransaction();
  Guard([this] { handle_->Commit(); });
}

void TCustomConnection::Rollback() {
  EnsureConnectedForTransaction();
  Guard([this] { handle_->Rollback(); });
}

void TCustomConnection::CloseDataSets() {
  for (TCustomSQLDataSet* ds : std::vector<TCustomSQLDataSet*>(datasets_)) ds->Close();
}

TDataSet* TCustomConnection::DataSets(int index) const {
  if (index < 0 || index >= DataSetCount()) {
    throw errors::ListIndex(name_, index);
  }
  return datasets_[static_cast<std::size_t>(index)];
}

void TCustomConnection::RegisterDataSet(TCustomSQLDataSet* ds) {
  // A dataset registers each time it prepares a statement, so a second entry is kept out here.
  if (std::find(datasets_.begin(), datasets_.end(), ds) == datasets_.end()) {
    datasets_.push_back(ds);
  }
}

void TCustomConnection::UnregisterDataSet(TCustomSQLDataSet* ds) { std::erase(datasets_, ds); }

std::string TCustomConnection::MaskSecret(std::string text) const {
  const std::string secret = Secret();
  // Very short secrets would mask ordinary words; they cannot be told apart.
  if (secret.size() < 4) return text;
  // The search resumes behind the eight asterisks just written. The mask is thus never searched
  // again, and the loop ends even for a secret that itself consists of asterisks.
  for (std::size_t pos = text.find(secret); pos != std::string::npos;
       pos = text.find(secret, pos + 8)) {
    text.replace(pos, secret.size(), "********");
  }
  return text;
}

// Never returns. Both texts of the exception are masked; an error that is not an OraError is
// raised with code 0.
void TCustomConnection::RaiseEngineError(const engine::Error& error) const {
  if (const auto* ora = dynamic_cast<const engine::OraError*>(&error)) {
    throw rtl::EDBEngineError(ora->Code(), MaskSecret(ora->Text()), MaskSecret(ora->Message()));
  }
  std::string text = MaskSecret(error.what());
  throw rtl::EDBEngineError(0, text, text);
}

// ---------------------------------------------------------------------------
// TCustomSQLDataSet

TCustomSQLDataSet::TCustomSQLDataSet() {
  sql_.OnChange = [this] { SqlChanged(); };
}

TCustomSQLDataSet::~TCustomSQLDataSet() {
  // Set before the master link is cut, so that a notification during the teardown cannot make
  // RefreshFromMaster reopen a dataset whose derived part is already gone.
  destroying_ = true;
  master_link_.SetDataSource(nullptr);
  ReleaseStatement();
}

void TCustomSQLDataSet::ReleaseStatement() {
  statement_.reset();
  bind_map_.clear();
  // May be called repeatedly: with no connection noted there is nothing to unregister.
  if (prepared_on_ != nullptr) prepared_on_->UnregisterDataSet(this);
  prepared_on_ = nullptr;
}

void TCustomSQLDataSet::SqlChanged() {
  // A changed statement closes the dataset and is parsed and prepared anew,
  // as the class library does; params keep the values of their names.
  Close();
  ReleaseStatement();
}

void TCustomSQLDataSet::SyncParams() {
  // The list is rebuilt only when the SQL version has moved. If "A = :A" with A set to 5 becomes
  // "A = :A AND B = :B", A keeps 5 and B starts unbound.
  if (params_version_ == sql_.Version()) return;
  params_version_ = sql_.Version();
  // With the check off, the list is left as the caller built it, though the version is still
  // noted.
  if (!param_check_) return;
  TParams fresh(Name());
  fresh.ParseSQL(sql_.Text());
  fresh.AssignValues(params_);
  params_ = fresh;
}

TParams& TCustomSQLDataSet::Params() {
  params_.SetOwnerName(Name());
  SyncParams();
  return params_;
}

void TCustomSQLDataSet::SetDataSource(TDataSource* source) {
  // A dataset that was its own master would refresh itself on its own record changes.
  if (source != nullptr && source->DataSet() == this) throw errors::CircularDataLink(Name());
  master_link_.SetDataSource(source);
}

void TCustomSQLDataSet::PrepareOn(TCustomConnection& connection) {
  SyncParams();
  // The statement is reused only for the same connection, still holding a handle, and the same SQL
  // version; anything else prepares anew.
  if (statement_ != nullptr && prepared_on_ == &connection && prepared_version_ == sql_.Version() &&
      connection.Handle() != nullptr) {
    return;
  }
  ReleaseStatement();
  std::string text = sql_.Text();
  const std::string body = rtl::Trim(text);
  if (body.empty()) throw errors::NoSQLStatement(Name());
  statement_ = connection.Guard([&] { return connection.Handle()->Prepare(body); });
  prepared_on_ = &connection;
  prepared_version_ = sql_.Version();
  connection.RegisterDataSet(this);
  bind_map_.clear();
  // Maps each statement parameter to its place in params_, or to -1 if it has none. Statement
  // names A, B, C against a list of B, A give 1, 0, -1.
  for (const std::string& name : statement_->ParamNames()) {
    int index = -1;
    for (int i = 0; i < params_.Count(); ++i) {
      if (rtl::SameText(params_[i].Name(), name)) index = i;
    }
    bind_map_.push_back(index);
  }
}

void TCustomSQLDataSet::Prepare() { PrepareOn(Connection()); }

void TCustomSQLDataSet::Unprepare() {
  Close();
  ReleaseStatement();
}

// Prepares first, so asking for the kind needs a usable connection and a statement that is not
// empty.
engine::StatementKind TCustomSQLDataSet::StatementKind() {
  Prepare();
  return statement_->Kind();
}

void TCustomSQLDataSet::BindParams() {
  // Unbound params named like a field of the master take its value.
  TDataSet* master = master_link_.DataSet();
  if (master != nullptr && master->Active()) {
    for (int i = 0; i < params_.Count(); ++i) {
      TParam& p = params_[i];
      if (p.Bound()) continue;
      p.AssignField(master->FieldByName(p.Name()));
      // AssignField marks the parameter bound. The mark is taken back so that the next execution
      // reads the master's then current record instead of keeping this value.
      p.SetBound(false);
    }
  }
  const std::vector<std::string>& names = statement_->ParamNames();
  for (std::size_t i = 0; i < bind_map_.size(); ++i) {
    int index = bind_map_[i];
    if (index < 0) {
      // Engine positions count from 1, the map from 0. A name without a parameter is bound as
      // null.
      statement_->Bind(static_cast<int>(i) + 1, engine::Value::Null());
      continue;
    }
    const TParam& p = params_[index];
    // A declared type is enough to pass an unbound parameter; the error is for one with neither
    // value nor type and no active master.
    if (!p.Bound() && p.DataType() == ftUnknown && (master == nullptr || !master->Active())) {
      throw errors::NoParameterValue(Name(), names[i]);
    }
    statement_->Bind(static_cast<int>(i) + 1, detail::ToEngineValue(p.Value(), p.DataType()));
  }
}

void TCustomSQLDataSet::ReadOutputParams() {
  for (std::size_t i = 0; i < bind_map_.size(); ++i) {
    if (bind_map_[i] < 0) continue;
    TParam& p = params_[bind_map_[i]];
    if (p.ParamType() == ptOutput || p.ParamType() == ptInputOutput || p.ParamType() == ptResult) {
      const engine::Value& v = statement_->BindValue(statement_->ParamNames()[i]);
      // The declared type guides the conversion, and SetValue leaves the parameter bound for later
      // executions.
      p.SetValue(detail::FromEngineValue(v, p.DataType()));
    }
  }
}

void TCustomSQLDataSet::ExecSQL() {
  TCustomConnection& connection = Connection();
  PrepareOn(connection);
  connection.Guard([&] {
    // Values are bound before each execution, and outputs are read only once it has succeeded.
    BindParams();
    rows_affected_ = statement_->Execute();
    ReadOutputParams();
  });
}

void TCustomSQLDataSet::InternalOpen() {
  TCustomConnection& connection = Connection();
  PrepareOn(connection);
  connection.Guard([&] {
    BindParams();
    // Checked before a cursor is opened, so a statement without a result set is not run by Open.
    if (statement_->Kind() != engine::StatementKind::kQuery) throw errors::NoResultSet(Name());
    std::unique_ptr<engine::Cursor> cursor = statement_->Open();
    TFieldDefs& defs = FieldDefs();
    defs.Clear();
    std::vector<TFieldType> types;
    std::vector<detail::FetchKind> kinds;
    for (const engine::ColumnDesc& column : cursor->Columns()) {
      defs.Add(DescribeColumn(column));
      // The type is read back from the definition just added, because DescribeColumn decides it,
      // not the engine's column alone.
      types.push_back(defs[defs.Count() - 1].data_type);
      kinds.push_back(detail::FetchKindOf(types.back()));
    }
    const std::size_t width = types.size();
    // Read through pointers of the loop's own: the vectors' places would be
    // read again after each byte the record's writer stores.
    const TFieldType* type_of = types.data();
    const detail::FetchKind* kind_of = kinds.data();
    detail::PackedRecordBuilder record;
    // All rows are fetched into the dataset here, so the cursor can be closed before the open
    // returns.
    while (cursor->Next()) {
      const engine::Value* source = cursor->Row().data();
      detail::PackedRecordBuilder::Writer row = record.Write(width);
      for (std::size_t i = 0; i < width; ++i)
        detail::PackFetched(row, source[i], kind_of[i], type_of[i]);
      row.Done();
      AddPackedRow(record);
    }
    cursor->Close();
  });
}

void TCustomSQLDataSet::RefreshFromMaster() {
  if (destroying_) return;
  DisableControls();
  // Controls are enabled again even if the reopening throws. Close and Open run BindParams again,
  // which picks up the master's new values.
  detail::ScopeExit enable([this] { EnableControls(); });
  Close();
  Open();
}

void TCustomSQLDataSet::MasterLink::ActiveChanged() {
  // A master that closes (or goes) leaves the detail as it is.
  if (Active() && owner_.Active()) owner_.RefreshFromMaster();
}

void TCustomSQLDataSet::MasterLink::RecordChanged(const TField* field) {
  // A null field stands for a change of the whole record; an edit of a single master field does
  // not requery the detail.
  if (field == nullptr && owner_.Active()) owner_.RefreshFromMaster();
}

void TCustomSQLDataSet::MasterLink::CheckBrowseMode() {
  if (owner_.Active()) owner_.CheckBrowseMode();
}

}  // namespace db
