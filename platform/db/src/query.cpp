// The first generation's query and update object.
#include "db/query.h"

#include "db/errors.h"
#include "engine_bridge.h"
#include "text_util.h"

namespace db {

TQuery::~TQuery() {
  if (update_object_ != nullptr && update_object_->DataSet() == this) {
    update_object_->SetDataSet(nullptr);
  }
}

void TQuery::SetDatabaseName(std::string name) {
  CheckInactive();
  Unprepare();
  database_name_ = std::move(name);
}

void TQuery::SetSessionName(std::string name) {
  CheckInactive();
  Unprepare();
  session_name_ = std::move(name);
}

TDatabase& TQuery::Database() const {
  if (database_name_.empty()) throw errors::DatabaseNameMissing(Name());
  TDatabase* db = TSession::Named(session_name_).FindDatabase(database_name_);
  if (db == nullptr) throw errors::UnknownDatabase(Name(), database_name_);
  return *db;
}

TCustomConnection& TQuery::Connection() {
  TDatabase& db = Database();
  db.Open();
  return db;
}

void TQuery::SetUpdateObject(TUpdateSQL* update_object) {
  if (update_object_ != nullptr && update_object_->DataSet() == this) {
    update_object_->SetDataSet(nullptr);
  }
  update_object_ = update_object;
  if (update_object_ != nullptr) update_object_->SetDataSet(this);
}

bool TQuery::CanModifyData() const {
  return CachedUpdates() && (update_object_ != nullptr || static_cast<bool>(OnUpdateRecord));
}

void TQuery::ApplyRecord(TUpdateKind kind) {
  if (update_object_ == nullptr) throw errors::DataSetReadOnly(Name());
  update_object_->Apply(kind);
}

TFieldDef TQuery::DescribeColumn(const engine::ColumnDesc& column) const {
  // Integers and BCD off: every NUMBER is a float.
  return detail::ColumnDef(column, ftFloat, ftDateTime);
}

// ---------------------------------------------------------------------------

TUpdateSQL::TUpdateSQL() = default;

TUpdateSQL::~TUpdateSQL() {
  if (dataset_ != nullptr && dataset_->UpdateObject() == this) dataset_->SetUpdateObject(nullptr);
}

TQuery& TUpdateSQL::Query(TUpdateKind kind) {
  if (dataset_ == nullptr) throw errors::Error(name_, "Update object has no dataset");
  std::unique_ptr<TQuery>& q = queries_[kind];
  if (q == nullptr) q = std::make_unique<TQuery>();
  if (q->DatabaseName() != dataset_->DatabaseName() ||
      q->SessionName() != dataset_->SessionName()) {
    q->SetSessionName(dataset_->SessionName());
    q->SetDatabaseName(dataset_->DatabaseName());
  }
  if (synced_[kind] != sql_[kind].Version()) {
    q->SQL().Assign(sql_[kind]);
    synced_[kind] = sql_[kind].Version();
  }
  return *q;
}

void TUpdateSQL::SetParams(TUpdateKind kind) {
  TQuery& q = Query(kind);
  TParams& params = q.Params();
  for (int i = 0; i < params.Count(); ++i) {
    TParam& p = params[i];
    std::string_view name = p.Name();
    const bool old = name.size() > 4 && rtl::SameText(name.substr(0, 4), "OLD_");
    if (old) name.remove_prefix(4);
    TField* field = dataset_->FindField(name);
    if (field == nullptr) continue;
    p.AssignFieldValue(*field, old ? field->OldValue() : field->Value());
  }
}

void TUpdateSQL::ExecSQL(TUpdateKind kind) {
  TQuery& q = Query(kind);
  q.ExecSQL();
  if (q.StatementKind() == engine::StatementKind::kDml && q.RowsAffected() != 1) {
    throw errors::UpdateFailed("");
  }
}

void TUpdateSQL::Apply(TUpdateKind kind) {
  if (dataset_ == nullptr) throw errors::Error(name_, "Update object has no dataset");
  const TStrings& sql = sql_[kind];
  // An update object without a statement for this kind (or with only a
  // comment) keeps such changes in memory: nothing is written.
  if (IsCommentOnly(sql.Text())) return;
  SetParams(kind);
  ExecSQL(kind);
}

}  // namespace db
