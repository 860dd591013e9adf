// Oracle SQL written for PostgreSQL (pg_sql.h): names and literals, column
// types, the writer's small helpers (pg_write.h), the keys of stored calls.
#include <cstring>

#include "backend/pg_write.h"
#include "ora_errors.h"

namespace engine::internal::pg {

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

ScopeItem TableItem(std::string exposed, std::string schema, std::vector<ColumnKind> columns) {
  ScopeItem item{std::move(exposed), std::move(schema), std::move(columns)};
  if (!item.columns.empty() && item.columns.back().name == kRowidColumn) {
    item.columns.pop_back();
    item.has_rowid = true;
  }
  return item;
}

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

}  // namespace engine::internal::pg
