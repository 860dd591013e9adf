// The second generation's connection, query and generated update commands.
#include "db/firedac.h"

#include <algorithm>

#include "db/errors.h"
#include "engine_bridge.h"
#include "text_util.h"

namespace db {
namespace {

// Connects queries to the engine through one shared named session and writes changed records back
// with generated INSERT, UPDATE and DELETE commands. A connection and its queries point at each
// other, and each side clears the link when it goes away. WriteRecord builds the SQL and its binds
// from the fields' flags, old values and current values, opens the connection only when there is
// something to send, and demands that exactly one row was hit.
engine::Session& FireDacSession() {
  if (engine::Session* s = engine::Session::Find("FireDAC")) return *s;
  return engine::Session::Create("FireDAC");
}

// Lower-case letters make a name need quotes, since SQL folds unquoted names to one case. ORDER_ID
// passes as it is, while Order Id is written as "Order Id".
bool IsPlainName(std::string_view name) {
  if (name.empty() || !(name[0] >= 'A' && name[0] <= 'Z')) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '#')) {
      return false;
    }
  }
  return true;
}

std::string ColumnSql(std::string_view name) {
  return IsPlainName(name) ? std::string(name) : "\"" + std::string(name) + "\"";
}

// One bind of a generated command.
struct Bind {
  std::string name;
  Variant value;
  TFieldType type;
};

}  // namespace

TFDConnection::~TFDConnection() {
  Close();
  // Queries may outlive the connection; clearing their pointer keeps their destructors from
  // reaching into a destroyed object.
  for (TFDQuery* query : referrers_) query->connection_ = nullptr;
}

std::unique_ptr<engine::Connection> TFDConnection::DoLogon() {
  return FireDacSession().Logon(params_.Values("Database"), params_.Values("User_Name"),
                                params_.Values("Password"));
}

bool TFDConnection::IsOpenOn(std::string_view database, std::string_view user) const {
  return Connected() && rtl::SameText(params_.Values("Database"), database) &&
         rtl::SameText(params_.Values("User_Name"), user);
}

TFDQuery::~TFDQuery() {
  // Leaves the list so that the connection's destructor does not write to a query that is gone.
  if (connection_ != nullptr) std::erase(connection_->referrers_, this);
}

void TFDQuery::SetConnection(TFDConnection* connection) {
  if (connection == connection_) return;
  // Must run while connection_ still names the old connection, under which the query was prepared.
  // Setting the same connection again returns earlier and keeps the prepared state.
  Unprepare();
  if (connection_ != nullptr) std::erase(connection_->referrers_, this);
  connection_ = connection;
  if (connection_ != nullptr) connection_->referrers_.push_back(this);
}

// Opens the connection on demand, so callers can use the result without opening it first.
TCustomConnection& TFDQuery::Connection() {
  if (connection_ == nullptr) throw errors::MissingConnection(Name());
  connection_->Open();
  return *connection_;
}

int TFDQuery::ApplyUpdates(int) {
  TDataSet::ApplyUpdates();
  return 0;
}

TFieldDef TFDQuery::DescribeColumn(const engine::ColumnDesc& column) const {
  TFieldType number = ftFMTBcd;
  // Whole numbers get the smallest type that holds all their digits: 2 digits (99) fit Shortint, 4
  // fit Smallint and 8 fit Integer. NUMBER(9) stays FMTBcd, and NUMBER(10,2) becomes Float because
  // its scale is not 0.
  if (column.scale != 0) {
    // Scales 1-38 and the unconstrained NUMBER (scale -127) map to double.
    number = ftFloat;
  } else if (column.precision <= 2) {
    number = ftShortint;
  } else if (column.precision <= 4) {
    number = ftSmallint;
  } else if (column.precision <= 8) {
    number = ftInteger;
  }
  return detail::ColumnDef(column, number, ftTimeStamp);
}

std::string TFDQuery::UpdateTable() const {
  if (!update_options_.UpdateTableName.empty()) return update_options_.UpdateTableName;
  // Without a name, the table of the first column that comes from one.
  for (int i = 0; i < FieldCount(); ++i) {
    const std::string& origin = Fields(i).Origin();
    std::size_t dot = origin.rfind('.');
    // Cuts off the column: SCHEMA.TABLE.COLUMN gives SCHEMA.TABLE. Fields whose origin has no dot
    // are passed over.
    if (dot != std::string::npos) return origin.substr(0, dot);
  }
  throw errors::NoUpdateTable(Name());
}

void TFDQuery::WriteRecord(TUpdateKind kind) {
  const std::string table = UpdateTable();
  std::vector<std::string> extra_keys = detail::SplitFieldNames(update_options_.KeyFields);
  // A field is a key if its flags say so or if KeyFields names it, in any case of letters.
  auto is_key = [&](const TField& f) {
    if (f.ProviderFlags().Contains(pfInKey)) return true;
    for (const std::string& k : extra_keys) {
      if (rtl::SameText(k, f.FieldName())) return true;
    }
    return false;
  };
  std::vector<Bind> binds;
  std::string sql;

  // The fields an UPDATE writes: their old values join the condition, so
  // that a change another session committed since the row was read is
  // never overwritten (the update then finds no row).
  std::vector<const TField*> written;
  // Takes its own bind list because it can run twice, the second time for the count query.
  // Numbering restarts at OLD_1 on each call, and the prefix keeps these names apart from the NEW_
  // binds.
  auto where_clause = [&](bool with_written, std::vector<Bind>& binds) {
    std::vector<const TField*> finders;
    for (int i = 0; i < FieldCount(); ++i) {
      const TField& f = Fields(i);
      if (f.FieldKind() == fkData && is_key(f)) finders.push_back(&f);
    }
    // Without a key, the row is found by the old values of its pfInWhere fields, blobs excepted.
    if (finders.empty()) {
      for (int i = 0; i < FieldCount(); ++i) {
        const TField& f = Fields(i);
        if (f.FieldKind() == fkData && !f.IsBlob() && f.ProviderFlags().Contains(pfInWhere)) {
          finders.push_back(&f);
        }
      }
    }
    // Refuses to go on, because a command without a condition would hit the whole table.
    if (finders.empty()) throw errors::NoKeyFields(Name());
    std::string where;
    int n = 0;
    auto holds = [&](const TField& f, const Variant& v) {
      // In SQL a comparison with = NULL never holds, so a null old value needs IS NULL and takes
      // no bind.
      if (v.IsNullOrEmpty()) return ColumnSql(f.FieldName()) + " IS NULL";
      std::string bind = "OLD_" + std::to_string(++n);
      binds.push_back({bind, v, f.DataType()});
      return ColumnSql(f.FieldName()) + " = :" + bind;
    };
    for (const TField* f : finders) {
      where += (where.empty() ? " WHERE " : " AND ") + holds(*f, f->OldValue());
    }
    // A written column holds the value read, or already the one written
    // (which loses nothing: a step of the same save may have written it).
    for (const TField* f : with_written ? written : std::vector<const TField*>{}) {
      // A finder already compares its old value, so repeating it would add nothing.
      if (f->IsBlob() || std::find(finders.begin(), finders.end(), f) != finders.end()) continue;
      const std::string read = holds(*f, f->OldValue());
      where += " AND (" + read + " OR " + holds(*f, f->Value()) + ")";
    }
    return where;
  };

  int n = 0;
  if (kind == ukInsert) {
    std::string columns, values;
    for (int i = 0; i < FieldCount(); ++i) {
      const TField& f = Fields(i);
      // Null fields are left out, so the database fills in the column's default or null.
      if (f.FieldKind() != fkData || !f.ProviderFlags().Contains(pfInUpdate) || f.IsNull())
        continue;
      std::string bind = "NEW_" + std::to_string(++n);
      columns += (columns.empty() ? "" : ", ") + ColumnSql(f.FieldName());
      values += (values.empty() ? ":" : ", :") + bind;
      binds.push_back({bind, f.Value(), f.DataType()});
    }
    if (columns.empty()) throw errors::Error(Name(), "Cannot insert a record without values");
    sql = "INSERT INTO " + table + " (" + columns + ") VALUES (" + values + ")";
  } else if (kind == ukModify) {
    std::string set;
    for (int i = 0; i < FieldCount(); ++i) {
      const TField& f = Fields(i);
      if (f.FieldKind() != fkData || !f.ProviderFlags().Contains(pfInUpdate)) continue;
      // Only fields that differ from the value read are written, so a field set back to its old
      // value counts as unchanged.
      if (f.Value() == f.OldValue()) continue;
      std::string bind = "NEW_" + std::to_string(++n);
      set += (set.empty() ? "" : ", ") + ColumnSql(f.FieldName()) + " = :" + bind;
      binds.push_back({bind, f.Value(), f.DataType()});
      written.push_back(&f);
    }
    // Nothing changed: nothing to write.
    if (set.empty()) return;
    // The written list must be complete by now, since the condition reads it. With key ID and
    // PRICE changed from 10 to 12, the text is SET PRICE = :NEW_1 WHERE ID = :OLD_1 AND (PRICE =
    // :OLD_2 OR PRICE = :OLD_3), where OLD_2 is 10 and OLD_3 is 12.
    sql = "UPDATE " + table + " SET " + set + where_clause(true, binds);
  } else {
    // A delete checks only the fields that find the row; changes to other columns do not stop it.
    sql = "DELETE FROM " + table + where_clause(false, binds);
  }

  TCustomConnection& connection = Connection();
  std::int64_t rows = connection.Guard([&] {
    std::unique_ptr<engine::Statement> statement = connection.Handle()->Prepare(sql);
    for (const Bind& b : binds) statement->Bind(b.name, detail::ToEngineValue(b.value, b.type));
    return statement->Execute();
  });
  // Only an update fills the written list, so inserts and deletes skip this second query. If the
  // row is not found either, the general row count error below reports 0.
  if (rows == 0 && !written.empty()) {
    // Found by its key, the row is there: a column this update writes was
    // changed since it was read.
    std::vector<Bind> key_binds;
    const std::string count = "SELECT COUNT(*) FROM " + table + where_clause(false, key_binds);
    const bool there = connection.Guard([&] {
      std::unique_ptr<engine::Statement> statement = connection.Handle()->Prepare(count);
      for (const Bind& b : key_binds) {
        statement->Bind(b.name, detail::ToEngineValue(b.value, b.type));
      }
      std::unique_ptr<engine::Cursor> cursor = statement->Open();
      return cursor->Next() && cursor->Get(0).AsInteger() > 0;
    });
    if (there) throw errors::ChangedByAnotherUser(Name());
  }
  // Several rows are as wrong as none and mean that the condition was not unique. The command has
  // already run at this point, and this method undoes nothing itself.
  if (rows != 1) throw errors::RowCountMismatch(Name(), rows);
}

}  // namespace db
