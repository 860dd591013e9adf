// The first generation's query and update object.
#include "db/query.h"

#include <optional>
#include <utility>
#include <vector>

#include "db/errors.h"
#include "db/fields.h"
#include "engine_bridge.h"
#include "text_util.h"

namespace db {
namespace {

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || c == '#' || c == '"' || static_cast<unsigned char>(c) >= 0x80;
}

// The top-level pieces of "UPDATE table SET a = x, b = y WHERE condition":
// comments, quoted texts and parenthesized parts are skipped over.
struct ModifyStatement {
  std::string table;  // the table (with its alias), comments left out
  std::vector<std::string> assignments;
  std::string where;
};

std::optional<ModifyStatement> SplitModify(std::string_view sql) {
  // Positions of the top-level words and commas, and the text outside comments.
  std::vector<std::pair<std::size_t, std::size_t>> words;  // start, end
  std::vector<std::size_t> commas;
  std::string code(sql.size(), ' ');
  int depth = 0;
  const std::size_t n = sql.size();
  for (std::size_t i = 0; i < n;) {
    const char c = sql[i];
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const std::size_t end = sql.find("*/", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 2;
      continue;
    }
    if (c == '\'') {
      const std::size_t end = sql.find('\'', i + 1);
      if (end == std::string_view::npos) return std::nullopt;
      for (std::size_t k = i; k <= end; ++k) code[k] = sql[k];
      i = end + 1;
      continue;
    }
    code[i] = c;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth == 0 && c == ',') commas.push_back(i);
    if (depth == 0 && IsWordChar(c) && (i == 0 || !IsWordChar(sql[i - 1]))) {
      std::size_t end = i;
      while (end < n && IsWordChar(sql[end])) code[end] = sql[end], ++end;
      words.emplace_back(i, end);
      i = end;
      continue;
    }
    ++i;
  }
  auto word = [&](std::size_t k) {
    return rtl::UpperCase(sql.substr(words[k].first, words[k].second - words[k].first));
  };
  if (words.empty() || word(0) != "UPDATE") return std::nullopt;
  std::size_t set = 0, where = 0;
  for (std::size_t k = 1; k < words.size(); ++k) {
    if (set == 0 && word(k) == "SET") set = k;
    if (set != 0 && word(k) == "WHERE") {
      where = k;
      break;
    }
  }
  if (set == 0 || where == 0) return std::nullopt;
  ModifyStatement out;
  out.table =
      rtl::Trim(std::string_view(code).substr(words[0].second, words[set].first - words[0].second));
  std::size_t start = words[set].second;
  const std::size_t stop = words[where].first;
  for (std::size_t comma : commas) {
    if (comma <= start || comma >= stop) continue;
    out.assignments.push_back(rtl::Trim(std::string_view(code).substr(start, comma - start)));
    start = comma + 1;
  }
  out.assignments.push_back(rtl::Trim(std::string_view(code).substr(start, stop - start)));
  out.where = rtl::Trim(std::string_view(code).substr(words[where].second));
  while (!out.where.empty() && out.where.back() == ';') out.where.pop_back();
  return out;
}

// "COLUMN = :NAME": the column and the param's name; none for any other
// assignment.
std::optional<std::pair<std::string, std::string>> ParamAssignment(const std::string& text) {
  const std::size_t eq = text.find('=');
  if (eq == std::string::npos) return std::nullopt;
  std::string column = rtl::Trim(std::string_view(text).substr(0, eq));
  std::string value = rtl::Trim(std::string_view(text).substr(eq + 1));
  if (column.empty() || value.size() < 2 || value[0] != ':') return std::nullopt;
  for (char c : column) {
    if (!IsWordChar(c) && c != '.') return std::nullopt;
  }
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (!IsWordChar(value[i]) || value[i] == '"') return std::nullopt;
  }
  std::string name = value.substr(1);
  if (name.size() > 4 && rtl::SameText(std::string_view(name).substr(0, 4), "OLD_"))
    return std::nullopt;
  return std::make_pair(std::move(column), std::move(name));
}

// Binds each param of `params` from the record of `dataset`: ":NAME" the
// new value of field NAME, ":OLD_NAME" its old value.
void BindRecord(TDataSet& dataset, TParams& params) {
  for (int i = 0; i < params.Count(); ++i) {
    TParam& p = params[i];
    std::string_view name = p.Name();
    const bool old = name.size() > 4 && rtl::SameText(name.substr(0, 4), "OLD_");
    if (old) name.remove_prefix(4);
    TField* field = dataset.FindField(name);
    if (field == nullptr) continue;
    p.AssignFieldValue(*field, old ? field->OldValue() : field->Value());
  }
}

bool ApplyModify(TUpdateSQL& upd, TQuery& dataset);

}  // namespace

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

void TUpdateSQL::SetParams(TUpdateKind kind) { BindRecord(*dataset_, Query(kind).Params()); }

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
  if (kind == ukModify && ApplyModify(*this, *dataset_)) return;
  SetParams(kind);
  ExecSQL(kind);
}

namespace {

// A modify statement "UPDATE t SET c = :F, ... WHERE w" writes only the
// columns whose field changed, on the condition that each still holds the
// field's old value; when that finds no row but w finds it, another
// session changed the row. False for a statement of another form, which
// runs as written.
bool ApplyModify(TUpdateSQL& upd, TQuery& dataset) {
  std::optional<ModifyStatement> st = SplitModify(upd.ModifySQL().Text());
  if (!st) return false;
  // Only the columns the record changed are written, each on the condition
  // that it still holds the value read (or already the one written): a
  // change another session committed since then is neither overwritten nor
  // lost.
  std::string set, guard;
  for (const std::string& assignment : st->assignments) {
    std::optional<std::pair<std::string, std::string>> to = ParamAssignment(assignment);
    TField* field = to ? dataset.FindField(to->second) : nullptr;
    if (field != nullptr && field->FieldKind() == fkData && !field->IsBlob()) {
      if (field->Value() == field->OldValue()) continue;
      // The value read, or the one written (already there, it loses
      // nothing: a step of the same save may have written it before).
      auto holds = [&](const Variant& v, const std::string& param) {
        return v.IsNullOrEmpty() ? to->first + " IS NULL" : to->first + " = :" + param;
      };
      guard += "\n   AND (" + holds(field->OldValue(), "OLD_" + to->second) + " OR " +
               holds(field->Value(), to->second) + ")";
    }
    set += (set.empty() ? "" : ",\n       ") + assignment;
  }
  // The statement's own query is bound as SetParams binds it (callers read
  // its params after the apply).
  upd.SetParams(ukModify);
  if (set.empty()) return true;  // nothing the statement writes changed
  auto prepare = [&](TQuery& q, const std::string& text) {
    q.SetSessionName(dataset.SessionName());
    q.SetDatabaseName(dataset.DatabaseName());
    q.SQL().SetText(text);
    // Values the caller gave the statement's own params, then the record's.
    q.Params().AssignValues(upd.Query(ukModify).Params());
    BindRecord(dataset, q.Params());
  };
  TQuery update;
  prepare(update,
          "UPDATE " + st->table + "\n   SET " + set + "\n WHERE (" + st->where + ")" + guard);
  update.ExecSQL();
  const std::int64_t rows = update.RowsAffected();
  if (rows == 0 && !guard.empty()) {
    TQuery count;
    prepare(count, "SELECT COUNT(*) FROM " + st->table + " WHERE " + st->where);
    count.Open();
    if (count.Fields(0).AsFloat() > 0) throw errors::ChangedByAnotherUser(upd.Name());
  }
  if (rows != 1) throw errors::UpdateFailed("");
  return true;
}

}  // namespace

}  // namespace db
