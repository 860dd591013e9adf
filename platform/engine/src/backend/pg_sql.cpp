// Oracle SQL written for PostgreSQL (pg_sql.h).
#include "backend/pg_sql.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <span>

#include "functions/internal.h"
#include "ora_errors.h"
#include "sql/parser.h"
#include "sql/recursive_with.h"

namespace engine::internal::pg {

using sql::Expr;
using sql::ExprKind;

namespace {
// `text` between `quote`s, a quote inside it doubled.
std::string Quote(const std::string& text, char quote) {
  std::string out(1, quote);
  for (char c : text) {
    out += c;
    if (c == quote) out += quote;
  }
  return out + quote;
}
}  // namespace

std::string Ident(const std::string& name) { return Quote(name, '"'); }
std::string Literal(const std::string& text) { return Quote(text, '\''); }

std::string ColumnType(const sql::TypeSpec& t) {
  const std::string& n = t.name;
  if (n == "VARCHAR2" || n == "VARCHAR" || n == "NVARCHAR2") {
    return "varchar(" + std::to_string(t.size > 0 ? t.size : 1) + ")";
  }
  if (n == "CHAR" || n == "NCHAR") return "char(" + std::to_string(t.size > 0 ? t.size : 1) + ")";
  if (n == "NUMBER" || n == "NUMERIC" || n == "DECIMAL") {
    if (t.precision > 0) {
      return "numeric(" + std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
    }
    return "numeric";
  }
  if (n == "INTEGER" || n == "INT" || n == "SMALLINT") return "numeric(38,0)";
  if (n == "FLOAT") return "numeric";
  if (n == "DATE") return "timestamp(0)";
  if (n == "CLOB" || n == "LONG") return "text";
  if (n == "BLOB" || n == "RAW") return "bytea";
  throw ora::InvalidDatatype();
}

namespace {

struct Tx {
  std::string sql;
  Kind kind = Kind::kUnknown;
  // What Oracle's describe says where the server's would differ: a text's
  // characters (0: not known), never NULL, a CHAR literal, a NULL literal.
  int size = 0;
  bool not_null = false;
  bool char_literal = false;
  bool null_literal = false;
};

// The characters of a UTF-8 text.
int Utf8Chars(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The widest text TO_CHAR(date, format) makes.
int DateTextSize(const std::string& format) {
  static const std::pair<const char*, int> kElements[] = {
      {"HH24", 2}, {"HH12", 2}, {"YYYY", 4}, {"RRRR", 4}, {"MONTH", 9},
      {"DAY", 9},  {"MON", 3},  {"DY", 3},   {"DD", 2},   {"MM", 2},
      {"MI", 2},   {"SS", 2},   {"YY", 2},   {"RR", 2},   {"HH", 2}};
  int size = 0;
  for (std::size_t at = 0; at < format.size();) {
    bool matched = false;
    for (const auto& [element, width] : kElements) {
      std::size_t n = std::strlen(element);
      if (format.compare(at, n, element) == 0) {
        size += width;
        at += n;
        matched = true;
        break;
      }
    }
    if (!matched) {
      ++size;
      ++at;
    }
  }
  return size;
}

// A text of `size` characters (a number as text: Oracle's 40).
int TextSize(const Tx& t) { return t.kind == Kind::kNumber ? 40 : t.size; }

struct ScopeItem {
  std::string exposed;  // the name columns are qualified with
  std::string schema;
  std::vector<ColumnKind> columns;
  bool has_rowid = false;  // a table of the engine's (kRowidColumn)
  std::string sql_name{};  // a WITH item's name in the written SQL, when not `exposed`
};

// A table's scope item from its columns as the server lists them: its ROWID
// column is the ROWID pseudo-column, not one of the columns.
ScopeItem TableItem(std::string exposed, std::string schema, std::vector<ColumnKind> columns) {
  ScopeItem item{std::move(exposed), std::move(schema), std::move(columns)};
  if (!item.columns.empty() && item.columns.back().name == kRowidColumn) {
    item.columns.pop_back();
    item.has_rowid = true;
  }
  return item;
}

struct Scope {
  std::vector<ScopeItem> items;
  const Scope* outer = nullptr;
};

[[noreturn]] void NotOnServer(const std::string& what) {
  throw ora::Unimplemented(what + " on the server database");
}

// The server type of a value of `kind` (text where it is not known).
std::string KindType(Kind kind) {
  switch (kind) {
    case Kind::kNumber:
      return "numeric";
    case Kind::kDate:
      return "timestamp(0)";
    case Kind::kBlob:
      return "bytea";
    default:
      return "varchar";
  }
}

// The type family Oracle's ORA-00932 names for a value of `kind`.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::kNumber:
      return "NUMBER";
    case Kind::kDate:
      return "DATE";
    case Kind::kBlob:
      return "BLOB";
    default:
      return "CHAR";
  }
}

class Writer;
// A value stored into a column (below).
std::string Stored(const Writer& w, const Tx& v, const ColumnKind& column,
                   const std::string& schema, const std::string& table);

class Writer {
 public:
  explicit Writer(const Env& env) : env_(env) {}

  std::string Query(const sql::Query& q, const Scope* outer, std::vector<std::string>* names);
  Tx Expression(const Expr& e, const Scope& scope);
  bool uses_now = false;
  // The select list of the statement's own query (not a sub-query's), and
  // the positions of its ROWID columns.
  const std::vector<std::string>* top_names_ = nullptr;
  // The blocks whose items are the columns of a view or of CREATE TABLE …
  // AS (the DDL's query and the terms of its compound).
  std::vector<const sql::SelectBlock*> view_blocks_;
  std::vector<std::size_t> rowid_columns;
  std::vector<std::pair<std::size_t, Described>> described;
  // The target columns of INSERT … SELECT with its table: the blocks of
  // the query (not of its sub-queries) store their items as the columns
  // take them, so a NULL of a set operation is the column's type.
  struct Targets {
    const std::vector<ColumnKind>* columns = nullptr;
    std::string schema, table;
  };
  Targets insert_targets_;
  // MERGE; `probe` is set to a query that makes the same calls of stored
  // functions on the same rows and writes nothing (Text::probe).
  std::string Merge(const sql::MergeStmt& m, std::string* probe);
  // The session's NLS_DATE_FORMAT as a server format.
  // `parse`: for reading a text (to_timestamp), else for writing one.
  std::string NlsMask(bool parse) const {
    return Mask({Literal(env_.nls_date_format), Kind::kText}, parse);
  }
  // A text read as a date in the session's NLS_DATE_FORMAT.
  std::string NlsDate(const std::string& text) const {
    return ToDate(text, {Literal(env_.nls_date_format), Kind::kText}, false);
  }
  std::string AsText(const Tx& t) const;
  // A text read as a number with the session's decimal character.
  std::string ToNumber(const std::string& text) const {
    if (env_.decimal_char == '.') return "(" + text + ")::numeric";
    // As text first: what is converted may be a number already (a column
    // of a WITH, whose kind the writer does not know).
    return "(replace((" + text + ")::text, " + Literal(std::string(1, env_.decimal_char)) +
           ", '.'))::numeric";
  }

 private:
  // While a WHERE condition with (+) is written: the FROM entries (by their
  // top-level index in `scope`) its columns read, and those it marks.
  struct OuterMarks {
    const Scope* scope = nullptr;
    const std::vector<int>* top_of = nullptr;  // scope item -> FROM entry
    std::set<int> read, marked;
  };
  OuterMarks* marks_ = nullptr;
  // The named sub-queries of the WITH clauses around, with their columns.
  std::vector<ScopeItem> ctes_;
  std::vector<int> top_of_;  // of the block being written
  int subqueries_ = 0;       // sub-queries in FROM named so far
  // Brings `a` and `b` together as Oracle's comparison does: a text meeting
  // a number is read as a number, a text meeting a date as a date.
  void Coerce(Tx& a, Tx& b) const;
  std::string Mask(const Tx& format, bool parse) const;
  // TO_CHAR(number, format) with D and G as the two characters `chars` (a
  // literal).
  std::string NumberText(const std::string& number, const Tx& format,
                         const std::string& chars) const;
  // TO_DATE(text, format): `format` is Oracle's model (as SQL); the text is
  // checked against it first (ost.date_check) so that a field out of range
  // fails with Oracle's code naming it. A text that is the same for every
  // row (a literal or a bind) is read once.
  std::string ToDate(const std::string& text, const Tx& format, bool once) const;
  std::string Block(const sql::SelectBlock& b, const Scope* outer, std::vector<std::string>* names);
  std::string From(const sql::TableRef& ref, Scope& scope);
  std::string Table(const sql::Name& name, std::string* schema, std::string* table) const;
  std::string Order(const std::vector<sql::OrderItem>& items, const Scope& scope);
  Tx Name(const Expr& e, const Scope& scope);
  // Notes that column `column` of scope item `item` of `scope` is read.
  void Read(const Scope& scope, std::size_t item, bool marked);
  Tx Function(const Expr& e, const Scope& scope);
  // A call of a stored function `name` with the arguments of `e` (a
  // function call, or a name without them), evaluated by the engine before
  // the statement (Text::calls); nullopt when `name` names none.
  std::optional<Tx> StoredFunctionCall(const Expr& e, const sql::Name& name, const Scope& scope);

 public:
  std::vector<StoredCall> calls;
  bool row_calls = false;  // a call whose arguments the row gives
  // The NEXTVALs written (their text, the sequence's literal name).
  std::map<std::string, std::string> nextvals;

 private:
  Tx Binary(const Expr& e, const Scope& scope);
  // `e` written as `written`, where a condition is wanted: a PL/SQL BOOLEAN
  // there is a bind of 1 or 0.
  static std::string Condition(const Expr& e, const Tx& written) {
    if (e.kind != ExprKind::kBind) return written.sql;
    return "((" + written.sql + ")::numeric <> 0)";
  }
  std::string Over(const sql::WindowSpec& w, const Scope& scope);
  std::vector<Tx> Args(const Expr& e, const Scope& scope) {
    std::vector<Tx> out;
    for (const auto& a : e.args) out.push_back(Expression(*a, scope));
    return out;
  }

  // A recursive WITH item (anchor UNION ALL member) with Oracle's checks
  // and its walk stopped at a repeated row: ORA-32044, or the CYCLE mark.
  std::string RecursiveWith(const sql::WithItem& w, const Scope* outer);

  const Env& env_;
  // The next block Block writes notes its items' names, kinds and text sizes.
  std::vector<ColumnKind>* block_columns_ = nullptr;
  Targets block_targets_;  // of the block Block writes next
  // The next block Block writes notes the kinds of its items here (unknown
  // for a NULL), and writes a NULL item as the kind block_nulls_ gives.
  std::vector<Kind>* block_kinds_ = nullptr;
  const std::vector<Kind>* block_nulls_ = nullptr;

 public:
  // SCHEMA.TABLE in the FROM or as a target, `AS alias` after it when there
  // is one: a global temporary table is the session's own copy of it,
  // under the table's name.
  std::string TableSql(const std::string& schema, const std::string& table,
                       const std::string& alias) {
    std::string key = schema + "." + table;
    if (std::find(tables.begin(), tables.end(), key) == tables.end()) tables.push_back(key);
    if (env_.temp_table) {
      if (auto copy = env_.temp_table(schema, table)) {
        temp_tables.emplace_back(schema, table);
        return *copy + " AS " + Ident(alias.empty() ? table : alias);
      }
    }
    if (env_.calls_functions && env_.calls_functions(schema, table)) row_calls = true;
    return Ident(schema) + "." + Ident(table) + (alias.empty() ? "" : " AS " + Ident(alias));
  }
  std::vector<std::pair<std::string, std::string>> temp_tables;
  std::vector<std::string> tables;  // SCHEMA.TABLE of each table written
};

// Whether `sql` is a bare parameter ($n), which the server types by its use.
bool IsParameter(const std::string& sql) {
  return sql.size() > 1 && sql[0] == '$' &&
         sql.find_first_not_of("0123456789", 1) == std::string::npos;
}

// Whether `sql` is a text literal as Literal writes it (a quote inside doubled).
bool IsLiteral(const std::string& sql) {
  if (sql.size() < 2 || sql.front() != '\'' || sql.back() != '\'') return false;
  for (std::size_t i = 1; i + 1 < sql.size(); ++i) {
    if (sql[i] != '\'') continue;
    if (i + 2 == sql.size() || sql[i + 1] != '\'') return false;
    ++i;
  }
  return true;
}

// SCHEMA.TABLE or TABLE (of the current schema) apart; a name of more parts
// names no table, as on the file.
void SplitTableName(const sql::Name& name, const Env& env, std::string* schema,
                    std::string* table) {
  if (name.size() > 2) throw ora::TableNotFound();
  *schema = name.size() == 2 ? name[0] : env.current_schema;
  *table = name.back();
}

std::string Writer::Table(const sql::Name& name, std::string* schema, std::string* table) const {
  SplitTableName(name, env_, schema, table);
  // The data dictionary's views are the engine's own, in the schema ost.
  static const char* const kDictionary[] = {
      "ALL_TABLES",     "ALL_TAB_COLUMNS", "ALL_OBJECTS",    "ALL_SEQUENCES",    "ALL_ERRORS",
      "ALL_ARGUMENTS",  "ALL_TRIGGERS",    "USER_TABLES",    "USER_TAB_COLUMNS", "USER_OBJECTS",
      "USER_SEQUENCES", "USER_ERRORS",     "USER_ARGUMENTS", "USER_TRIGGERS"};
  if (name.size() == 1 || name[0] == "SYS") {
    for (const char* view : kDictionary) {
      if (*table == view) *schema = "ost";
    }
  }
  return Ident(*schema) + "." + Ident(*table);
}

std::string Writer::Query(const sql::Query& q, const Scope* outer,
                          std::vector<std::string>* names) {
  std::string out;
  std::size_t ctes = ctes_.size();
  Targets targets = insert_targets_;
  insert_targets_ = Targets();
  std::vector<Kind>* block_kinds = block_kinds_;
  const std::vector<Kind>* block_nulls = block_nulls_;
  block_kinds_ = nullptr;
  block_nulls_ = nullptr;
  std::vector<ColumnKind>* block_columns = block_columns_;
  block_columns_ = nullptr;
  if (!q.with.empty()) {
    std::string items;
    bool recursive = false;
    for (const sql::WithItem& w : q.with) {
      if (!items.empty()) items += ", ";
      if (sql::NamesTable(*w.query, w.name)) {
        items += RecursiveWith(w, outer);
        recursive = true;
        continue;
      }
      if (!w.cycle_columns.empty()) {
        throw ora::Unimplemented("CYCLE clause of a WITH that is not recursive");
      }
      items += Ident(w.name);
      if (!w.columns.empty()) {
        items += " (";
        for (std::size_t k = 0; k < w.columns.size(); ++k) {
          items += (k ? ", " : "") + Ident(w.columns[k]);
        }
        items += ")";
      }
      std::vector<std::string> names;
      items += " AS (" + Query(*w.query, outer, &names) + ")";
      if (!w.columns.empty()) {
        if (!names.empty() && names.size() != w.columns.size()) throw ora::WithColumnCount();
        names = w.columns;
      }
      ScopeItem item{w.name, "", {}};
      for (const std::string& n : names) item.columns.push_back({n, Kind::kUnknown, 0});
      ctes_.push_back(item);
    }
    out += (recursive ? "WITH RECURSIVE " : "WITH ") + items + " ";
  }
  if (q.block) {
    block_targets_ = targets;
    block_kinds_ = block_kinds;
    block_nulls_ = block_nulls;
    block_columns_ = block_columns;
    out += Block(*q.block, outer, names);
  } else {
    // Oracle's set operators bind alike, left to right. The server types
    // each pair of terms apart, so a NULL of a term is written as the type
    // another term gives its column: a second writing when one does.
    std::vector<std::vector<Kind>> kinds(q.terms.size());
    std::vector<Kind> merged;
    std::size_t described_n = described.size(), rowids_n = rowid_columns.size();
    std::size_t temps_n = temp_tables.size(), names_n = names ? names->size() : 0;
    int subqueries = subqueries_;
    std::string compound;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        bool again = false;
        for (const auto& k : kinds) {
          for (std::size_t p = 0; p < k.size(); ++p) {
            if (merged.size() <= p) merged.resize(p + 1, Kind::kUnknown);
            if (merged[p] == Kind::kUnknown) merged[p] = k[p];
          }
        }
        for (std::size_t i = 0; i < kinds.size(); ++i) {
          if (!q.terms[i]->block) continue;
          for (std::size_t p = 0; p < merged.size(); ++p) {
            bool unknown = p >= kinds[i].size() || kinds[i][p] == Kind::kUnknown;
            if (unknown && merged[p] != Kind::kUnknown) again = true;
          }
        }
        if (!again) break;
        compound.clear();
        described.resize(described_n);
        rowid_columns.resize(rowids_n);
        temp_tables.resize(temps_n);
        if (names) names->resize(names_n);
        subqueries_ = subqueries;
      }
      for (std::size_t i = 0; i < q.terms.size(); ++i) {
        if (i) {
          compound = "(" + compound + ")";
          switch (q.ops[i - 1]) {
            case sql::SetOp::kUnion:
              compound += " UNION ";
              break;
            case sql::SetOp::kUnionAll:
              compound += " UNION ALL ";
              break;
            case sql::SetOp::kIntersect:
              compound += " INTERSECT ";
              break;
            case sql::SetOp::kMinus:
              compound += " EXCEPT ";
              break;
          }
        }
        insert_targets_ = targets;
        if (q.terms[i]->block) {
          if (pass == 0) block_kinds_ = &kinds[i];
          if (pass == 1) block_nulls_ = &merged;
        }
        compound += "(" + Query(*q.terms[i], outer, i == 0 ? names : nullptr) + ")";
      }
    }
    out += compound;
  }
  if (!q.order_by.empty()) {
    // The compound's ORDER BY names its output columns.
    Scope none;
    none.outer = outer;
    out += " ORDER BY " + Order(q.order_by, none);
  }
  ctes_.resize(ctes);
  return out;
}

bool IsRowid(const Expr& e);

std::string Writer::Order(const std::vector<sql::OrderItem>& items, const Scope& scope) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const sql::OrderItem& o = *&items[i];
    if (i) out += ", ";
    const Expr& e = *o.expr;
    bool in_scope = false;
    for (const ScopeItem& item : scope.items) in_scope = in_scope || item.has_rowid;
    if (IsRowid(e) && e.names.size() == 1 && !in_scope) {
      // A query's ORDER BY ROWID (written outside its block's scope): the
      // rows in ROWID's order, that of the ROWID column of its one table
      // (not that of ROWID's text in a select list).
      out += Ident(kRowidColumn);
    } else if (e.kind == ExprKind::kName && e.names.size() == 1 && !IsRowid(e)) {
      out += Ident(e.names[0]);  // a column or a select-list alias
    } else if (e.kind == ExprKind::kNumber) {
      out += e.text;  // a position
    } else {
      out += Expression(e, scope).sql;
    }
    if (o.descending) out += " DESC";
    // Oracle sorts NULLs as the largest value, as the server does.
    if (o.nulls == sql::NullsOrder::kFirst) out += " NULLS FIRST";
    if (o.nulls == sql::NullsOrder::kLast) out += " NULLS LAST";
  }
  return out;
}

std::string Writer::From(const sql::TableRef& ref, Scope& scope) {
  switch (ref.kind) {
    case sql::TableRef::Kind::kTable: {
      if (ref.name.size() == 1 && ref.name[0] == "DUAL") {
        scope.items.push_back(
            {ref.alias.empty() ? "DUAL" : ref.alias, "SYS", {{"DUMMY", Kind::kText, 1}}});
        return "(SELECT 'X'::varchar AS \"DUMMY\") AS " +
               Ident(ref.alias.empty() ? "DUAL" : ref.alias);
      }
      if (ref.name.size() == 1) {
        for (auto it = ctes_.rbegin(); it != ctes_.rend(); ++it) {
          if (it->exposed != ref.name[0]) continue;
          ScopeItem item = *it;
          if (!ref.alias.empty()) item.exposed = ref.alias;
          scope.items.push_back(item);
          if (!it->sql_name.empty()) {
            return Ident(it->sql_name) + " AS " +
                   Ident(ref.alias.empty() ? ref.name[0] : ref.alias);
          }
          return Ident(ref.name[0]) + (ref.alias.empty() ? "" : " AS " + Ident(ref.alias));
        }
      }
      std::string schema, table;
      Table(ref.name, &schema, &table);
      std::vector<ColumnKind> cols;
      if (env_.table_columns) {
        if (auto known = env_.table_columns(schema, table)) cols = *known;
      }
      scope.items.push_back(TableItem(ref.alias.empty() ? table : ref.alias, schema, cols));
      return TableSql(schema, table, ref.alias);
    }
    case sql::TableRef::Kind::kSubquery: {
      std::vector<std::string> names;
      // Its columns' kinds, where its query is one block and the kind is
      // the server's too (a number, a date, a NULL, a text bind): a text
      // bind in its select list meets a number as in Oracle (Coerce).
      std::vector<ColumnKind> kinds;
      block_columns_ = &kinds;
      std::string sql = "(" + Query(*ref.query, scope.outer, &names) + ")";
      block_columns_ = nullptr;
      // The server wants a name for every sub-query in FROM.
      std::string alias = ref.alias.empty() ? "ost_sub" + std::to_string(++subqueries_) : ref.alias;
      ScopeItem item{alias, "", {}};
      for (std::size_t i = 0; i < names.size(); ++i) {
        ColumnKind c{names[i], Kind::kUnknown, 0};
        if (i < kinds.size() && kinds[i].name == names[i]) {
          const ColumnKind& k = kinds[i];
          bool sure = k.kind == Kind::kNumber || k.kind == Kind::kDate || k.null || k.parameter;
          if (sure) c = {names[i], k.kind, k.size, {}, false, k.null, k.parameter};
        }
        item.columns.push_back(c);
      }
      scope.items.push_back(item);
      return sql + " AS " + Ident(alias);
    }
    case sql::TableRef::Kind::kJoin: {
      std::string left = From(*ref.left, scope);
      std::string right = From(*ref.right, scope);
      const char* kind = " JOIN ";
      switch (ref.join) {
        case sql::JoinType::kLeft:
          kind = " LEFT JOIN ";
          break;
        case sql::JoinType::kRight:
          kind = " RIGHT JOIN ";
          break;
        case sql::JoinType::kFull:
          kind = " FULL JOIN ";
          break;
        case sql::JoinType::kCross:
          return left + " CROSS JOIN " + right;
        default:
          break;
      }
      std::string out = left + kind + right;
      if (!ref.using_columns.empty()) {
        out += " USING (";
        for (std::size_t i = 0; i < ref.using_columns.size(); ++i) {
          out += (i ? ", " : "") + Ident(ref.using_columns[i]);
        }
        return out + ")";
      }
      return out + " ON " + (ref.on ? Expression(*ref.on, scope).sql : "TRUE");
    }
  }
  return "";
}

bool Mentions(const Expr& e, bool (*test)(const Expr&)) {
  if (test(e)) return true;
  for (const auto& a : e.args) {
    if (a && Mentions(*a, test)) return true;
  }
  return false;
}

bool IsRownum(const Expr& e) {
  return e.kind == ExprKind::kName && e.names.size() == 1 && e.names[0] == "ROWNUM";
}

// The rows a condition ROWNUM op n (or n op ROWNUM) lets through: a count,
// -1 for all of them; nullopt for another condition.
std::optional<long long> RownumLimit(const Expr& p) {
  if (p.kind != ExprKind::kBinary) return std::nullopt;
  std::string op = p.text;
  const Expr* number = p.args[1].get();
  if (IsRownum(*p.args[1]) && p.args[0]->kind == ExprKind::kNumber) {
    number = p.args[0].get();
    if (op == "<")
      op = ">";
    else if (op == ">")
      op = "<";
    else if (op == "<=")
      op = ">=";
    else if (op == ">=")
      op = "<=";
  } else if (!IsRownum(*p.args[0]) || number->kind != ExprKind::kNumber) {
    return std::nullopt;
  }
  double v = std::stod(number->text);
  auto count = [](double n) { return std::max(0LL, static_cast<long long>(n)); };
  if (op == "<") return count(std::ceil(v) - 1);
  if (op == "<=") return count(std::floor(v));
  if (op == "=") return v == 1 ? 1 : 0;
  if (op == ">") return v < 1 ? -1 : 0;
  if (op == ">=") return v <= 1 ? -1 : 0;
  return std::nullopt;
}

bool IsRowid(const Expr& e) {
  return e.kind == ExprKind::kName && e.names.size() <= 2 && e.names.back() == "ROWID";
}

bool IsOuterMarked(const Expr& e) { return e.kind == ExprKind::kName && e.outer_mark; }

bool IsAggregate(const Expr& e) {
  if (e.kind != ExprKind::kFunction || e.over || e.names.size() != 1) return false;
  static const char* const kNames[] = {"COUNT", "SUM", "AVG", "MIN", "MAX", "LISTAGG", "WM_CONCAT"};
  for (const char* n : kNames) {
    if (e.names[0] == n) return true;
  }
  return false;
}

// Whether `e` reads a column of `scope` itself (not of an outer query)
// outside an aggregate.
bool ReadsBareColumn(const Expr& e, const Scope& scope) {
  if (IsAggregate(e)) return false;
  if (e.kind == ExprKind::kName) {
    const std::string& last = e.names.back();
    for (const ScopeItem& item : scope.items) {
      if (e.names.size() >= 2 && item.exposed != e.names[e.names.size() - 2]) continue;
      for (const ColumnKind& c : item.columns) {
        if (c.name == last) return true;
      }
    }
    return false;
  }
  for (const auto& a : e.args) {
    if (a && ReadsBareColumn(*a, scope)) return true;
  }
  return false;
}

// How often `t` reads the table `name` itself, not through a sub-query.
int DirectReads(const sql::TableRef& t, const std::string& name) {
  if (t.kind == sql::TableRef::Kind::kTable) return t.name.size() == 1 && t.name[0] == name;
  if (t.kind != sql::TableRef::Kind::kJoin) return 0;
  return DirectReads(*t.left, name) + DirectReads(*t.right, name);
}

std::string Writer::RecursiveWith(const sql::WithItem& w, const Scope* outer) {
  const sql::SelectBlock& member = sql::RecursiveMember(w);
  // The member reads the walk once, in its own FROM, and row by row.
  int direct = 0;
  bool elsewhere = false;
  for (const auto& f : member.from) {
    direct += DirectReads(*f, w.name);
    if (f->kind == sql::TableRef::Kind::kSubquery) {
      elsewhere = elsewhere || sql::NamesTable(*f->query, w.name);
    }
  }
  for (const auto& item : member.items)
    elsewhere = elsewhere || sql::NamesTable(*item.expr, w.name);
  for (const Expr* e : {member.where.get(), member.having.get()}) {
    elsewhere = elsewhere || (e && sql::NamesTable(*e, w.name));
  }
  if (direct == 0 || elsewhere) throw ora::RecursiveWithSelfReference();
  if (direct > 1) throw ora::RecursiveWithUnsupported();
  bool grouped = !member.group_by.empty() || member.having;
  for (const auto& item : member.items) grouped = grouped || Mentions(*item.expr, IsAggregate);
  if (grouped || member.distinct || (member.where && Mentions(*member.where, IsRownum))) {
    throw ora::RecursiveWithUnsupported();
  }
  std::vector<std::string> anchor_names;
  std::vector<ColumnKind> anchor_columns;
  block_columns_ = &anchor_columns;
  std::string anchor = Query(*w.query->terms[0], outer, &anchor_names);
  block_columns_ = nullptr;
  if (anchor_names.size() != w.columns.size()) throw ora::WithColumnCount();
  std::vector<std::size_t> keys = sql::CycleKeys(w, member);

  // Without CYCLE the walk is written under a name of its own and read
  // through a check that raises ORA-32044 at a repeated row; materialized,
  // so that no condition of the query skips the check.
  bool raise = w.cycle_columns.empty();
  ScopeItem item{w.name, "", {}};
  for (std::size_t i = 0; i < w.columns.size(); ++i) {
    ColumnKind c{w.columns[i], Kind::kUnknown, 0};
    if (i < anchor_columns.size()) {
      c.kind = anchor_columns[i].kind;
      c.size = anchor_columns[i].size;
    }
    item.columns.push_back(c);
  }
  std::string walk = raise ? "ost$" + w.name : w.name;
  item.sql_name = walk;
  ctes_.push_back(item);
  std::vector<std::string> member_names;
  std::string member_sql;
  try {
    member_sql = Query(*w.query->terms[1], outer, &member_names);
  } catch (...) {
    ctes_.pop_back();
    throw;
  }
  ctes_.pop_back();
  if (member_names.size() != w.columns.size()) throw ora::QueryBlockColumns();

  std::string columns, key_list;
  for (std::size_t i = 0; i < w.columns.size(); ++i) {
    columns += (i ? ", " : "") + Ident(w.columns[i]);
  }
  for (std::size_t k : keys) key_list += (key_list.empty() ? "" : ", ") + Ident(w.columns[k]);
  std::string out = Ident(walk) + " (" + columns + ") AS ((" + anchor + ") UNION ALL (" +
                    member_sql + ")) CYCLE " + key_list + " SET ";
  item.sql_name.clear();
  if (raise) {
    out += "\"ost$cycle\" USING \"ost$path\", " + Ident(w.name) + " (" + columns +
           ") AS MATERIALIZED (SELECT " + columns + " FROM " + Ident(walk) +
           " WHERE ost.no_cycle(\"ost$cycle\"))";
  } else {
    out += Ident(w.cycle_mark) + " TO " + Literal(w.cycle_value) + " DEFAULT " +
           Literal(w.cycle_default) + " USING \"ost$path\"";
    item.columns.push_back({w.cycle_mark, Kind::kText,
                            std::max(Utf8Chars(w.cycle_value), Utf8Chars(w.cycle_default))});
  }
  ctes_.push_back(item);
  return out;
}

// The columns a join names in USING, anywhere in `ref`.
void UsingColumns(const sql::TableRef& ref, std::set<std::string>& out) {
  if (ref.kind != sql::TableRef::Kind::kJoin) return;
  out.insert(ref.using_columns.begin(), ref.using_columns.end());
  UsingColumns(*ref.left, out);
  UsingColumns(*ref.right, out);
}

// The first rows of a grouped or DISTINCT block's FROM (`from_list`) that
// pass its WHERE, for the block to read: ROWNUM numbers the rows before they
// are grouped or made distinct. One table is read through a sub-query of
// its own name; several through one sub-query of all their columns, each
// table's given back under its name (LATERAL), so that the block's
// expressions read them as they are written.
std::string RownumRows(const sql::SelectBlock& b, const Scope& scope, const std::string& from_list,
                       const std::string& where, const std::string& limit) {
  std::string rows = " FROM " + from_list + (where.empty() ? "" : " WHERE " + where) + limit;
  if (b.from.size() == 1 && b.from[0]->kind != sql::TableRef::Kind::kJoin &&
      scope.items.size() == 1) {
    return "(SELECT *" + rows + ") AS " + Ident(scope.items[0].exposed);
  }
  // A column of USING is one column of the join, read unqualified once.
  std::set<std::string> using_columns, used;
  for (const auto& f : b.from) UsingColumns(*f, using_columns);
  std::string inner, tables;
  for (std::size_t k = 0; k < scope.items.size(); ++k) {
    const ScopeItem& item = scope.items[k];
    std::vector<std::string> columns;
    for (const ColumnKind& c : item.columns) {
      if (using_columns.count(c.name) && !used.insert(c.name).second) continue;
      columns.push_back(c.name);
    }
    if (item.has_rowid) columns.push_back(kRowidColumn);
    std::string list;
    for (std::size_t j = 0; j < columns.size(); ++j) {
      std::string name = Ident("ost$" + std::to_string(k) + "$" + std::to_string(j));
      std::string column = using_columns.count(columns[j])
                               ? Ident(columns[j])
                               : Ident(item.exposed) + "." + Ident(columns[j]);
      inner += (inner.empty() ? "" : ", ") + column + " AS " + name;
      list += (j ? ", " : "") + std::string("ost_rownum.") + name + " AS " + Ident(columns[j]);
    }
    tables += ", LATERAL (SELECT " + list + ") AS " + Ident(item.exposed);
  }
  return "(SELECT " + inner + rows + ") AS ost_rownum" + tables;
}

std::string Writer::Block(const sql::SelectBlock& b, const Scope* outer,
                          std::vector<std::string>* names) {
  const Targets targets = block_targets_;
  block_targets_ = Targets();
  std::vector<Kind>* kinds_out = block_kinds_;
  const std::vector<Kind>* null_kinds = block_nulls_;
  std::vector<ColumnKind>* columns_out = block_columns_;
  block_kinds_ = nullptr;
  block_nulls_ = nullptr;
  block_columns_ = nullptr;
  Scope scope;
  scope.outer = outer;
  std::vector<std::string> from;
  std::vector<int> top_of;
  for (std::size_t i = 0; i < b.from.size(); ++i) {
    from.push_back(From(*b.from[i], scope));
    top_of.resize(scope.items.size(), static_cast<int>(i));
  }
  bool grouped = !b.group_by.empty() || b.having;
  for (const auto& item : b.items) grouped = grouped || Mentions(*item.expr, IsAggregate);
  // Aggregates without GROUP BY make one group: a bare column cannot be read.
  if (grouped && b.group_by.empty()) {
    for (const auto& item : b.items) {
      if (ReadsBareColumn(*item.expr, scope)) throw ora::NotSingleGroup();
    }
  }
  // WHERE: ROWNUM compared with a number in an AND becomes the LIMIT (the
  // fewest rows any of them lets through; -1 none); conditions with (+)
  // become the ON of their table's LEFT JOIN.
  std::string where;
  long long rows = -1;
  std::vector<const Expr*> parts;
  std::function<void(const Expr*)> split = [&](const Expr* e) {
    if (e->kind == ExprKind::kAnd) {
      split(e->args[0].get());
      split(e->args[1].get());
    } else {
      parts.push_back(e);
    }
  };
  if (b.where) split(b.where.get());
  std::map<int, std::vector<std::string>> joined;  // FROM entry -> its ON conditions
  std::map<int, std::set<int>> needs;              // FROM entry -> entries its ON reads
  for (const Expr* p : parts) {
    if (auto n = RownumLimit(*p)) {
      if (rows < 0 || (*n >= 0 && *n < rows)) rows = *n;
      continue;
    }
    if (Mentions(*p, IsRownum)) NotOnServer("ROWNUM in this position");
    if (Mentions(*p, IsOuterMarked)) {
      OuterMarks marks;
      marks.scope = &scope;
      marks.top_of = &top_of;
      marks_ = &marks;
      std::string sql = Expression(*p, scope).sql;
      marks_ = nullptr;
      if (marks.marked.size() > 1) throw ora::OneOuterJoinedTable();
      if (marks.marked.size() == 1) {
        int k = *marks.marked.begin();
        joined[k].push_back("(" + sql + ")");
        marks.read.erase(k);
        needs[k].insert(marks.read.begin(), marks.read.end());
        continue;
      }
      where += (where.empty() ? "" : " AND ") + ("(" + sql + ")");
      continue;
    }
    where += (where.empty() ? "" : " AND ") + ("(" + Expression(*p, scope).sql + ")");
  }
  // The FROM list: the tables without (+) first, then each outer-joined one
  // once the tables its conditions read are in.
  std::string from_list;
  if (joined.empty()) {
    for (std::size_t i = 0; i < from.size(); ++i) from_list += (i ? ", " : "") + from[i];
  } else {
    std::vector<bool> placed(from.size(), false);
    // A join inside the list is one entry: in parentheses.
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (b.from[i]->kind == sql::TableRef::Kind::kJoin) from[i] = "(" + from[i] + ")";
    }
    bool first = true;
    for (std::size_t i = 0; i < from.size(); ++i) {
      if (joined.count(static_cast<int>(i))) continue;
      from_list += (first ? "" : " CROSS JOIN ") + from[i];
      first = false;
      placed[i] = true;
    }
    for (std::size_t done = 0; done < joined.size();) {
      bool progress = false;
      for (auto& [k, conditions] : joined) {
        if (placed[static_cast<std::size_t>(k)]) continue;
        bool ready = true;
        for (int n : needs[k]) ready = ready && placed[static_cast<std::size_t>(n)];
        if (!ready) continue;
        std::string on;
        for (const std::string& c : conditions) on += (on.empty() ? "" : " AND ") + c;
        from_list += (first ? "" : " LEFT JOIN ") + from[static_cast<std::size_t>(k)] +
                     (first ? "" : " ON " + on);
        if (first) where += (where.empty() ? "" : " AND ") + on;
        first = false;
        placed[static_cast<std::size_t>(k)] = true;
        progress = true;
        ++done;
      }
      if (!progress) throw ora::OuterJoinedToEachOther();
    }
  }
  std::string limit = rows >= 0 ? " LIMIT " + std::to_string(rows) : "";
  if (!limit.empty() && (grouped || b.distinct)) {
    // ROWNUM counts the rows before they are grouped or made distinct: the
    // first rows of the FROM and WHERE are what the block reads.
    from_list = RownumRows(b, scope, from_list, where, limit);
    where.clear();
    limit.clear();
  }
  std::string out = b.distinct ? "SELECT DISTINCT " : "SELECT ";
  // The output column each item starts at (a * stands for several).
  std::size_t position = 0;
  bool positions_known = true;
  for (std::size_t i = 0; i < b.items.size(); ++i) {
    const sql::SelectItem& item = b.items[i];
    const Expr& e = *item.expr;
    if (i) out += ", ";
    if (e.kind == ExprKind::kStar) {
      // Every column by name: the server's * would show the ROWID column.
      std::string list;
      bool known = true;
      for (const ScopeItem& s : scope.items) {
        if (!e.names.empty() && s.exposed != e.names.back()) continue;
        known = known && !s.columns.empty();
        for (const ColumnKind& c : s.columns) {
          list += (list.empty() ? "" : ", ") + Ident(s.exposed) + "." + Ident(c.name);
          if (names) names->push_back(c.name);
        }
      }
      out += known && !list.empty() ? list : e.names.empty() ? "*" : Ident(e.names.back()) + ".*";
      for (const ScopeItem& s : scope.items) {
        if (e.names.empty() || s.exposed == e.names.back()) position += s.columns.size();
      }
      positions_known = positions_known && known;
      continue;
    }
    std::string name = sql::SelectItemName(item, env_.source);
    if (IsRownum(e)) {
      // Rows numbered as they are read, before they are sorted. A grouped
      // block's rows are its groups: ROWNUM is none of their values.
      if (grouped) throw b.group_by.empty() ? ora::NotSingleGroup() : ora::NotGroupBy();
      out += "(row_number() OVER ())::numeric AS " + Ident(name);
    } else if (IsRowid(e)) {
      // Oracle's ROWID is a text.
      if (names == top_names_ && positions_known) rowid_columns.push_back(position);
      out += "(" + Expression(e, scope).sql + ")::text AS " + Ident(name);
    } else {
      Tx t = Expression(e, scope);
      if (columns_out && e.kind == ExprKind::kBind && t.kind == Kind::kUnknown) {
        // A bind of no type (a NULL) in a sub-query the statement reads
        // from: the server makes its column a text, and so it is written,
        // converted where it meets a number or a date, as Oracle does.
        t.sql = "(" + t.sql + ")::text";
        t.kind = Kind::kText;
      }
      if (names == top_names_ && positions_known) {
        // What Oracle's describe says of it, where the server cannot tell.
        Described d;
        if (t.char_literal) {
          d.type = static_cast<int>(OraType::kChar);
          d.size = t.size;
        } else if (t.kind == Kind::kText && t.size > 0) {
          d.type = static_cast<int>(OraType::kVarchar2);
          d.size = t.size;
        }
        d.not_null = t.not_null;
        described.emplace_back(position, d);
      }
      if (t.null_literal && null_kinds && positions_known && position < null_kinds->size() &&
          (*null_kinds)[position] != Kind::kUnknown) {
        t.sql = "NULL::" + KindType((*null_kinds)[position]);
      }
      if (kinds_out && positions_known) {
        if (kinds_out->size() <= position) kinds_out->resize(position + 1, Kind::kUnknown);
        (*kinds_out)[position] = t.null_literal ? Kind::kUnknown : t.kind;
      }
      if (columns_out && positions_known) {
        if (columns_out->size() <= position) columns_out->resize(position + 1);
        (*columns_out)[position] = {name,
                                    t.null_literal ? Kind::kUnknown : t.kind,
                                    TextSize(t),
                                    {},
                                    false,
                                    t.null_literal,
                                    IsParameter(t.sql)};
      }
      if (t.kind == Kind::kText && e.kind != ExprKind::kName &&
          std::find(view_blocks_.begin(), view_blocks_.end(), &b) != view_blocks_.end()) {
        // The server types a computed text (TRIM, ||, RPAD, ...) of a view
        // or a new table as its unbounded text, which describes as a CLOB;
        // Oracle's is a VARCHAR2. A column named as it is keeps its type.
        t.sql = "(" + t.sql + ")::varchar";
      }
      if (targets.columns && positions_known && position < targets.columns->size()) {
        const ColumnKind& c = (*targets.columns)[position];
        if (t.null_literal) t.sql = "NULL::" + KindType(c.kind);
        t.sql = Stored(*this, t, c, targets.schema, targets.table);
      }
      out += t.sql + " AS " + Ident(name);
    }
    ++position;
    if (names) names->push_back(name);
  }
  if (!from.empty()) out += " FROM " + from_list;
  if (!where.empty()) out += " WHERE " + where;
  if (!b.group_by.empty()) {
    out += " GROUP BY ";
    for (std::size_t i = 0; i < b.group_by.size(); ++i) {
      out += (i ? ", " : "") + Expression(*b.group_by[i], scope).sql;
    }
  }
  if (b.having) out += " HAVING " + Expression(*b.having, scope).sql;
  // ROWNUM counts rows before they are sorted: the limit comes first.
  if (!limit.empty()) out = "SELECT * FROM (" + out + limit + ") AS ost_rownum";
  return out;
}

std::string Writer::AsText(const Tx& t) const {
  switch (t.kind) {
    case Kind::kNumber:
      if (env_.decimal_char != '.') {
        return "replace(ost.num_text(" + t.sql + "), '.', " +
               Literal(std::string(1, env_.decimal_char)) + ")";
      }
      return "ost.num_text(" + t.sql + ")";
    case Kind::kDate:
      return "to_char(" + t.sql + ", " + NlsMask(false) + ")";
    case Kind::kText:
      return t.sql;  // a CHAR keeps its blanks (a cast to text drops them)
    default:
      return "(" + t.sql + ")::text";
  }
}

void Writer::Read(const Scope& scope, std::size_t item, bool marked) {
  if (!marks_ || marks_->scope != &scope || item >= marks_->top_of->size()) return;
  int top = (*marks_->top_of)[item];
  marks_->read.insert(top);
  if (marked) marks_->marked.insert(top);
}

Tx Writer::Name(const Expr& e, const Scope& scope) {
  const sql::Name& n = e.names;
  const std::string& last = n.back();
  if (n.size() == 1) {
    for (const Scope* s = &scope; s; s = s->outer) {
      for (std::size_t i = 0; i < s->items.size(); ++i) {
        for (const ColumnKind& c : s->items[i].columns) {
          if (c.name != last) continue;
          Read(*s, i, e.outer_mark);
          Tx t{Ident(last), c.kind};
          t.size = c.size;
          t.null_literal = c.null;
          return t;
        }
      }
    }
    if (e.outer_mark) NotOnServer("(+) on this name");
    if (last == "SYSDATE" || last == "CURRENT_DATE") {
      if (env_.ddl) {
        Tx t{"ost.sysdate()", Kind::kDate};
        t.not_null = true;
        return t;
      }
      uses_now = true;
      std::size_t index = env_.bind_names ? env_.bind_names->size() : 0;
      Tx t{"$" + std::to_string(index + 1) + "::timestamp(0)", Kind::kDate};
      t.not_null = true;
      return t;
    }
    if (last == "USER") {
      // What DDL keeps (a column's default, a view) runs in other sessions:
      // it reads the user each session logged on as (Postgres::Setup).
      Tx t{env_.ddl ? std::string("coalesce(current_setting('ost.oracle_user', true), "
                                  "session_user)::varchar")
                    : Literal(env_.user) + "::varchar",
           Kind::kText};
      t.size = 30;
      t.not_null = true;
      return t;
    }
    if (last == "ROWID") {
      const ScopeItem* only = nullptr;
      for (const ScopeItem& item : scope.items) {
        if (!item.has_rowid) continue;
        if (only) throw ora::AmbiguousColumn();
        only = &item;
      }
      if (!only) throw ora::InvalidIdentifier("ROWID");
      return {Ident(only->exposed) + "." + Ident(kRowidColumn), Kind::kNumber};
    }
    return {Ident(last), Kind::kUnknown};
  }
  if ((last == "NEXTVAL" || last == "CURRVAL") && n.size() <= 3) {
    bool column = false;
    if (n.size() == 2) {
      for (const ScopeItem& item : scope.items) {
        if (item.exposed == n[0]) column = true;
      }
    }
    if (!column) {
      std::string schema = n.size() == 3 ? n[0] : env_.current_schema;
      const std::string& seq = n[n.size() - 2];
      if (!env_.sequence_exists || !env_.sequence_exists(schema, seq)) {
        throw ora::SequenceNotFound();
      }
      std::string name = Literal(Ident(schema) + "." + Ident(seq));
      std::string text = (last == "NEXTVAL" ? "nextval(" : "currval(") + name + ")::numeric";
      if (last == "NEXTVAL") nextvals.emplace(text, name);
      return {text, Kind::kNumber};
    }
  }
  if (last == "ROWID" && n.size() == 2) {
    for (const Scope* s = &scope; s; s = s->outer) {
      for (const ScopeItem& item : s->items) {
        if (item.exposed == n[0] && item.has_rowid) {
          return {Ident(item.exposed) + "." + Ident(kRowidColumn), Kind::kNumber};
        }
      }
    }
  }
  Kind kind = Kind::kUnknown;
  int size = 0;
  bool null = false;
  const std::string& qualifier = n[n.size() - 2];
  bool found = false;
  for (const Scope* s = &scope; s && !found; s = s->outer) {
    for (std::size_t i = 0; i < s->items.size() && !found; ++i) {
      const ScopeItem& item = s->items[i];
      if (item.exposed != qualifier) continue;
      found = true;
      Read(*s, i, e.outer_mark);
      for (const ColumnKind& c : item.columns) {
        if (c.name == last) {
          kind = c.kind;
          size = c.size;
          null = c.null;
        }
      }
    }
  }
  // A qualified name that names no column: a stored function without
  // arguments (NAVIR.PKG.F).
  if (!found && n.size() <= 3) {
    if (auto t = StoredFunctionCall(e, n, scope)) return *t;
  }
  std::string out;
  // SCHEMA.TABLE.COLUMN is qualified by the table alone: the FROM entry
  // exposes the table's name.
  std::size_t first = n.size() > 2 ? n.size() - 2 : 0;
  for (std::size_t i = first; i < n.size(); ++i) out += (i > first ? "." : "") + Ident(n[i]);
  Tx t{out, kind};
  t.size = size;
  t.null_literal = null;
  return t;
}

Tx Writer::Binary(const Expr& e, const Scope& scope) {
  Tx a = Expression(*e.args[0], scope);
  Tx b = Expression(*e.args[1], scope);
  const std::string& op = e.text;
  if (op == "||") {
    return {"NULLIF(concat(" + AsText(a) + ", " + AsText(b) + "), '')", Kind::kText};
  }
  if (op == "+" || op == "-") {
    if (a.kind == Kind::kDate && b.kind == Kind::kDate) {
      if (op == "+") throw ora::DatePlusDate();
      return {"(EXTRACT(EPOCH FROM (" + a.sql + ") - (" + b.sql + ")) / 86400)", Kind::kNumber};
    }
    if (a.kind == Kind::kDate || b.kind == Kind::kDate) {
      if (b.kind == Kind::kDate && op == "-") throw ora::InconsistentTypes();
      const Tx& d = a.kind == Kind::kDate ? a : b;
      const Tx& n = a.kind == Kind::kDate ? b : a;
      return {
          "((" + d.sql + ") " + op + " (" + n.sql + ")::numeric * interval '1 day')::timestamp(0)",
          Kind::kDate};
    }
  }
  if (op == "+" || op == "-" || op == "*" || op == "/") {
    auto number = [this](const Tx& t) { return t.kind == Kind::kNumber ? t.sql : ToNumber(t.sql); };
    std::string sql = "(" + number(a) + " " + op + " " + number(b) + ")";
    // A quotient keeps Oracle's 38 significant digits, no more.
    if (op == "/") sql = "ost.div(" + number(a) + ", " + number(b) + ")";
    return {sql, Kind::kNumber};
  }
  Coerce(a, b);
  return {"(" + a.sql + " " + op + " " + b.sql + ")", Kind::kUnknown};
}

void Writer::Coerce(Tx& a, Tx& b) const {
  auto convert = [&](Tx& text, Kind to) {
    if (to == Kind::kNumber) {
      text.sql = ToNumber(text.sql);
    } else {
      text.sql = NlsDate(text.sql);
    }
    text.kind = to;
  };
  // A NULL (a sub-query's NULL column, which the server types as text)
  // takes the type it meets.
  auto typed = [&](Tx& null, Kind to) {
    null.sql = "(" + null.sql + ")::" + KindType(to);
    null.kind = to;
  };
  if ((a.kind == Kind::kNumber || a.kind == Kind::kDate) && b.null_literal) {
    typed(b, a.kind);
  } else if ((b.kind == Kind::kNumber || b.kind == Kind::kDate) && a.null_literal) {
    typed(a, b.kind);
  } else if ((a.kind == Kind::kNumber || a.kind == Kind::kDate) && b.kind == Kind::kText) {
    convert(b, a.kind);
  } else if ((b.kind == Kind::kNumber || b.kind == Kind::kDate) && a.kind == Kind::kText) {
    convert(a, b.kind);
  }
}

std::string Writer::NumberText(const std::string& number, const Tx& format,
                               const std::string& chars) const {
  std::string out = "to_char(" + number + ", " + format.sql + ")";
  if (chars == "'.,'") return out;
  // The server writes D and G as '.' and ','; the characters asked for
  // replace them where the model has no '.' or ',' of its own. A model known
  // only when the statement runs is looked at then.
  const std::string& m = format.sql;
  if (format.kind != Kind::kText || !IsLiteral(m)) {
    return "ost.number_text(" + out + ", " + AsText(format) + ", " + chars + ")";
  }
  if (m.find_first_of(".,") != std::string::npos || m.find_first_of("DdGg") == std::string::npos) {
    return out;
  }
  return "translate(" + out + ", '.,', " + chars + ")";
}

std::string Writer::ToDate(const std::string& text, const Tx& format, bool once) const {
  std::string sql = "to_timestamp(ost.date_check(" + text + ", " + format.sql + "), " +
                    Mask(format, true) + ")::timestamp(0)";
  // (Not in DDL: a DEFAULT or CHECK takes no sub-query.)
  return once && !env_.ddl ? "(SELECT " + sql + ")" : sql;
}

std::string Writer::Mask(const Tx& format, bool parse) const {
  // A literal format with Oracle's RR years in the server's spelling; the
  // rest of a date format model reads the same on both servers.
  if (format.sql.size() < 2 || format.sql.front() != '\'' || format.kind != Kind::kText) {
    return format.sql;
  }
  std::string text = format.sql.substr(1, format.sql.size() - 2);
  // Oracle's FM turns fill mode on or off for the rest of the model; the
  // server's applies to the one element after it.
  static const char* const kElements[] = {"SYYYY", "YYYY", "YYY",  "YY",   "Y",   "RRRR",  "RR",
                                          "MONTH", "MON",  "MM",   "MI",   "DDD", "DAY",   "DY",
                                          "DD",    "D",    "HH24", "HH12", "HH",  "SSSSS", "SS",
                                          "AM",    "PM",   "Q",    "WW",   "W",   "IW",    "J"};
  std::string out;
  bool fill = false;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '"') {
      std::size_t close = text.find('"', at + 1);
      std::size_t end = close == std::string::npos ? text.size() : close + 1;
      out += text.substr(at, end - at);
      at = end;
      continue;
    }
    auto starts = [&](const char* element) {
      std::size_t n = std::strlen(element);
      if (at + n > text.size()) return false;
      for (std::size_t i = 0; i < n; ++i) {
        if (std::toupper(static_cast<unsigned char>(text[at + i])) != element[i]) return false;
      }
      return true;
    };
    if (starts("FM")) {
      fill = !fill;
      at += 2;
      continue;
    }
    if (starts("RR")) {
      // The server reads YY as two or four digits, the nearer century for two.
      bool four = starts("RRRR");
      out += (fill ? "FM" : "") + std::string(four && !parse ? "YYYY" : "YY");
      at += four ? 4 : 2;
      continue;
    }
    const char* element = nullptr;
    for (const char* e : kElements) {
      if (starts(e)) {
        element = e;
        break;
      }
    }
    if (!element) {
      out += text[at++];
      continue;
    }
    std::size_t n = std::strlen(element);
    out += (fill ? "FM" : "") + text.substr(at, n);
    at += n;
  }
  return "'" + out + "'";
}

std::string Writer::Over(const sql::WindowSpec& w, const Scope& scope) {
  std::string out = " OVER (";
  if (!w.partition_by.empty()) {
    out += "PARTITION BY ";
    for (std::size_t i = 0; i < w.partition_by.size(); ++i) {
      out += (i ? ", " : "") + Expression(*w.partition_by[i], scope).sql;
    }
  }
  if (!w.order_by.empty()) out += " ORDER BY " + Order(w.order_by, scope);
  if (!w.frame.empty()) out += " " + w.frame;
  return out + ")";
}

std::string Join(const std::vector<Tx>& a, std::size_t from = 0) {
  std::string out;
  for (std::size_t i = from; i < a.size(); ++i) out += (i > from ? ", " : "") + a[i].sql;
  return out;
}

// The result of a stored function as `sql` gives it (a parameter or the
// text of ost.stored_call), cast to the server type of `type`.
Tx CallResult(const std::string& sql, OraType type) {
  switch (type) {
    case OraType::kNumber:
      return Tx{sql + "::numeric", Kind::kNumber};
    case OraType::kDate:
      return Tx{sql + "::timestamp(0)", Kind::kDate};
    case OraType::kBlob:
      return Tx{sql + "::bytea", Kind::kBlob};
    default:
      return Tx{sql + "::varchar", Kind::kText};
  }
}

std::optional<Tx> Writer::StoredFunctionCall(const Expr& e, const sql::Name& name,
                                             const Scope& scope) {
  if (!env_.stored_function) return std::nullopt;
  std::optional<StoredFunction> f = env_.stored_function(name, e.args.size(), e.arg_names);
  if (!f) return std::nullopt;
  StoredCall call;
  call.function = *f;
  call.arg_names = e.arg_names;
  std::size_t binds = env_.bind_names ? env_.bind_names->size() : 0;
  // The parameter of call k: after the binds, SYSDATE's and the flag of
  // ost.stored_call (RowCallFlag).
  auto parameter = [&](std::size_t k) { return "$" + std::to_string(binds + 3 + k); };
  // Each argument as the server reads it, and what the engine sends when
  // every one is a literal, a bind or an earlier such call.
  std::vector<Tx> written;
  bool from_row = false;
  for (const auto& arg : e.args) {
    StoredCall::Arg a;
    const Expr* x = arg.get();
    std::string sign;  // of a number literal
    if (x->kind == ExprKind::kUnary && x->args[0]->kind == ExprKind::kNumber) {
      sign = x->text == "-" ? "-" : "";
      x = x->args[0].get();
    }
    std::size_t before = calls.size();
    written.push_back(Expression(*arg, scope));
    if (x->kind == ExprKind::kNumber) {
      std::string text = sign + x->text;
      char* end = nullptr;
      long long whole = std::strtoll(text.c_str(), &end, 10);
      a.value =
          *end == '\0' ? Value::Integer(whole) : Value::Float(std::strtod(text.c_str(), nullptr));
    } else if (x->kind == ExprKind::kString) {
      a.value = Value::Text(x->text);
    } else if (x->kind == ExprKind::kNull) {
      a.value = Value::Null();
    } else if (x->kind == ExprKind::kBind) {
      a.from = StoredCall::Arg::From::kBind;
      const auto& names = *env_.bind_names;
      a.index =
          static_cast<std::size_t>(std::find(names.begin(), names.end(), x->text) - names.begin());
    } else if (calls.size() > before &&
               written.back().sql ==
                   CallResult(parameter(calls.size() - 1), calls.back().function.result.type).sql) {
      a.from = StoredCall::Arg::From::kCall;
      a.index = calls.size() - 1;
    } else {
      from_row = true;  // a column, an expression, a call that reads the row
    }
    call.args.push_back(std::move(a));
  }
  // A view's text has no parameters: its calls are all the server's.
  if (!from_row && !env_.ddl) {
    calls.push_back(std::move(call));
    return CallResult(parameter(calls.size() - 1), f->result.type);
  }
  // An argument the row gives: the server asks ost.stored_call for the
  // result, by the function and the arguments' texts (RowCallKey), and the
  // engine answers what it did not have (postgres.cpp, RunRowCalls).
  std::string kinds, array;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const StoredCall::Arg& a = call.args[i];
    if (a.from == StoredCall::Arg::From::kBind && !env_.ddl) {
      ValueType type =
          a.index < env_.bind_types->size() ? (*env_.bind_types)[a.index] : ValueType::kNull;
      StoredCall copy;
      copy.bind_copy = true;
      copy.function.result.type = type == ValueType::kInteger || type == ValueType::kFloat
                                      ? OraType::kNumber
                                  : type == ValueType::kDate ? OraType::kDate
                                  : type == ValueType::kBlob ? OraType::kBlob
                                                             : OraType::kVarchar2;
      copy.args.push_back(a);
      calls.push_back(std::move(copy));
      written[i] = CallResult(parameter(calls.size() - 1), calls.back().function.result.type);
    }
    const Tx& t = written[i];
    char k = t.kind == Kind::kNumber ? 'N'
             : t.kind == Kind::kDate ? 'D'
             : t.kind == Kind::kBlob ? 'B'
             : t.kind == Kind::kText ? 'T'
                                     : 'U';
    kinds += k;
    // Texts the engine reads back without loss: a number's exact digits, a
    // date in ISO, a CHAR with its blanks ('' is NULL as in Oracle).
    std::string text = k == 'T'   ? "NULLIF(concat(" + t.sql + "), '')"
                       : k == 'D' ? "to_char(" + t.sql + ", 'YYYY-MM-DD HH24:MI:SS')"
                                  : "(" + t.sql + ")::text";
    array += (i ? ", " : "") + text;
  }
  row_calls = true;
  std::string flag = env_.ddl ? "false" : "$" + std::to_string(binds + 2) + "::boolean";
  return CallResult(
      "ost.stored_call(" +
          Literal(RowCallKey(kinds, f->schema, f->package, f->function, e.arg_names)) + ", ARRAY[" +
          array + "]::text[], " + flag + ")",
      f->result.type);
}

using detail::DateUnit;

// TRUNC(d, format) or ROUND(d, format) of the date `d` (SQL) to `unit`:
// the start of the period that holds the date, or for ROUND the nearer of
// it and the next one (the 16th of a month, of a quarter's second month,
// 1 July of a year, half the period else), as the file computes them.
std::string DateRounded(bool round, DateUnit unit, const std::string& d) {
  auto trunc = [](const char* field, const std::string& of) {
    return "date_trunc('" + std::string(field) + "', " + of + ")";
  };
  // The period's start, its next period's start (of a start), and where
  // ROUND turns to the next one (of a start; empty: half way).
  std::string start;
  std::function<std::string(const std::string&)> next;
  std::string turn_after;
  auto after = [](const char* interval) {
    return [interval](const std::string& s) { return "(" + s + " + interval '" + interval + "')"; };
  };
  auto weeks_in = [&](const char* field) {
    std::string first = trunc(field, d);
    return "(" + first + " + ((" + d + ")::date - " + first + "::date) / 7 * 7 * interval '1 day')";
  };
  auto iso_year = [&](const std::string& year) {
    return trunc("week", "make_timestamp(" + year + ", 1, 4, 0, 0, 0)");
  };
  switch (unit) {
    case DateUnit::kCentury:
      start =
          "make_timestamp((extract(year FROM " + d + ")::int - 1) / 100 * 100 + 1, 1, 1, 0, 0, 0)";
      next = after("100 years");
      turn_after = "50 years";
      break;
    case DateUnit::kYear:
      start = trunc("year", d);
      next = after("1 year");
      turn_after = "6 months";
      break;
    case DateUnit::kIsoYear:
      start = iso_year("extract(isoyear FROM " + d + ")::int");
      next = [&](const std::string& s) {
        return iso_year("extract(isoyear FROM " + s + ")::int + 1");
      };
      break;
    case DateUnit::kQuarter:
      start = trunc("quarter", d);
      next = after("3 months");
      turn_after = "1 month 15 days";
      break;
    case DateUnit::kMonth:
      start = trunc("month", d);
      next = after("1 month");
      turn_after = "15 days";
      break;
    case DateUnit::kWeek:
      start = weeks_in("year");
      next = after("7 days");
      break;
    case DateUnit::kIsoWeek:
      start = trunc("week", d);
      next = after("7 days");
      break;
    case DateUnit::kMonthWeek:
      start = weeks_in("month");
      next = after("7 days");
      break;
    case DateUnit::kDay:
      start = trunc("day", d);
      next = after("1 day");
      break;
    case DateUnit::kWeekStart:
      // Weeks from Sunday.
      start = "(" + trunc("day", d) + " - extract(dow FROM " + d + ")::int * interval '1 day')";
      next = after("7 days");
      break;
    case DateUnit::kHour:
      start = trunc("hour", d);
      next = after("1 hour");
      break;
    case DateUnit::kMinute:
      start = trunc("minute", d);
      next = after("1 minute");
      break;
  }
  if (!round) return "(" + start + ")::timestamp(0)";
  std::string turn = turn_after.empty()
                         ? "(" + start + " + (extract(epoch FROM " + next(start) + " - " + start +
                               ")::bigint + 1) / 2 * interval '1 second')"
                         : "(" + start + " + interval '" + turn_after + "')";
  return "(CASE WHEN " + d + " >= " + turn + " THEN " + next(start) + " ELSE " + start +
         " END)::timestamp(0)";
}

}  // namespace

std::string DateRoundingFunctions() {
  std::string out;
  for (bool round : {false, true}) {
    out += std::string("CREATE OR REPLACE FUNCTION ost.") + (round ? "round" : "trunc") +
           "_date(d timestamp, f text) RETURNS timestamp(0) LANGUAGE plpgsql IMMUTABLE AS $$\n"
           "BEGIN\n"
           "  IF d IS NULL OR f IS NULL OR f = '' THEN RETURN NULL; END IF;\n"
           "  CASE upper(f)\n";
    std::span<const detail::DateUnitName> units = detail::DateUnitNames();
    for (std::size_t i = 0; i < units.size();) {
      DateUnit unit = units[i].unit;
      std::string names;
      for (; i < units.size() && units[i].unit == unit; ++i) {
        names += (names.empty() ? "'" : ", '") + std::string(units[i].name) + "'";
      }
      out += "    WHEN " + names + " THEN RETURN " + DateRounded(round, unit, "d") + ";\n";
    }
    // ORA-01899, as Postgres::Fail reads 'OD' and the code's last digits.
    out +=
        "    ELSE RAISE EXCEPTION USING ERRCODE = 'OD899';\n"
        "  END CASE;\n"
        "END $$;\n";
  }
  return out;
}

namespace {

Tx Writer::Function(const Expr& e, const Scope& scope) {
  const std::string& f = e.names.back();
  // UTL_RAW's and DBMS_LOB's functions are the engine's; other names of
  // more than one part are stored functions.
  const std::string package = e.names.size() == 2 ? e.names[0] : "";
  if (e.names.size() != 1 && package != "UTL_RAW" && package != "DBMS_LOB") {
    if (auto t = StoredFunctionCall(e, e.names, scope)) return *t;
    NotOnServer("the function " + f);
  }
  std::vector<Tx> a = Args(e, scope);
  auto need = [&](std::size_t low, std::size_t high) {
    if (a.size() < low || a.size() > high) throw ora::InvalidArgumentCount();
  };
  auto text = [&](const std::string& sql) { return Tx{"NULLIF(" + sql + ", '')", Kind::kText}; };
  auto num = [&](std::size_t i) {
    return a[i].kind == Kind::kNumber ? a[i].sql : ToNumber(a[i].sql);
  };
  auto integer = [&](std::size_t i) { return "trunc(" + num(i) + ")::int"; };
  // A RAW (bytea); a text stands for one in hex digits, as Oracle reads it.
  auto raw = [&](std::size_t i) {
    return a[i].kind == Kind::kBlob ? a[i].sql : "ost.hextoraw(" + AsText(a[i]) + ")";
  };
  if (package == "UTL_RAW") {
    need(1, 1);
    if (f == "CAST_TO_RAW") return {"convert_to(" + AsText(a[0]) + ", 'UTF8')", Kind::kBlob};
    if (f == "CAST_TO_VARCHAR2") return text("convert_from(" + raw(0) + ", 'UTF8')");
    NotOnServer("the function UTL_RAW." + f);
  }
  if (package == "DBMS_LOB") {
    bool blob = !a.empty() && a[0].kind == Kind::kBlob;
    if (f == "GETLENGTH") {
      need(1, 1);
      return {(blob ? "octet_length(" + a[0].sql : "length(" + AsText(a[0])) + ")::numeric",
              Kind::kNumber};
    }
    if (f == "SUBSTR") {
      // Oracle's defaults: 32767 bytes or characters from the first; NULL
      // for an amount or offset below 1.
      need(1, 3);
      std::string amount = a.size() > 1 ? num(1) : "32767", offset = a.size() > 2 ? num(2) : "1";
      if (!blob) return text("ost.substr(" + AsText(a[0]) + ", " + offset + ", " + amount + ")");
      return {"CASE WHEN " + amount + " >= 1 AND " + offset + " >= 1 THEN NULLIF(substring(" +
                  a[0].sql + " FROM trunc(" + offset + ")::int FOR trunc(" + amount +
                  ")::int), ''::bytea) END",
              Kind::kBlob};
    }
    NotOnServer("the function DBMS_LOB." + f);
  }
  if (f == "HEXTORAW") {
    need(1, 1);
    return {"ost.hextoraw(" + AsText(a[0]) + ")", Kind::kBlob};
  }
  if (f == "RAWTOHEX") {
    need(1, 1);
    return text("upper(encode(" + raw(0) + ", 'hex'))");
  }
  if (f == "LENGTHB") {
    need(1, 1);
    std::string bytes =
        a[0].kind == Kind::kBlob ? a[0].sql : "convert_to(" + AsText(a[0]) + ", 'UTF8')";
    return {"octet_length(" + bytes + ")::numeric", Kind::kNumber};
  }
  std::string over = e.over ? Over(*e.over, scope) : "";
  // Aggregates and the analytic functions.
  static const char* const kAggregates[] = {"COUNT", "SUM", "AVG", "MIN", "MAX"};
  for (const char* name : kAggregates) {
    if (f != name) continue;
    std::string arg = e.star ? "*" : (e.distinct ? "DISTINCT " : "") + Join(a);
    Kind kind = f == "MIN" || f == "MAX" ? (a.empty() ? Kind::kNumber : a[0].kind) : Kind::kNumber;
    std::string sql = f + "(" + arg + ")" + over;
    Tx t{sql, kind};
    if (f == "COUNT") {
      t.sql = "(" + sql + ")::numeric";
      t.not_null = true;
    }
    return t;
  }
  static const char* const kRanks[] = {"ROW_NUMBER", "RANK", "DENSE_RANK", "NTILE"};
  for (const char* name : kRanks) {
    if (f != name) continue;
    if (!e.over) throw ora::MissingWindowSpecification();
    return {"(" + f + "(" + (f == "NTILE" ? integer(0) : "") + ")" + over + ")::numeric",
            Kind::kNumber};
  }
  if (f == "LAG" || f == "LEAD" || f == "FIRST_VALUE" || f == "LAST_VALUE") {
    if (!e.over) throw ora::MissingWindowSpecification();
    std::string args = a.empty() ? "" : a[0].sql;
    if (a.size() > 1) args += ", " + integer(1);
    if (a.size() > 2) args += ", " + a[2].sql;
    return {f + "(" + args + ")" + over, a.empty() ? Kind::kUnknown : a[0].kind};
  }
  if (f == "LISTAGG" || f == "WM_CONCAT") {
    if (f == "LISTAGG") {
      need(1, 2);
    } else {
      need(1, 1);
    }
    std::string order;
    if (!e.within_group.empty()) order = " ORDER BY " + Order(e.within_group, scope);
    std::string separator = f == "WM_CONCAT" ? "','" : a.size() > 1 ? a[1].sql : "''";
    if (f == "WM_CONCAT" && !e.distinct) {
      return text("string_agg(" + AsText(a[0]) + ", " + separator + order + ")" + over);
    }
    if (e.distinct && e.over) NotOnServer(f + " (DISTINCT …) OVER");
    // The values in order (each once, where it first comes, for DISTINCT).
    std::string values = "array_agg(" + AsText(a[0]) + order + ") FILTER (WHERE " + a[0].sql +
                         " IS NOT NULL)" + over;
    if (e.distinct) values = "ost.distinct_first(" + values + ")";
    if (f == "WM_CONCAT") return text("array_to_string(" + values + ", " + separator + ")");
    // LISTAGG gives a VARCHAR2 of 4000 bytes: ORA-01489 past it, or the
    // values that fit with ON OVERFLOW TRUNCATE (ost.listagg).
    std::string indicator = "'";
    for (char c : e.overflow_indicator)
      indicator += c == '\'' ? std::string("''") : std::string(1, c);
    indicator += "'";
    return text("ost.listagg(" + values + ", " + separator + ", " +
                (e.overflow_truncate ? "true" : "false") + ", " + indicator + ", " +
                (e.overflow_count ? "true" : "false") + ")");
  }
  if (e.over) NotOnServer("OVER with " + f);
  // The choices.
  if (f == "NVL") {
    need(2, 2);
    Tx t{"COALESCE(" + a[0].sql + ", " + a[1].sql + ")",
         a[0].kind == Kind::kUnknown ? a[1].kind : a[0].kind};
    t.size = std::max(a[0].size, a[1].size);
    t.not_null = a[0].not_null || a[1].not_null;
    return t;
  }
  if (f == "COALESCE") return {"COALESCE(" + Join(a) + ")", a.empty() ? Kind::kUnknown : a[0].kind};
  if (f == "NVL2") {
    need(3, 3);
    return {
        "CASE WHEN " + a[0].sql + " IS NOT NULL THEN " + a[1].sql + " ELSE " + a[2].sql + " END",
        a[1].kind};
  }
  if (f == "NULLIF") {
    need(2, 2);
    return {"NULLIF(" + a[0].sql + ", " + a[1].sql + ")", a[0].kind};
  }
  if (f == "DECODE") {
    if (a.size() < 3) throw ora::InvalidArgumentCount();
    std::string out = "CASE";
    std::size_t i = 1;
    for (; i + 1 < a.size(); i += 2) {
      out += " WHEN " + a[0].sql + " IS NOT DISTINCT FROM " + a[i].sql + " THEN " + a[i + 1].sql;
    }
    if (i < a.size()) out += " ELSE " + a[i].sql;
    // The first result decides the type, a NULL one makes it a text; a text
    // is as wide as the widest result.
    Tx t{out + " END", a[2].null_literal ? Kind::kText : a[2].kind};
    if (t.kind == Kind::kText) {
      for (std::size_t r = 2; r < a.size(); r += 2) t.size = std::max(t.size, TextSize(a[r]));
      if (i < a.size()) t.size = std::max(t.size, TextSize(a[i]));
    }
    return t;
  }
  if (f == "GREATEST" || f == "LEAST") {
    // Oracle's answer is NULL when any argument is.
    std::string nulls;
    for (const Tx& t : a) nulls += (nulls.empty() ? "" : " OR ") + ("(" + t.sql + ") IS NULL");
    return {"CASE WHEN " + nulls + " THEN NULL ELSE " + f + "(" + Join(a) + ") END",
            a.empty() ? Kind::kUnknown : a[0].kind};
  }
  // Numbers.
  if (f == "ROUND" || f == "TRUNC") {
    need(1, 2);
    // Of a NULL (a bind of no type): NULL, of the type it meets.
    if (a[0].null_literal) return a[0];
    // Of a value whose type only the server knows (a sub-query's column
    // through *): the server chooses the date's or the number's.
    if (a[0].kind == Kind::kUnknown && a.size() == 1 && f == "TRUNC") {
      return {"ost.trunc_any(" + a[0].sql + ", " + Literal(std::string(1, env_.decimal_char)) + ")",
              Kind::kUnknown};
    }
    if (a[0].kind == Kind::kDate) {
      // A literal format is written out here; another (a bind, a column)
      // goes to the server's function that holds every format's period.
      bool round = f == "ROUND";
      if (a.size() == 1 || (e.args[1]->kind == ExprKind::kString && !e.args[1]->text.empty())) {
        DateUnit unit = detail::ParseDateUnit(a.size() == 1 ? "DD" : e.args[1]->text);
        return {DateRounded(round, unit, a[0].sql), Kind::kDate};
      }
      return {std::string("ost.") + (round ? "round" : "trunc") + "_date(" + a[0].sql + ", " +
                  AsText(a[1]) + ")",
              Kind::kDate};
    }
    std::string fn = f == "ROUND" ? "round(" : "trunc(";
    return {fn + num(0) + (a.size() > 1 ? ", " + integer(1) : "") + ")", Kind::kNumber};
  }
  if (f == "MOD") {
    need(2, 2);
    return {"CASE WHEN " + num(1) + " = 0 THEN " + num(0) + " ELSE mod(" + num(0) + ", " + num(1) +
                ") END",
            Kind::kNumber};
  }
  static const char* const kNumeric[] = {"ABS", "CEIL", "FLOOR", "SIGN", "POWER", "SQRT"};
  for (const char* name : kNumeric) {
    if (f != name) continue;
    std::string args = num(0);
    if (f == "POWER") {
      need(2, 2);
      args += ", " + num(1);
    } else {
      need(1, 1);
    }
    std::string sql = std::string(f == "CEIL"    ? "ceil"
                                  : f == "FLOOR" ? "floor"
                                  : f == "SIGN"  ? "sign"
                                  : f == "POWER" ? "power"
                                  : f == "SQRT"  ? "sqrt"
                                                 : "abs") +
                      "(" + args + ")";
    return {sql, Kind::kNumber};
  }
  // Texts.
  if (f == "UPPER" || f == "LOWER" || f == "INITCAP") {
    need(1, 1);
    std::string fn = f == "UPPER" ? "upper(" : f == "LOWER" ? "lower(" : "initcap(";
    return {fn + AsText(a[0]) + ")::varchar", Kind::kText};
  }
  if (f == "LENGTH") {
    need(1, 1);
    // A RAW's length is its bytes'.
    if (a[0].kind == Kind::kBlob) return {"octet_length(" + a[0].sql + ")::numeric", Kind::kNumber};
    return {"length(" + AsText(a[0]) + ")::numeric", Kind::kNumber};
  }
  if (f == "SUBSTR") {
    need(2, 3);
    return {
        "ost.substr(" + AsText(a[0]) + ", " + num(1) + (a.size() > 2 ? ", " + num(2) : "") + ")",
        Kind::kText};
  }
  if (f == "INSTR") {
    need(2, 4);
    return {"ost.instr(" + AsText(a[0]) + ", " + AsText(a[1]) + ", " +
                (a.size() > 2 ? integer(2) : "1") + ", " + (a.size() > 3 ? integer(3) : "1") + ")",
            Kind::kNumber};
  }
  if (f == "LPAD" || f == "RPAD") {
    need(2, 3);
    std::string fill = a.size() > 2 ? AsText(a[2]) : "' '";
    Tx t = text((f == "LPAD" ? "lpad(" : "rpad(") + AsText(a[0]) + ", " + integer(1) + ", " + fill +
                ")");
    if (e.args[1]->kind == ExprKind::kNumber) t.size = std::atoi(e.args[1]->text.c_str());
    return t;
  }
  if (f == "LTRIM" || f == "RTRIM") {
    need(1, 2);
    std::string set = a.size() > 1 ? AsText(a[1]) : "' '";
    return text((f == "LTRIM" ? "ltrim(" : "rtrim(") + AsText(a[0]) + ", " + set + ")");
  }
  if (f == "REPLACE") {
    need(2, 3);
    std::string with = a.size() > 2 ? "COALESCE(" + AsText(a[2]) + ", '')" : "''";
    return {"CASE WHEN " + a[1].sql + " IS NULL THEN " + AsText(a[0]) + " ELSE NULLIF(replace(" +
                AsText(a[0]) + ", " + AsText(a[1]) + ", " + with + "), '') END",
            Kind::kText};
  }
  if (f == "TRANSLATE") {
    need(3, 3);
    return text("translate(" + AsText(a[0]) + ", " + AsText(a[1]) + ", " + AsText(a[2]) + ")");
  }
  if (f == "CONCAT") {
    need(2, 2);
    return text("concat(" + AsText(a[0]) + ", " + AsText(a[1]) + ")");
  }
  if (f == "CHR") {
    need(1, 1);
    return {"chr(" + integer(0) + ")::varchar", Kind::kText};
  }
  if (f == "ASCII") {
    need(1, 1);
    return {"ascii(" + AsText(a[0]) + ")::numeric", Kind::kNumber};
  }
  // Conversions and dates.
  if (f == "TO_CHAR") {
    need(1, 3);
    if (a.size() == 1) return {AsText(a[0]), Kind::kText};
    // NLS parameters: a literal is read here, as the file reads it; a value
    // (a bind, a column), or a literal the engine refuses, by the server as
    // the statement runs (ost.nls_numeric: ORA-12702 where the file raises
    // it, for a value to format, NULL where it is NULL). Only the date
    // language the engine has (English) and the numeric characters.
    std::string chars = Literal(std::string{env_.decimal_char, env_.group_char});
    std::string nls;  // a value's SQL
    if (a.size() == 3) nls = AsText(a[2]);
    if (a.size() == 3 && e.args[2]->kind == ExprKind::kString && !e.args[2]->text.empty()) {
      NlsSettings given;
      given.decimal_char = env_.decimal_char;
      given.group_char = env_.group_char;
      try {
        given = detail::WithNlsParam(given, e.args[2]->text);
        chars = Literal(std::string{given.decimal_char, given.group_char});
        nls.clear();
      } catch (const OraError&) {
        // Raised for each value to format, as on the file.
      }
    }
    if (a[0].kind == Kind::kDate) {
      std::string sql = "to_char(" + a[0].sql + ", " + Mask(a[1], false) + ")";
      Tx t = text(nls.empty() ? sql : "ost.date_text(" + sql + ", " + nls + ")");
      if (e.args[1]->kind == ExprKind::kString) t.size = DateTextSize(e.args[1]->text);
      return t;
    }
    if (nls.empty()) return text(NumberText(num(0), a[1], chars));
    return text("ost.number_text(to_char(" + num(0) + ", " + a[1].sql + "), " + AsText(a[1]) +
                ", " + nls + ", " + chars + ")");
  }
  if (f == "TO_NUMBER") {
    need(1, 1);
    return {num(0), Kind::kNumber};
  }
  if (f == "TO_DATE") {
    need(1, 2);
    Tx format = a.size() > 1 ? a[1] : Tx{Literal(env_.nls_date_format), Kind::kText};
    bool once = e.args[0]->kind == ExprKind::kString || e.args[0]->kind == ExprKind::kBind;
    return {ToDate(AsText(a[0]), format, once), Kind::kDate};
  }
  if (f == "ADD_MONTHS") {
    need(2, 2);
    return {"ost.add_months(" + a[0].sql + ", " + integer(1) + ")", Kind::kDate};
  }
  if (f == "MONTHS_BETWEEN") {
    need(2, 2);
    return {"ost.months_between(" + a[0].sql + ", " + a[1].sql + ")", Kind::kNumber};
  }
  if (f == "LAST_DAY") {
    need(1, 1);
    return {"(date_trunc('month', " + a[0].sql + ") + interval '1 month - 1 day' + (" + a[0].sql +
                ")::time)::timestamp(0)",
            Kind::kDate};
  }
  if (auto t = StoredFunctionCall(e, e.names, scope)) return *t;
  NotOnServer("the function " + f);
}

Tx Writer::Expression(const Expr& e, const Scope& scope) {
  switch (e.kind) {
    case ExprKind::kNull: {
      Tx t{"NULL", Kind::kUnknown};
      t.null_literal = true;
      return t;
    }
    case ExprKind::kNumber: {
      Tx t{e.text + "::numeric", Kind::kNumber};
      t.not_null = true;
      return t;
    }
    case ExprKind::kString: {
      Tx t{Literal(e.text), Kind::kText};
      t.size = Utf8Chars(e.text);
      t.not_null = true;
      t.char_literal = true;
      return t;
    }
    case ExprKind::kDateLiteral:
      return {"TIMESTAMP " + Literal(e.text), Kind::kDate};
    case ExprKind::kBind: {
      const auto& names = *env_.bind_names;
      std::size_t i =
          static_cast<std::size_t>(std::find(names.begin(), names.end(), e.text) - names.begin());
      ValueType type = i < env_.bind_types->size() ? (*env_.bind_types)[i] : ValueType::kNull;
      std::string p = "$" + std::to_string(i + 1);
      switch (type) {
        case ValueType::kInteger:
        case ValueType::kFloat:
          return {p + "::numeric", Kind::kNumber};
        case ValueType::kDate:
          return {p + "::timestamp(0)", Kind::kDate};
        case ValueType::kBlob:
          return {p + "::bytea", Kind::kBlob};
        case ValueType::kText:
          return {p, Kind::kText};
        case ValueType::kNull: {
          // The statement is written anew for other bind types: a bind of
          // no type is NULL in every run of this text, and the server, which
          // cannot tell its type, reads it as the NULL it is.
          Tx t{"NULL", Kind::kUnknown};
          t.null_literal = true;
          return t;
        }
      }
      return {p, Kind::kUnknown};
    }
    case ExprKind::kName:
      return Name(e, scope);
    case ExprKind::kStar:
      NotOnServer("* in an expression");
    case ExprKind::kUnary: {
      Tx a = Expression(*e.args[0], scope);
      return {"(" + e.text + (a.kind == Kind::kNumber ? a.sql : ToNumber(a.sql)) + ")",
              Kind::kNumber};
    }
    case ExprKind::kBinary:
      return Binary(e, scope);
    case ExprKind::kAnd:
    case ExprKind::kOr:
      return {"(" + Condition(*e.args[0], Expression(*e.args[0], scope)) +
                  (e.kind == ExprKind::kAnd ? " AND " : " OR ") +
                  Condition(*e.args[1], Expression(*e.args[1], scope)) + ")",
              Kind::kUnknown};
    case ExprKind::kNot:
      return {"(NOT " + Condition(*e.args[0], Expression(*e.args[0], scope)) + ")", Kind::kUnknown};
    case ExprKind::kIsNull:
      return {"(" + Expression(*e.args[0], scope).sql + (e.negated ? " IS NOT NULL)" : " IS NULL)"),
              Kind::kUnknown};
    case ExprKind::kIn: {
      Tx a = Expression(*e.args[0], scope);
      std::string list;
      if (e.query) {
        list = Query(*e.query, &scope, nullptr);
      } else {
        for (std::size_t i = 1; i < e.args.size(); ++i) {
          Tx v = Expression(*e.args[i], scope);
          Tx probe = a;
          Coerce(probe, v);
          list += (i > 1 ? ", " : "") + v.sql;
        }
      }
      return {"(" + a.sql + (e.negated ? " NOT IN (" : " IN (") + list + "))", Kind::kUnknown};
    }
    case ExprKind::kBetween: {
      Tx a = Expression(*e.args[0], scope);
      Tx low = Expression(*e.args[1], scope);
      Tx high = Expression(*e.args[2], scope);
      Coerce(a, low);
      Coerce(a, high);
      return {"(" + a.sql + (e.negated ? " NOT" : "") + " BETWEEN " + low.sql + " AND " + high.sql +
                  ")",
              Kind::kUnknown};
    }
    case ExprKind::kLike: {
      std::string out = "(" + AsText(Expression(*e.args[0], scope)) +
                        (e.negated ? " NOT LIKE " : " LIKE ") + Expression(*e.args[1], scope).sql;
      // Oracle has no escape character unless ESCAPE names one.
      out += e.args.size() > 2 ? " ESCAPE " + Expression(*e.args[2], scope).sql : " ESCAPE ''";
      return {out + ")", Kind::kUnknown};
    }
    case ExprKind::kExists:
      return {"EXISTS (" + Query(*e.query, &scope, nullptr) + ")", Kind::kUnknown};
    case ExprKind::kSubquery: {
      std::vector<std::string> names;
      return {"(" + Query(*e.query, &scope, &names) + ")", Kind::kUnknown};
    }
    case ExprKind::kCase: {
      // Oracle wants one type family of the operand and the WHEN values, and
      // one of the results (NULL and a bind take any).
      auto typed = [](Kind& first, const Tx& v, const Expr& x) {
        if (x.kind == ExprKind::kBind || v.null_literal || v.kind == Kind::kUnknown) return;
        if (first == Kind::kUnknown) {
          first = v.kind;
        } else if (first != v.kind) {
          throw ora::InconsistentTypes(KindName(first), KindName(v.kind));
        }
      };
      std::string out = "CASE";
      std::size_t i = 0;
      Kind compared = Kind::kUnknown;
      if (e.has_operand) {
        Tx operand = Expression(*e.args[i++], scope);
        typed(compared, operand, *e.args[0]);
        out += " " + operand.sql;
      }
      std::size_t end = e.args.size() - (e.has_else ? 1 : 0);
      Kind kind = Kind::kUnknown;
      int size = 0;
      for (; i + 1 < end + 1 && i < end; i += 2) {
        Tx when = Expression(*e.args[i], scope);
        if (e.has_operand) typed(compared, when, *e.args[i]);
        if (!e.has_operand) when.sql = Condition(*e.args[i], when);
        Tx then = Expression(*e.args[i + 1], scope);
        typed(kind, then, *e.args[i + 1]);
        size = std::max(size, then.size);
        out += " WHEN " + when.sql + " THEN " + then.sql;
      }
      if (e.has_else) {
        Tx other = Expression(*e.args.back(), scope);
        typed(kind, other, *e.args.back());
        size = std::max(size, other.size);
        out += " ELSE " + other.sql;
      }
      Tx t{out + " END", kind};
      t.size = size;  // as wide as its widest result
      return t;
    }
    case ExprKind::kFunction:
      return Function(e, scope);
    case ExprKind::kTrim: {
      std::string where = e.text == "L" ? "LEADING " : e.text == "T" ? "TRAILING " : "BOTH ";
      std::string ch = e.args.size() > 1 ? AsText(Expression(*e.args[1], scope)) : "' '";
      return {
          "NULLIF(trim(" + where + ch + " FROM " + AsText(Expression(*e.args[0], scope)) + "), '')",
          Kind::kText};
    }
    case ExprKind::kList: {
      std::string out = "(";
      for (std::size_t i = 0; i < e.args.size(); ++i) {
        out += (i ? ", " : "") + Expression(*e.args[i], scope).sql;
      }
      return {out + ")", Kind::kUnknown};
    }
  }
  NotOnServer("this expression");
}

// A value stored into `column` of SCHEMA.TABLE: a number into a text column
// is its text, a text into a number column is read as a number, and a text
// longer than its column is ORA-12899 naming the column (ost.fit).
std::string Stored(const Writer& w, const Tx& v, const ColumnKind& column,
                   const std::string& schema, const std::string& table) {
  if (column.kind == Kind::kNumber && v.kind == Kind::kText) return w.ToNumber(v.sql);
  if (column.kind == Kind::kDate && v.kind == Kind::kText) return w.NlsDate(v.sql);
  // A text into a RAW or BLOB is its hex digits; a number or a date is not one.
  if (column.kind == Kind::kBlob && v.kind == Kind::kText) return "ost.hextoraw(" + v.sql + ")";
  if (column.kind == Kind::kBlob && (v.kind == Kind::kNumber || v.kind == Kind::kDate)) {
    throw ora::InconsistentTypes();
  }
  if (column.kind != Kind::kText || column.size <= 0) return v.sql;
  std::string text = v.kind == Kind::kNumber ? w.AsText(v) : v.sql;
  return "ost.fit(" + text + ", " + std::to_string(column.size) + ", " +
         Literal(Ident(schema) + "." + Ident(table) + "." + Ident(column.name)) + ")";
}

// The scope of a DML statement's target.
Scope TargetScope(const Env& env, const std::string& schema, const std::string& table,
                  const std::string& alias) {
  Scope scope;
  std::vector<ColumnKind> cols;
  if (env.table_columns) {
    auto known = env.table_columns(schema, table);
    if (!known) throw ora::TableNotFound();
    cols = *known;
  }
  // As on the file: DML writes tables only.
  if (env.is_view && env.is_view(schema, table)) throw ora::Unimplemented("DML through a view");
  scope.items.push_back(TableItem(alias.empty() ? table : alias, schema, cols));
  return scope;
}

std::string Writer::Merge(const sql::MergeStmt& m, std::string* probe) {
  std::string schema, table;
  SplitTableName(m.target, env_, &schema, &table);
  Scope scope = TargetScope(env_, schema, table, m.target_alias);
  const ScopeItem target = scope.items[0];
  auto stored = [&](const Tx& v, const std::string& column) {
    for (const ColumnKind& c : target.columns) {
      if (c.name == column) return Stored(*this, v, c, schema, table);
    }
    return v.sql;
  };
  std::string target_sql = TableSql(schema, table, m.target_alias);
  std::string source_sql = From(*m.source, scope);
  std::string on = Expression(*m.on, scope).sql;
  std::string sql = "MERGE INTO " + target_sql + " USING " + source_sql + " ON " + on;
  // The probe: each source row with the target rows it matches, the values
  // an update or an insert would write, each where MERGE computes them.
  std::string matched = Ident(target.exposed) + "." + Ident(kRowidColumn) + " IS NOT NULL";
  std::string updated, inserted;
  if (!m.update_sets.empty()) {
    sql += " WHEN MATCHED";
    if (m.update_where) {
      std::string condition = Expression(*m.update_where, scope).sql;
      sql += " AND " + condition;
      matched += " AND (" + condition + ")";
    }
    sql += " THEN UPDATE SET ";
    for (std::size_t i = 0; i < m.update_sets.size(); ++i) {
      const sql::SetClause& s = m.update_sets[i];
      if (s.columns.size() != 1) NotOnServer("MERGE … SET (columns) = (query)");
      Tx v = Expression(*s.value, scope);
      updated += (i ? ", " : "") + ("(" + v.sql + ")::text");
      sql += (i ? ", " : "") + Ident(s.columns[0]) + " = " + stored(v, s.columns[0]);
    }
  }
  if (!m.insert_values.empty()) {
    sql += " WHEN NOT MATCHED THEN INSERT";
    if (!m.insert_columns.empty()) {
      sql += " (";
      for (std::size_t i = 0; i < m.insert_columns.size(); ++i) {
        sql += (i ? ", " : "") + Ident(m.insert_columns[i]);
      }
      sql += ")";
    }
    sql += " VALUES (";
    for (std::size_t i = 0; i < m.insert_values.size(); ++i) {
      std::string column = i < m.insert_columns.size() ? m.insert_columns[i]
                           : i < target.columns.size() ? target.columns[i].name
                                                       : "";
      Tx v = Expression(*m.insert_values[i], scope);
      inserted += (i ? ", " : "") + ("(" + v.sql + ")::text");
      sql += (i ? ", " : "") + stored(v, column);
    }
    sql += ")";
  }
  if (row_calls) {
    if (!target.has_rowid) NotOnServer("MERGE with a stored function into a table without ROWID");
    std::string rowid = Ident(target.exposed) + "." + Ident(kRowidColumn);
    *probe =
        "SELECT " +
        (updated.empty() ? "NULL" : "CASE WHEN " + matched + " THEN ARRAY[" + updated + "] END") +
        ", " +
        (inserted.empty() ? "NULL"
                          : "CASE WHEN " + rowid + " IS NULL THEN ARRAY[" + inserted + "] END") +
        " FROM " + source_sql + " LEFT JOIN " + target_sql + " ON " + on;
  }
  return sql;
}

// A new value of `column` as a row trigger's :NEW holds it: a CHAR's
// blank-padded to its size (the value fits it: Stored checked).
std::string NewValue(const std::string& value, const ColumnKind& column) {
  if (!column.fixed || column.size <= 0) return value;
  return "(" + value + ")::char(" + std::to_string(column.size) + ")";
}

// The statement that writes one row of DML run row by row: INSERT of
// $1..$n, UPDATE of every column to $1..$n where the row id is $n+1, DELETE
// where it is $1. Each value is stored as the statement stores its own.
void WriteRowSql(Writer& w, const ScopeItem& item, const std::string& schema,
                 const std::string& table, sql::StmtKind kind, Text& out) {
  std::string target = w.TableSql(schema, table, "");
  std::size_t n = item.columns.size();
  std::string cols, values, sets;
  for (std::size_t i = 0; i < n; ++i) {
    const ColumnKind& c = item.columns[i];
    out.row_kinds.push_back(c.kind);
    std::string value = Stored(w, {"$" + std::to_string(i + 1), c.kind}, c, schema, table);
    cols += (i ? ", " : "") + Ident(c.name);
    values += (i ? ", " : "") + value;
    sets += (i ? ", " : "") + Ident(c.name) + " = " + value;
  }
  std::string rowid = " WHERE " + Ident(kRowidColumn) + " = $";
  switch (kind) {
    case sql::StmtKind::kInsert:
      out.row_sql = "INSERT INTO " + target + " (" + cols + ") VALUES (" + values + ")";
      break;
    case sql::StmtKind::kUpdate:
      out.row_sql = "UPDATE " + target + " SET " + sets + rowid + std::to_string(n + 1);
      break;
    default:
      out.row_sql = "DELETE FROM " + target + rowid + "1";
  }
}

}  // namespace

std::string RowCallKey(const std::string& kinds, const std::string& schema,
                       const std::string& package, const std::string& function,
                       const std::vector<std::string>& arg_names) {
  std::string key = kinds + "|" + schema + "|" + package + "|" + function + "|";
  for (std::size_t i = 0; i < arg_names.size(); ++i) key += (i ? "," : "") + arg_names[i];
  return key;
}

std::optional<RowCall> ParseRowCallKey(const std::string& key) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t bar; (bar = key.find('|', from)) != std::string::npos; from = bar + 1) {
    parts.push_back(key.substr(from, bar - from));
  }
  parts.push_back(key.substr(from));
  if (parts.size() != 5) return std::nullopt;
  RowCall call{parts[0], parts[1], parts[2], parts[3], {}};
  for (std::size_t at = 0; !parts[4].empty() && at <= parts[4].size();) {
    std::size_t comma = parts[4].find(',', at);
    if (comma == std::string::npos) comma = parts[4].size();
    call.arg_names.push_back(parts[4].substr(at, comma - at));
    at = comma + 1;
  }
  return call;
}

std::string TableExpr(const sql::Expr& e, const Env& env) {
  Writer w(env);
  Scope none;
  return w.Expression(e, none).sql;
}

namespace {

void ViewBlocks(const sql::Query& q, std::vector<const sql::SelectBlock*>& out) {
  if (q.block) out.push_back(q.block.get());
  for (const auto& term : q.terms) ViewBlocks(*term, out);
}

}  // namespace

std::string WriteQuery(const sql::Query& q, const Env& env, bool* row_calls) {
  Writer w(env);
  if (env.ddl) ViewBlocks(q, w.view_blocks_);
  std::string sql = w.Query(q, nullptr, nullptr);
  if (row_calls) *row_calls = w.row_calls;
  return sql;
}

Text Write(const sql::Statement& st, const Env& env, bool for_update, bool row_by_row) {
  Writer w(env);
  Text out;
  using K = sql::StmtKind;
  switch (st.kind) {
    case K::kQuery:
      w.top_names_ = &out.names;
      out.sql = w.Query(*st.query, nullptr, &out.names);
      out.rowid_columns = w.rowid_columns;
      out.described = w.described;
      if (for_update) out.sql += " FOR UPDATE NOWAIT";
      break;
    case K::kInsert: {
      std::string schema, table;
      SplitTableName(st.object, env, &schema, &table);
      Scope scope = TargetScope(env, schema, table, "");
      out.target_schema = schema;
      out.target_table = table;
      std::string sql = "INSERT INTO " + w.TableSql(schema, table, "");
      std::vector<ColumnKind> targets;
      if (!st.columns.empty()) {
        sql += " (";
        for (std::size_t i = 0; i < st.columns.size(); ++i) {
          sql += (i ? ", " : "") + Ident(st.columns[i]);
          ColumnKind k{st.columns[i], Kind::kUnknown, 0};
          for (const ColumnKind& c : scope.items[0].columns) {
            if (c.name == st.columns[i]) k = c;
          }
          targets.push_back(k);
        }
        sql += ")";
      } else {
        targets = scope.items[0].columns;
        // Oracle wants a value for every column.
        if (!st.query && st.values.size() < targets.size()) throw ora::NotEnoughValues();
        if (!st.query && st.values.size() > targets.size()) throw ora::TooManyValues();
      }
      // The value of each target column, as the row by row SELECT reads it.
      std::vector<std::string> given;
      if (st.query) {
        w.insert_targets_ = {&targets, schema, table};
        std::string query = w.Query(*st.query, nullptr, nullptr);
        sql += " " + query;
        if (row_by_row) {
          std::string names;
          for (std::size_t i = 0; i < targets.size(); ++i) {
            given.push_back("ost_rows." + Ident("c" + std::to_string(i + 1)));
            names += (i ? ", " : "") + Ident("c" + std::to_string(i + 1));
          }
          out.rows_sql = " FROM (" + query + ") AS ost_rows (" + names + ")";
        }
        out.probe = query;
      } else {
        Scope none;
        sql += " VALUES (";
        out.probe = "SELECT ";
        for (std::size_t i = 0; i < st.values.size(); ++i) {
          Tx v = w.Expression(*st.values[i], none);
          out.probe += (i ? ", " : "") + v.sql;
          if (i < targets.size()) v.sql = Stored(w, v, targets[i], schema, table);
          sql += (i ? ", " : "") + v.sql;
          given.push_back(v.sql);
        }
        sql += ")";
      }
      out.sql = sql;
      if (row_by_row) {
        // Every column of the new row: given, else its default, else NULL.
        const ScopeItem& item = scope.items[0];
        std::string select;
        for (const ColumnKind& c : item.columns) {
          std::string value = c.default_sql.empty() ? "NULL" : "(" + c.default_sql + ")";
          for (std::size_t k = 0; k < targets.size() && k < given.size(); ++k) {
            if (targets[k].name == c.name) value = given[k];
          }
          select += (select.empty() ? "" : ", ") + NewValue(value, c);
        }
        out.rows_sql = "SELECT " + select + out.rows_sql;
        WriteRowSql(w, item, schema, table, K::kInsert, out);
      }
      break;
    }
    case K::kUpdate:
    case K::kDelete: {
      std::string schema, table;
      SplitTableName(st.object, env, &schema, &table);
      Scope scope = TargetScope(env, schema, table, st.alias);
      out.target_schema = schema;
      out.target_table = table;
      std::string target = w.TableSql(schema, table, st.alias);
      const ScopeItem& item = scope.items[0];
      // Row by row: the new value of each column (its old one where no SET
      // names it).
      std::vector<std::string> next;
      for (const ColumnKind& c : item.columns)
        next.push_back(Ident(item.exposed) + "." + Ident(c.name));
      auto set_next = [&](const std::string& column, const std::string& value) {
        for (std::size_t i = 0; i < item.columns.size(); ++i) {
          if (item.columns[i].name == column) next[i] = value;
        }
      };
      std::string sql;
      // The probe reads the values the statement would write (a row
      // sub-query's rows counted) from the rows it would change.
      std::string probe;
      if (st.kind == K::kUpdate) {
        out.is_update = true;
        sql = "UPDATE " + target + " SET ";
        for (std::size_t i = 0; i < st.sets.size(); ++i) {
          const sql::SetClause& s = st.sets[i];
          if (i) sql += ", ";
          Tx v = w.Expression(*s.value, scope);
          if (s.columns.size() == 1) {
            probe += (i ? ", " : "") + v.sql;
            for (const ColumnKind& c : item.columns) {
              if (c.name == s.columns[0]) v.sql = Stored(w, v, c, schema, table);
            }
            sql += Ident(s.columns[0]) + " = " + v.sql;
            set_next(s.columns[0], v.sql);
          } else {
            probe +=
                std::string(i ? ", " : "") + "(SELECT count(*) FROM " + v.sql + " AS \"ost$row\")";
            sql += "(";
            std::string names;
            for (std::size_t k = 0; k < s.columns.size(); ++k) {
              sql += (k ? ", " : "") + Ident(s.columns[k]);
              names += (k ? ", " : "") + Ident("c" + std::to_string(k + 1));
            }
            const std::string& query = v.sql;
            sql += ") = " + query;
            for (std::size_t k = 0; k < s.columns.size(); ++k) {
              set_next(s.columns[k], "(SELECT ost_set." + Ident("c" + std::to_string(k + 1)) +
                                         " FROM " + query + " AS ost_set (" + names + "))");
            }
          }
        }
      } else {
        sql = "DELETE FROM " + target;
        probe = "1";
      }
      std::string where = st.where ? " WHERE " + w.Expression(*st.where, scope).sql : "";
      out.sql = sql + where;
      out.probe = "SELECT " + probe + " FROM " + target + where;
      if (row_by_row) {
        // The row id and the old row (and the new one), locked as read.
        if (!item.has_rowid) NotOnServer("row triggers on a table without ROWID");
        std::string select = Ident(item.exposed) + "." + Ident(kRowidColumn);
        for (const ColumnKind& c : item.columns) {
          select += ", " + Ident(item.exposed) + "." + Ident(c.name);
        }
        if (st.kind == K::kUpdate) {
          for (std::size_t i = 0; i < next.size(); ++i) {
            select += ", " + NewValue(next[i], item.columns[i]);
          }
        }
        out.rows_sql = "SELECT " + select + " FROM " + target + where + " FOR UPDATE NOWAIT";
        WriteRowSql(w, item, schema, table, st.kind, out);
      }
      break;
    }
    case K::kMerge:
      out.sql = w.Merge(*st.merge, &out.probe);
      break;
    default:
      NotOnServer("this statement");
  }
  out.uses_now = w.uses_now;
  out.tables = w.tables;
  out.temp_tables = w.temp_tables;
  out.calls = std::move(w.calls);
  out.row_calls = w.row_calls;
  if (!out.row_calls) out.probe.clear();
  if (out.row_calls && !w.nextvals.empty()) {
    // Run in rounds: a NEXTVAL draws in the last run only (the flag of
    // ost.stored_call). Its text holds a literal's quote and an
    // identifier's first quote together, which no literal or identifier
    // written holds.
    std::size_t binds = env.bind_names ? env.bind_names->size() : 0;
    std::string flag = "$" + std::to_string(binds + 2) + "::boolean";
    for (const auto& [text, name] : w.nextvals) {
      std::string drawn = "ost.draw(" + flag + ", " + name + ")";
      for (std::string* sql : {&out.sql, &out.probe, &out.rows_sql}) {
        for (std::size_t at = sql->find(text); at != std::string::npos;
             at = sql->find(text, at + drawn.size())) {
          sql->replace(at, text.size(), drawn);
        }
      }
    }
    out.draws = true;
  }
  return out;
}

}  // namespace engine::internal::pg
