// Oracle SQL to SQLite SQL, with the typing of expressions (see translator.h).
#include "sql/translator.h"

#include <cctype>
#include <charconv>
#include <set>

#include "ora_errors.h"
#include "oracle_functions.h"
#include "sql/parser.h"

namespace engine::internal {

using sql::Expr;
using sql::ExprKind;

std::string DoubleLiteral(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, end);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

const char* SqliteAffinity(OraType type) {
  switch (type) {
    case OraType::kNumber:
      return "NUMERIC";
    case OraType::kDate:
      return "REAL";
    case OraType::kBlob:
      return "BLOB";
    default:
      return "TEXT";
  }
}

ColumnInfo ColumnFromSpec(const sql::ColumnDef& def) {
  ColumnInfo c;
  c.name = def.name;
  const std::string& t = def.type.name;
  c.type = t == "NUMBER" ? OraType::kNumber
           : t == "DATE" ? OraType::kDate
           : t == "CHAR" ? OraType::kChar
           : t == "BLOB" ? OraType::kBlob
           : t == "CLOB" ? OraType::kClob
                         : OraType::kVarchar2;
  c.nullable = !def.not_null;
  c.default_text = def.default_text;
  switch (c.type) {
    case OraType::kNumber:
      c.size = 22;
      c.precision = def.type.precision;
      c.scale = def.type.has_scale ? def.type.scale : (def.type.precision > 0 ? 0 : -127);
      break;
    case OraType::kDate:
      c.size = 7;
      c.scale = 0;
      break;
    case OraType::kBlob:
    case OraType::kClob:
      c.size = 4000;
      c.scale = 0;
      break;
    default:
      c.size = def.type.size;
      c.scale = 0;
  }
  return c;
}

namespace {

// --- types ------------------------------------------------------------------

ColumnDesc NumberType() {
  ColumnDesc d;
  d.type = OraType::kNumber;
  d.size = 22;
  d.precision = 0;
  d.scale = -127;
  return d;
}
ColumnDesc DateType() {
  ColumnDesc d;
  d.type = OraType::kDate;
  d.size = 7;
  return d;
}
ColumnDesc TextType(int size, OraType type = OraType::kVarchar2) {
  ColumnDesc d;
  d.type = type;
  d.size = size;
  return d;
}
ColumnDesc FromColumn(const ColumnInfo& c, const std::string& schema, const std::string& table) {
  ColumnDesc d;
  d.type = c.type;
  d.size = c.size;
  d.precision = c.precision;
  d.scale = c.scale;
  d.nullable = c.nullable;
  d.schema_name = schema;
  d.table_name = table;
  d.column_name = c.name;
  return d;
}
bool IsText(const ColumnDesc& d) {
  return d.type == OraType::kVarchar2 || d.type == OraType::kChar || d.type == OraType::kClob;
}
bool IsNumber(const ColumnDesc& d) { return d.type == OraType::kNumber; }
bool IsDate(const ColumnDesc& d) { return d.type == OraType::kDate; }
// An expression's type with the origin dropped (it is computed).
ColumnDesc Computed(ColumnDesc d, bool nullable = true) {
  d.schema_name.clear();
  d.table_name.clear();
  d.column_name.clear();
  d.nullable = nullable;
  return d;
}
int Utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// A translated expression: its SQLite text and its Oracle type.
struct Tx {
  std::string sql;
  ColumnDesc type;
  bool null_literal = false;
};

// A call of a stored function, or nullopt when there is none of that name.
std::optional<Tx> StoredCall(TranslateEnv& env, const sql::Name& name, const std::vector<Tx>& args);

std::string ToNumberSql(const Tx& t) {
  if (IsNumber(t.type) || t.null_literal) return t.sql;
  if (IsDate(t.type)) throw ora::InconsistentTypes();
  return "ora_coerce_number(" + t.sql + ")";
}
std::string ToDateSql(const Tx& t) {
  if (IsDate(t.type) || t.null_literal) return t.sql;
  if (IsNumber(t.type)) throw ora::InconsistentTypes();
  return "ora_coerce_date(" + t.sql + ")";
}
// Text as TO_CHAR would give it; numbers are left to the ora_ text functions,
// which read them as Oracle does, except where `force` asks for text.
std::string ToTextSql(const Tx& t, bool force = false) {
  if (IsDate(t.type)) return "ora_to_char_date(" + t.sql + ")";
  if (force && IsNumber(t.type)) return "ora_num_text(" + t.sql + ")";
  return t.sql;
}
// Brings `b` to the type of `a` as Oracle's comparison does (a text meeting
// a number or a date is converted to it).
void CoercePair(Tx& a, Tx& b) {
  if (a.null_literal || b.null_literal) return;
  if (IsNumber(a.type) && IsText(b.type)) {
    b.sql = ToNumberSql(b);
  } else if (IsText(a.type) && IsNumber(b.type)) {
    a.sql = ToNumberSql(a);
  } else if (IsDate(a.type) && IsText(b.type)) {
    b.sql = ToDateSql(b);
  } else if (IsText(a.type) && IsDate(b.type)) {
    a.sql = ToDateSql(a);
  }
}
// Converts `v` to the type `target` for a result that must have one type
// (NVL, DECODE, CASE branches).
std::string ConvertTo(const Tx& v, const ColumnDesc& target) {
  if (v.null_literal) return v.sql;
  if (IsNumber(target) && !IsNumber(v.type)) return ToNumberSql(v);
  if (IsDate(target) && !IsDate(v.type)) return ToDateSql(v);
  if (IsText(target) && !IsText(v.type)) return ToTextSql(v, true);
  return v.sql;
}

// --- scopes -----------------------------------------------------------------

struct ScopeItem {
  std::string exposed;              // the name Oracle qualifies columns with
  std::string schema;               // for SCHEMA.TABLE.COLUMN
  std::string sql_alias;            // the alias in the SQLite text
  std::vector<ColumnDesc> columns;  // name = column name
  bool has_rowid = false;
  int top_index = 0;      // index of the comma-separated FROM entry it belongs to
  bool remapped = false;  // columns read through the ROWNUM wrapper
  int item_number = 0;
  // Columns of a JOIN ... USING that an unqualified name or * reads from the
  // left side only.
  std::set<std::string> using_hidden;
};

struct Scope {
  std::vector<ScopeItem> items;
  Scope* outer = nullptr;
  std::set<int>* touched = nullptr;  // items whose columns were used
  bool saw_outer_mark = false;
  bool allow_rownum = false;  // ROWNUM in a select list
};

struct Cte {
  std::string name;
  std::vector<ColumnDesc> columns;
};

bool IsAggregateName(const std::string& n) {
  return n == "COUNT" || n == "SUM" || n == "AVG" || n == "MIN" || n == "MAX" || n == "LISTAGG" ||
         n == "WM_CONCAT";
}

bool HasAggregate(const Expr& e) {
  if (e.kind == ExprKind::kFunction && !e.over && e.names.size() == 1 &&
      IsAggregateName(e.names[0])) {
    return true;
  }
  for (const auto& a : e.args) {
    if (a && HasAggregate(*a)) return true;
  }
  return false;
}

bool HasWindow(const Expr& e) {
  if (e.over) return true;
  for (const auto& a : e.args) {
    if (a && HasWindow(*a)) return true;
  }
  return false;
}

bool MentionsRownum(const Expr& e);

// A scalar sub-query that may return several rows: SQLite would take the
// first, Oracle raises ORA-01427. Such a query is run as an aggregate over
// its own rows (count and value), which keeps it correlated. Queries that
// group, sort, limit or aggregate already are left as they are.
bool NeedsSingleRowCheck(const sql::Query& q) {
  if (!q.block || !q.order_by.empty() || !q.with.empty()) return false;
  const sql::SelectBlock& b = *q.block;
  if (b.distinct || !b.group_by.empty() || b.having || b.items.size() != 1) return false;
  const Expr& item = *b.items[0].expr;
  if (item.kind == ExprKind::kStar || HasAggregate(item) || HasWindow(item) ||
      MentionsRownum(item)) {
    return false;
  }
  return !(b.where && MentionsRownum(*b.where));
}

bool IsRownum(const Expr& e) {
  return e.kind == ExprKind::kName && e.names.size() == 1 && e.names[0] == "ROWNUM";
}

bool MentionsRownum(const Expr& e) {
  if (IsRownum(e)) return true;
  for (const auto& a : e.args) {
    if (a && MentionsRownum(*a)) return true;
  }
  return false;
}

bool HasOuterMark(const Expr& e) {
  if (e.outer_mark) return true;
  for (const auto& a : e.args) {
    if (a && HasOuterMark(*a)) return true;
  }
  return false;
}

void SplitConjuncts(const Expr* e, std::vector<const Expr*>& out) {
  if (!e) return;
  if (e->kind == ExprKind::kAnd) {
    SplitConjuncts(e->args[0].get(), out);
    SplitConjuncts(e->args[1].get(), out);
  } else {
    out.push_back(e);
  }
}

class Translator {
 public:
  explicit Translator(TranslateEnv& env) : env_(env) {}

  struct QueryResult {
    std::string sql;
    std::vector<ColumnDesc> columns;
  };

  QueryResult Query(const sql::Query& q, Scope* outer, bool positional = false);
  Tx Expression(const Expr& e, Scope& scope);
  std::string Condition(const Expr& e, Scope& scope) { return Expression(e, scope).sql; }
  std::string BindSql(const std::string& name, ColumnDesc* type);
  const TableInfo& ResolveTable(const sql::Name& name, std::string* exposed);

  std::vector<Cte> ctes_;
  // The next Block is a scalar sub-query checked for a single row.
  bool single_row_next_ = false;

  QueryResult Block(const sql::SelectBlock& b, const std::vector<sql::OrderItem>* order,
                    Scope* outer, bool positional);
  std::string FromItem(const sql::TableRef& ref, Scope& scope, int top_index);
  std::string OrderList(const std::vector<sql::OrderItem>& items, Scope& scope,
                        const std::vector<ColumnDesc>* outputs);
  Tx Name(const Expr& e, Scope& scope);
  Tx Function(const Expr& e, Scope& scope);
  Tx OperatorChain(const Expr& e, Scope& scope);
  std::string Over(const sql::WindowSpec& w, Scope& scope);
  std::optional<Tx> FindColumn(const std::string& qualifier_schema, const std::string& qualifier,
                               const std::string& column, Scope& scope);

  TranslateEnv& env_;
};

// --- names ------------------------------------------------------------------

const TableInfo& Translator::ResolveTable(const sql::Name& name, std::string* exposed) {
  std::string schema, table;
  if (name.size() == 1) {
    schema = env_.current_schema;
    table = name[0];
  } else if (name.size() == 2) {
    schema = name[0];
    table = name[1];
  } else {
    throw ora::TableNotFound();
  }
  const TableInfo* t = env_.catalog->FindObject(schema, table);
  if (!t && name.size() == 1 && table == "DUAL") t = env_.catalog->FindObject("SYS", "DUAL");
  if (!t || t->kind == ObjectKind::kIndex) throw ora::TableNotFound();
  if (t->kind == ObjectKind::kTempTable && env_.use_temp_table) env_.use_temp_table(*t);
  if (exposed) *exposed = table;
  return *t;
}

std::string Translator::BindSql(const std::string& name, ColumnDesc* type) {
  std::size_t first = 0, end = env_.bind_names.size();
  if (env_.bind_index) {
    auto it = env_.bind_index->find(name);
    if (it == env_.bind_index->end()) throw ora::InternalError("bind " + name);
    first = it->second;
    end = first + 1;
  }
  for (std::size_t i = first; i < end; ++i) {
    if (env_.bind_names[i] == name) {
      ValueType vt = i < env_.bind_types.size() ? env_.bind_types[i] : ValueType::kNull;
      switch (vt) {
        case ValueType::kInteger:
        case ValueType::kFloat:
          *type = NumberType();
          break;
        case ValueType::kDate:
          *type = DateType();
          break;
        case ValueType::kBlob:
          *type = TextType(4000, OraType::kBlob);
          break;
        default:
          *type = TextType(4000);
      }
      return "?" + std::to_string(i + 1);
    }
  }
  throw ora::InternalError("bind " + name);
}

std::optional<Tx> Translator::FindColumn(const std::string& qualifier_schema,
                                         const std::string& qualifier, const std::string& column,
                                         Scope& scope) {
  for (Scope* s = &scope; s; s = s->outer) {
    std::optional<Tx> found;
    int found_item = -1;
    for (std::size_t i = 0; i < s->items.size(); ++i) {
      ScopeItem& item = s->items[i];
      if (!qualifier.empty()) {
        if (item.exposed != qualifier) continue;
        if (!qualifier_schema.empty() && item.schema != qualifier_schema) continue;
      }
      for (const ColumnDesc& c : item.columns) {
        if (c.name != column) continue;
        if (qualifier.empty() && item.using_hidden.count(c.name)) continue;
        if (found) throw ora::AmbiguousColumn();
        Tx t;
        t.type = c;
        t.type.name.clear();
        if (item.remapped) {
          t.sql = "\"ost$w\"." + QuoteIdent(std::to_string(item.item_number) + "$" + c.name);
        } else {
          t.sql = QuoteIdent(item.sql_alias) + "." + QuoteIdent(c.name);
        }
        found = t;
        found_item = static_cast<int>(i);
      }
      if (!qualifier.empty() && !found && column == "ROWID" && item.has_rowid) {
        Tx t;
        t.type = Computed(TextType(18, OraType::kRowid), false);
        t.sql = QuoteIdent(item.sql_alias) + ".rowid";
        found = t;
        found_item = static_cast<int>(i);
      }
    }
    if (found) {
      if (s == &scope && s->touched) s->touched->insert(found_item);
      return found;
    }
  }
  return std::nullopt;
}

Tx Translator::Name(const Expr& e, Scope& scope) {
  const sql::Name& n = e.names;
  if (e.outer_mark) scope.saw_outer_mark = true;
  if (n.size() == 1) {
    if (auto c = FindColumn("", "", n[0], scope)) return *c;
    const std::string& w = n[0];
    Tx t;
    if (w == "SYSDATE" || w == "SYSTIMESTAMP" || w == "CURRENT_DATE") {
      t.sql = "ora_sysdate()";
      t.type = Computed(DateType(), false);
      return t;
    }
    if (w == "USER") {
      t.sql = "ost_user()";
      t.type = Computed(TextType(30), false);
      return t;
    }
    if (w == "ROWNUM") {
      if (!scope.allow_rownum) throw ora::Unimplemented("ROWNUM in this position");
      t.sql = "ROW_NUMBER() OVER ()";
      t.type = Computed(NumberType(), false);
      return t;
    }
    if (w == "ROWID") {
      const ScopeItem* only = nullptr;
      for (const ScopeItem& item : scope.items) {
        if (item.has_rowid) {
          if (only) throw ora::AmbiguousColumn();
          only = &item;
        }
      }
      if (!only) throw ora::InvalidIdentifier("ROWID");
      t.sql = QuoteIdent(only->sql_alias) + ".rowid";
      t.type = Computed(TextType(18, OraType::kRowid), false);
      return t;
    }
    if (w == "NULL") {
      t.sql = "NULL";
      t.null_literal = true;
      t.type = TextType(0);
      return t;
    }
    if (auto call = StoredCall(env_, n, {})) return *call;
    throw ora::InvalidIdentifier(w);
  }
  const std::string& last = n.back();
  if (last == "NEXTVAL" || last == "CURRVAL") {
    std::string schema = n.size() == 3 ? n[0] : env_.current_schema;
    const std::string& seq = n[n.size() - 2];
    if (n.size() == 2) {
      if (auto c = FindColumn("", n[0], last, scope)) return *c;
    }
    if (n.size() > 3 || !env_.sequence_exists || !env_.sequence_exists(schema, seq)) {
      throw ora::SequenceNotFound();
    }
    Tx t;
    t.sql = (last == "NEXTVAL" ? "ost_nextval(" : "ost_currval(") + QuoteString(schema) + ", " +
            QuoteString(seq) + ")";
    t.type = Computed(NumberType(), false);
    return t;
  }
  if (n.size() == 2) {
    if (auto c = FindColumn("", n[0], n[1], scope)) return *c;
  } else if (n.size() == 3) {
    if (auto c = FindColumn(n[0], n[1], n[2], scope)) return *c;
  }
  // A qualified name that names no column: a stored function without
  // arguments (NAVIR.PKG.F).
  if (auto call = StoredCall(env_, n, {})) return *call;
  std::string shown;
  for (std::size_t i = 0; i < n.size(); ++i) shown += (i ? "\".\"" : "") + n[i];
  throw ora::InvalidIdentifier(shown);
}

// --- expressions ------------------------------------------------------------

Tx Translator::Expression(const Expr& e, Scope& scope) {
  Tx t;
  switch (e.kind) {
    case ExprKind::kNull:
      t.sql = "NULL";
      t.null_literal = true;
      t.type = TextType(0);
      return t;
    case ExprKind::kNumber:
      t.sql = e.text;
      if (t.sql[0] == '.') t.sql = "0" + t.sql;
      if (t.sql.back() == '.') t.sql += "0";
      t.type = Computed(NumberType(), false);
      return t;
    case ExprKind::kString:
      t.sql = QuoteString(e.text);
      t.type = Computed(TextType(Utf8Length(e.text), OraType::kChar), false);
      return t;
    case ExprKind::kDateLiteral: {
      int y = 0, m = 0, d = 0;
      if (std::sscanf(e.text.c_str(), "%d-%d-%d", &y, &m, &d) != 3) {
        throw OraError(1861, "literal does not match format string");
      }
      t.sql = DoubleLiteral(DateFromParts(y, m, d));
      t.type = Computed(DateType(), false);
      return t;
    }
    case ExprKind::kBind:
      t.sql = BindSql(e.text, &t.type);
      return t;
    case ExprKind::kName:
      return Name(e, scope);
    case ExprKind::kStar:
      throw ora::MissingExpression();
    case ExprKind::kUnary: {
      Tx a = Expression(*e.args[0], scope);
      t.sql = e.text == "-" ? "(-" + ToNumberSql(a) + ")" : ToNumberSql(a);
      t.type = Computed(NumberType());
      return t;
    }
    case ExprKind::kBinary: {
      const std::string& op = e.text;
      if (op == "||" || op == "+" || op == "-" || op == "*" || op == "/") {
        return OperatorChain(e, scope);
      }
      Tx a = Expression(*e.args[0], scope);
      Tx b = Expression(*e.args[1], scope);
      // Comparison.
      if (a.type.type == OraType::kBlob || b.type.type == OraType::kBlob) {
        throw ora::InconsistentTypes();
      }
      CoercePair(a, b);
      if (a.type.type == OraType::kChar && b.type.type == OraType::kChar) {
        // Two CHAR values (columns or literals) compare blank-padded.
        a.sql = "rtrim(" + a.sql + ", ' ')";
        b.sql = "rtrim(" + b.sql + ", ' ')";
      }
      t.sql = "(" + a.sql + " " + op + " " + b.sql + ")";
      t.type = Computed(NumberType());
      return t;
    }
    case ExprKind::kAnd:
    case ExprKind::kOr:
      t.sql = "(" + Condition(*e.args[0], scope) + (e.kind == ExprKind::kAnd ? " AND " : " OR ") +
              Condition(*e.args[1], scope) + ")";
      t.type = Computed(NumberType());
      return t;
    case ExprKind::kNot:
      t.sql = "(NOT " + Condition(*e.args[0], scope) + ")";
      t.type = Computed(NumberType());
      return t;
    case ExprKind::kIsNull: {
      Tx a = Expression(*e.args[0], scope);
      t.sql = "(" + a.sql + (e.negated ? " IS NOT NULL)" : " IS NULL)");
      t.type = Computed(NumberType());
      return t;
    }
    case ExprKind::kIn: {
      Tx a = Expression(*e.args[0], scope);
      std::string list;
      if (e.query) {
        list = Query(*e.query, &scope).sql;
      } else {
        for (std::size_t i = 1; i < e.args.size(); ++i) {
          Tx left = a;
          Tx item = Expression(*e.args[i], scope);
          CoercePair(left, item);
          if (i == 1) a.sql = left.sql;
          list += (i > 1 ? ", " : "") + item.sql;
        }
      }
      t.sql = "(" + a.sql + (e.negated ? " NOT IN (" : " IN (") + list + "))";
      t.type = Computed(NumberType());
      return t;
    }
    case ExprKind::kBetween: {
      Tx a = Expression(*e.args[0], scope);
      Tx lo = Expression(*e.args[1], scope);
      Tx hi = Expression(*e.args[2], scope);
      Tx a2 = a;
      CoercePair(a, lo);
      CoercePair(a2, hi);
      t.sql = "(" + a.sql + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo.sql + " AND " +
              hi.sql + ")";
      t.type = Computed(NumberType());
      return t;
    }
    case ExprKind::kLike: {
      Tx a = Expression(*e.args[0], scope);
      Tx p = Expression(*e.args[1], scope);
      std::string call = "ora_like(" + ToTextSql(a, true) + ", " + ToTextSql(p, true);
      if (e.args.size() > 2) call += ", " + Expression(*e.args[2], scope).sql;
      call += ")";
      t.sql = e.negated ? "(NOT " + call + ")" : call;
      t.type = Computed(NumberType());
      return t;
    }
    case ExprKind::kExists:
      t.sql = "(EXISTS (" + Query(*e.query, &scope).sql + "))";
      t.type = Computed(NumberType());
      return t;
    case ExprKind::kSubquery: {
      single_row_next_ = NeedsSingleRowCheck(*e.query);
      QueryResult r = Query(*e.query, &scope);
      single_row_next_ = false;
      if (r.columns.size() != 1) throw ora::TooManyValues();
      t.sql = "(" + r.sql + ")";
      if (!e.query->block) {
        // A compound query (UNION ALL ...) is counted from outside.
        t.sql = "(SELECT ost_one(count(*), max(" + QuoteIdent(r.columns[0].name) + ")) FROM " +
                t.sql + ")";
      }
      t.type = Computed(r.columns[0]);
      return t;
    }
    case ExprKind::kList: {
      std::string list;
      for (std::size_t i = 0; i < e.args.size(); ++i) {
        list += (i ? ", " : "") + Expression(*e.args[i], scope).sql;
      }
      t.sql = "(" + list + ")";
      t.type = Computed(NumberType());
      return t;
    }
    case ExprKind::kCase: {
      std::size_t i = 0;
      std::optional<Tx> operand;
      if (e.has_operand) operand = Expression(*e.args[i++], scope);
      std::size_t pairs_end = e.args.size() - (e.has_else ? 1 : 0);
      std::vector<std::pair<std::string, Tx>> branches;
      std::optional<ColumnDesc> result_type;
      for (; i + 1 < pairs_end + 1 && i < pairs_end; i += 2) {
        std::string when;
        if (operand) {
          Tx left = *operand;
          Tx value = Expression(*e.args[i], scope);
          CoercePair(left, value);
          when = left.sql + " = " + value.sql;
        } else {
          when = Condition(*e.args[i], scope);
        }
        Tx then = Expression(*e.args[i + 1], scope);
        if (!result_type && !then.null_literal) result_type = then.type;
        branches.emplace_back(when, then);
      }
      std::optional<Tx> otherwise;
      if (e.has_else) {
        otherwise = Expression(*e.args.back(), scope);
        if (!result_type && !otherwise->null_literal) result_type = otherwise->type;
      }
      ColumnDesc rt = result_type ? *result_type : TextType(0);
      std::string s = "CASE";
      for (auto& [when, then] : branches) s += " WHEN " + when + " THEN " + ConvertTo(then, rt);
      if (otherwise) s += " ELSE " + ConvertTo(*otherwise, rt);
      t.sql = s + " END";
      t.type = Computed(rt);
      if (IsText(t.type)) t.type.type = OraType::kVarchar2;
      return t;
    }
    case ExprKind::kTrim: {
      Tx s = Expression(*e.args[0], scope);
      std::string ch = e.args.size() > 1 ? Expression(*e.args[1], scope).sql : "NULL";
      t.sql = "ora_trim(" + ToTextSql(s, true) + ", '" + e.text + "', " + ch + ")";
      t.type = Computed(TextType(std::max(s.type.size, 1)));
      return t;
    }
    case ExprKind::kFunction:
      return Function(e, scope);
  }
  throw ora::MissingExpression();
}

// The operator family of a chain: + and - are one (a - b is a + (-b)).
char ChainFamily(const std::string& op) {
  if (op == "+" || op == "-") return '+';
  if (op == "||" || op == "*" || op == "/") return op[0];
  return 0;
}

// `fn`(args...) for a chain of any length: SQLite takes at most 127
// arguments, so every 100 operands fold into one call that the next call
// starts with; the nesting (SQLite's parser stack) grows by one per 100.
std::string ChainCall(const char* fn, const std::vector<std::string>& args) {
  constexpr std::size_t kPerCall = 100;
  std::string call;
  std::size_t i = 0;
  while (i < args.size()) {
    std::string s = std::string(fn) + "(" + call;
    std::size_t end = std::min(args.size(), i + (call.empty() ? kPerCall : kPerCall - 1));
    for (; i < end; ++i) s += (s.back() == '(' ? "" : ", ") + args[i];
    call = s + ")";
  }
  return call;
}

// A left-deep chain of one operator family (a || b || c, a + b - c,
// a * b * c, a / b / c) as one flat call, so that a statement joining or
// adding a hundred terms does not nest a hundred calls. A + or - with a
// date on either side is date arithmetic, written as SQLite arithmetic
// between the number chains around it.
Tx Translator::OperatorChain(const Expr& e, Scope& scope) {
  char family = ChainFamily(e.text);
  std::vector<const Expr*> chain;  // operator nodes, outermost first
  const Expr* left = &e;
  while (left->kind == ExprKind::kBinary && ChainFamily(left->text) == family) {
    chain.push_back(left);
    left = left->args[0].get();
  }
  Tx acc = Expression(*left, scope);
  Tx t;
  if (family == '|') {
    std::vector<std::string> args{ToTextSql(acc)};
    int size = std::max(acc.type.size, 1);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      Tx b = Expression(*(*it)->args[1], scope);
      args.push_back(ToTextSql(b));
      size = std::min(4000, size + std::max(b.type.size, 1));
    }
    t.sql = ChainCall("ora_concat", args);
    t.type = Computed(TextType(size));
    return t;
  }
  if (family == '*' || family == '/') {
    std::vector<std::string> args{ToNumberSql(acc)};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      args.push_back(ToNumberSql(Expression(*(*it)->args[1], scope)));
    }
    t.sql = ChainCall(family == '*' ? "ora_mul" : "ora_div", args);
    t.type = Computed(NumberType());
    return t;
  }
  std::vector<std::string> terms;  // an open number chain, acc its first term
  auto flush = [&]() {
    if (terms.empty()) return;
    acc.sql = ChainCall("ora_add", terms);
    acc.type = Computed(NumberType());
    acc.null_literal = false;
    terms.clear();
  };
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const std::string& op = (*it)->text;
    Tx b = Expression(*(*it)->args[1], scope);
    if (!IsDate(acc.type) && !IsDate(b.type)) {
      if (terms.empty()) terms.push_back(ToNumberSql(acc));
      terms.push_back(op == "-" ? "(- " + ToNumberSql(b) + ")" : ToNumberSql(b));
      continue;
    }
    flush();
    if (IsDate(acc.type) && IsDate(b.type) && op == "-") {
      acc.sql = "(" + acc.sql + " - " + b.sql + ")";
      acc.type = Computed(NumberType());
    } else if (IsDate(acc.type)) {
      acc.sql = "(" + acc.sql + " " + op + " " + ToNumberSql(b) + ")";
      acc.type = Computed(DateType());
    } else if (op == "+") {
      acc.sql = "(" + ToNumberSql(acc) + " + " + b.sql + ")";
      acc.type = Computed(DateType());
    } else {
      throw ora::InconsistentTypes();  // number - date
    }
    acc.null_literal = false;
  }
  flush();
  return acc;
}

std::string Translator::Over(const sql::WindowSpec& w, Scope& scope) {
  std::string s = " OVER (";
  if (!w.partition_by.empty()) {
    s += "PARTITION BY ";
    for (std::size_t i = 0; i < w.partition_by.size(); ++i) {
      s += (i ? ", " : "") + Expression(*w.partition_by[i], scope).sql;
    }
  }
  if (!w.order_by.empty()) {
    if (!w.partition_by.empty()) s += " ";
    s += "ORDER BY " + OrderList(w.order_by, scope, nullptr);
  }
  if (!w.frame.empty()) s += " " + w.frame;
  return s + ")";
}

Tx Translator::Function(const Expr& e, Scope& scope) {
  if (e.names.size() != 1) {
    std::vector<Tx> args;
    for (const auto& arg : e.args) args.push_back(Expression(*arg, scope));
    if (auto call = StoredCall(env_, e.names, args)) return *call;
    std::string shown;
    for (std::size_t i = 0; i < e.names.size(); ++i) shown += (i ? "\".\"" : "") + e.names[i];
    throw ora::InvalidIdentifier(shown);
  }
  const std::string& f = e.names[0];
  std::vector<Tx> a;
  for (const auto& arg : e.args) a.push_back(Expression(*arg, scope));
  auto need = [&](std::size_t lo, std::size_t hi) {
    if (a.size() < lo || a.size() > hi) {
      throw OraError(909, "invalid number of arguments");
    }
  };
  auto join = [&](std::size_t from, auto convert) {
    std::string s;
    for (std::size_t i = from; i < a.size(); ++i) s += ", " + convert(a[i]);
    return s;
  };
  auto raw = [](const Tx& x) { return x.sql; };
  auto num = [](const Tx& x) { return ToNumberSql(x); };
  auto text = [](const Tx& x) { return ToTextSql(x, true); };
  Tx t;
  auto call = [&](const std::string& fn, const std::string& args, ColumnDesc type) {
    t.sql = fn + "(" + args + ")";
    t.type = Computed(type);
    return t;
  };
  int first_size = a.empty() ? 1 : std::max(1, IsText(a[0].type) ? a[0].type.size : 40);

  std::string over = e.over ? Over(*e.over, scope) : "";
  // Aggregates and analytic functions.
  if (f == "COUNT") {
    std::string arg = e.star ? "*" : (e.distinct ? "DISTINCT " : "") + (need(1, 1), a[0].sql);
    t.sql = "count(" + arg + ")" + over;
    t.type = Computed(NumberType(), false);
    return t;
  }
  if (f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX") {
    need(1, 1);
    std::string arg =
        (e.distinct ? "DISTINCT " : "") + (f == "MIN" || f == "MAX" ? a[0].sql : ToNumberSql(a[0]));
    std::string fn = f == "SUM" ? "ora_sum" : f == "AVG" ? "ora_avg" : f == "MIN" ? "min" : "max";
    t.sql = fn + "(" + arg + ")" + over;
    t.type = Computed(f == "MIN" || f == "MAX" ? a[0].type : NumberType());
    return t;
  }
  if (f == "ROW_NUMBER" || f == "RANK" || f == "DENSE_RANK" || f == "NTILE") {
    if (!e.over) throw OraError(30484, "missing window specification for this function");
    std::string fn = f == "ROW_NUMBER"   ? "row_number"
                     : f == "RANK"       ? "rank"
                     : f == "DENSE_RANK" ? "dense_rank"
                                         : "ntile";
    t.sql = fn + "(" + (a.empty() ? "" : a[0].sql) + ")" + over;
    t.type = Computed(NumberType(), false);
    return t;
  }
  if (f == "LAG" || f == "LEAD" || f == "FIRST_VALUE" || f == "LAST_VALUE") {
    if (!e.over) throw OraError(30484, "missing window specification for this function");
    need(1, 3);
    std::string args = a[0].sql;
    for (std::size_t i = 1; i < a.size(); ++i) args += ", " + ConvertTo(a[i], a[0].type);
    std::string fn = f == "LAG"           ? "lag"
                     : f == "LEAD"        ? "lead"
                     : f == "FIRST_VALUE" ? "first_value"
                                          : "last_value";
    t.sql = fn + "(" + args + ")" + over;
    t.type = Computed(a[0].type);
    return t;
  }
  if (f == "LISTAGG" || f == "WM_CONCAT") {
    if (e.over) throw ora::Unimplemented("LISTAGG ... OVER");
    need(1, f == "LISTAGG" ? 2 : 1);
    std::string sep = a.size() > 1 ? a[1].sql : (f == "WM_CONCAT" ? "','" : "NULL");
    std::string args = ToTextSql(a[0], true) + ", " + sep;
    if (!e.within_group.empty()) {
      std::string directions;
      std::string keys;
      for (const auto& item : e.within_group) {
        if (item.nulls != sql::NullsOrder::kDefault) throw ora::Unimplemented("NULLS in LISTAGG");
        directions += item.descending ? 'D' : 'A';
        keys += ", " + Expression(*item.expr, scope).sql;
      }
      args += ", '" + directions + "'" + keys;
    }
    t.sql = (e.distinct ? "ora_listagg_distinct(" : "ora_listagg(") + args + ")";
    t.type = Computed(TextType(4000));
    return t;
  }
  if (e.over) throw OraError(30483, "window  functions are not allowed here");
  if (e.distinct || e.star) throw ora::MissingRightParenthesis();

  if (f == "NVL") {
    need(2, 2);
    ColumnDesc rt = a[0].null_literal ? a[1].type : a[0].type;
    t.sql = "ifnull(" + a[0].sql + ", " + ConvertTo(a[1], rt) + ")";
    t.type = Computed(rt, a[1].type.nullable || a[1].null_literal);
    if (IsText(t.type)) t.type.size = std::max(a[0].type.size, a[1].type.size);
    return t;
  }
  if (f == "NVL2") {
    need(3, 3);
    ColumnDesc rt = a[1].null_literal ? a[2].type : a[1].type;
    t.sql = "CASE WHEN " + a[0].sql + " IS NOT NULL THEN " + ConvertTo(a[1], rt) + " ELSE " +
            ConvertTo(a[2], rt) + " END";
    t.type = Computed(rt);
    return t;
  }
  if (f == "COALESCE") {
    need(2, 255);
    ColumnDesc rt = a[0].type;
    for (const Tx& x : a) {
      if (!x.null_literal) {
        rt = x.type;
        break;
      }
    }
    std::string args;
    for (std::size_t i = 0; i < a.size(); ++i) args += (i ? ", " : "") + ConvertTo(a[i], rt);
    return call("coalesce", args, rt);
  }
  if (f == "NULLIF") {
    need(2, 2);
    Tx x = a[0], y = a[1];
    CoercePair(x, y);
    return call("nullif", x.sql + ", " + y.sql, a[0].type);
  }
  if (f == "DECODE") {
    need(3, 255);
    // Oracle types DECODE by its first result; a first result that is NULL
    // or CHAR makes it VARCHAR2 (DECODE(x, 1, NULL, 5) gives '5').
    ColumnDesc result = a[2].type;
    if (a[2].null_literal || IsText(result)) {
      int size = 0;
      for (std::size_t i = 2; i < a.size(); i += 2) {
        if (!a[i].null_literal) size = std::max(size, IsText(a[i].type) ? a[i].type.size : 40);
      }
      if (a.size() % 2 == 0 && !a.back().null_literal) {
        size = std::max(size, IsText(a.back().type) ? a.back().type.size : 40);
      }
      result = TextType(size);
    }
    std::string s = "CASE";
    for (std::size_t i = 1; i + 1 < a.size(); i += 2) {
      Tx x = a[0], search = a[i];
      CoercePair(x, search);
      s += " WHEN " + x.sql + " IS " + search.sql + " THEN " + ConvertTo(a[i + 1], result);
    }
    if (a.size() % 2 == 0) s += " ELSE " + ConvertTo(a.back(), result);
    t.sql = s + " END";
    t.type = Computed(result);
    return t;
  }
  if (f == "GREATEST" || f == "LEAST") {
    need(1, 255);
    if (a.size() == 1) return a[0];
    std::string args = a[0].sql;
    for (std::size_t i = 1; i < a.size(); ++i) args += ", " + ConvertTo(a[i], a[0].type);
    return call(f == "GREATEST" ? "max" : "min", args, a[0].type);
  }
  if (f == "UPPER" || f == "LOWER" || f == "INITCAP") {
    need(1, 1);
    std::string fn = f == "UPPER" ? "ora_upper" : f == "LOWER" ? "ora_lower" : "ora_initcap";
    return call(fn, text(a[0]), TextType(first_size));
  }
  if (f == "LTRIM" || f == "RTRIM") {
    need(1, 2);
    return call(f == "LTRIM" ? "ora_ltrim" : "ora_rtrim", text(a[0]) + join(1, text),
                TextType(first_size));
  }
  if (f == "REPLACE") {
    need(2, 3);
    return call("ora_replace", text(a[0]) + join(1, text), TextType(4000));
  }
  if (f == "TRANSLATE") {
    need(3, 3);
    return call("ora_translate", text(a[0]) + join(1, text), TextType(first_size));
  }
  if (f == "SUBSTR") {
    need(2, 3);
    int size = first_size;
    if (a.size() == 3 && e.args[2]->kind == ExprKind::kNumber) {
      size = std::max(1, std::min(size, std::atoi(e.args[2]->text.c_str())));
    }
    return call("ora_substr", text(a[0]) + join(1, num), TextType(size));
  }
  if (f == "INSTR") {
    need(2, 4);
    return call("ora_instr", text(a[0]) + ", " + text(a[1]) + join(2, num), NumberType());
  }
  if (f == "LENGTH") {
    need(1, 1);
    return call("ora_length", text(a[0]), NumberType());
  }
  if (f == "LPAD" || f == "RPAD") {
    need(2, 3);
    int size = 4000;
    if (e.args[1]->kind == ExprKind::kNumber) size = std::atoi(e.args[1]->text.c_str());
    std::string args = text(a[0]) + ", " + num(a[1]) + (a.size() > 2 ? ", " + text(a[2]) : "");
    return call(f == "LPAD" ? "ora_lpad" : "ora_rpad", args, TextType(std::max(size, 1)));
  }
  if (f == "CHR") {
    need(1, 1);
    return call("ora_chr", num(a[0]), TextType(1));
  }
  if (f == "ASCII") {
    need(1, 1);
    return call("ora_ascii", text(a[0]), NumberType());
  }
  if (f == "CONCAT") {
    need(2, 2);
    return call("ora_concat", ToTextSql(a[0]) + ", " + ToTextSql(a[1]),
                TextType(std::min(4000, a[0].type.size + a[1].type.size)));
  }
  if (f == "ROUND" || f == "TRUNC") {
    need(1, 2);
    if (IsDate(a[0].type)) {
      return call(f == "ROUND" ? "ora_round_date" : "ora_trunc_date", a[0].sql + join(1, raw),
                  DateType());
    }
    return call(f == "ROUND" ? "ora_round" : "ora_trunc", num(a[0]) + join(1, num), NumberType());
  }
  if (f == "TO_CHAR") {
    need(1, 3);
    int size = 40;
    if (a.size() > 1 && e.args[1]->kind == ExprKind::kString) {
      size = Utf8Length(e.args[1]->text) + (IsDate(a[0].type) ? 0 : 1);
    }
    if (IsDate(a[0].type)) {
      if (a.size() == 1) size = 75;
      return call("ora_to_char_date", a[0].sql + join(1, raw), TextType(size));
    }
    if (IsText(a[0].type)) {
      t = a[0];
      t.type = Computed(TextType(first_size));
      return t;
    }
    return call("ora_to_char", a[0].sql + join(1, raw), TextType(size));
  }
  if (f == "TO_DATE") {
    need(1, 3);
    return call("ora_to_date", a[0].sql + join(1, raw), DateType());
  }
  if (f == "TO_NUMBER") {
    need(1, 3);
    return call("ora_to_number", a[0].sql + join(1, raw), NumberType());
  }
  if (f == "ADD_MONTHS") {
    need(2, 2);
    return call("ora_add_months", ToDateSql(a[0]) + ", " + num(a[1]), DateType());
  }
  if (f == "MONTHS_BETWEEN") {
    need(2, 2);
    return call("ora_months_between", ToDateSql(a[0]) + ", " + ToDateSql(a[1]), NumberType());
  }
  if (f == "LAST_DAY") {
    need(1, 1);
    return call("ora_last_day", ToDateSql(a[0]), DateType());
  }
  if (f == "MOD" || f == "POWER") {
    need(2, 2);
    return call(f == "MOD" ? "ora_mod" : "ora_power", num(a[0]) + ", " + num(a[1]), NumberType());
  }
  if (f == "SIGN" || f == "CEIL" || f == "FLOOR" || f == "ABS") {
    need(1, 1);
    std::string fn = f == "SIGN"    ? "ora_sign"
                     : f == "CEIL"  ? "ora_ceil"
                     : f == "FLOOR" ? "ora_floor"
                                    : "abs";
    return call(fn, num(a[0]), NumberType());
  }
  if (auto stored = StoredCall(env_, e.names, a)) return *stored;
  throw ora::InvalidIdentifier(f);
}

std::optional<Tx> StoredCall(TranslateEnv& env, const sql::Name& name,
                             const std::vector<Tx>& args) {
  if (!env.stored_function) return std::nullopt;
  std::vector<std::string> sql;
  for (const Tx& a : args) sql.push_back(a.sql);
  auto call = env.stored_function(name, sql);
  if (!call) return std::nullopt;
  Tx t;
  t.sql = call->first;
  t.type = Computed(call->second);
  return t;
}

std::string Translator::OrderList(const std::vector<sql::OrderItem>& items, Scope& scope,
                                  const std::vector<ColumnDesc>* outputs) {
  std::string s;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const sql::OrderItem& item = items[i];
    std::string key;
    const Expr& e = *item.expr;
    if (outputs && e.kind == ExprKind::kNumber && e.text.find('.') == std::string::npos) {
      int pos = std::atoi(e.text.c_str());
      if (pos < 1 || pos > static_cast<int>(outputs->size())) {
        throw OraError(1785, "ORDER BY item must be the number of a SELECT-list expression");
      }
      key = std::to_string(pos);
    } else if (outputs && e.kind == ExprKind::kName && e.names.size() == 1) {
      for (std::size_t k = 0; k < outputs->size(); ++k) {
        if ((*outputs)[k].name == e.names[0]) {
          key = std::to_string(k + 1);
          break;
        }
      }
    }
    if (key.empty()) {
      key = Expression(e, scope).sql;
    }
    bool nulls_first = item.nulls == sql::NullsOrder::kFirst ||
                       (item.nulls == sql::NullsOrder::kDefault && item.descending);
    s += (i ? ", " : "") + key + (item.descending ? " DESC" : "") +
         (nulls_first ? " NULLS FIRST" : " NULLS LAST");
  }
  return s;
}

// --- queries ----------------------------------------------------------------

// --- the data dictionary ----------------------------------------------------

struct DictionaryView {
  std::string sql;
  std::vector<ColumnDesc> columns;
};

// The dictionary views ALL_TABLES, ALL_TAB_COLUMNS, ALL_OBJECTS and
// ALL_SEQUENCES, and their USER_ forms (the connected user's objects, without
// the owner column), with Oracle's column names: queries of the engine's
// catalog tables, and of ost_dictionary for what lives outside them (the
// sequence file, the stored program units). nullopt for another name.
std::optional<DictionaryView> Dictionary(const std::string& name, const std::string& user) {
  bool own = name.rfind("USER_", 0) == 0;
  if (!own && name.rfind("ALL_", 0) != 0) return std::nullopt;
  std::string view = name.substr(own ? 5 : 4);
  struct Column {
    const char* name;
    const char* sql;
    int size;  // 0: NUMBER
  };
  std::vector<Column> columns;
  std::string from, owner;
  if (view == "TABLES") {
    owner = "schema";
    columns = {{"OWNER", "schema", 128},
               {"TABLE_NAME", "name", 128},
               {"TEMPORARY", "CASE kind WHEN 'TEMP' THEN 'Y' ELSE 'N' END", 1}};
    from = "ost_objects WHERE kind IN ('TABLE', 'TEMP')";
  } else if (view == "TAB_COLUMNS") {
    owner = "c.schema";
    columns = {
        {"OWNER", "c.schema", 128},
        {"TABLE_NAME", "c.table_name", 128},
        {"COLUMN_NAME", "c.name", 128},
        {"DATA_TYPE", "c.type", 128},
        {"DATA_LENGTH",
         "CASE c.type WHEN 'NUMBER' THEN 22 WHEN 'DATE' THEN 7 WHEN 'BLOB' THEN 4000 WHEN 'CLOB' "
         "THEN 4000 ELSE c.size END",
         0},
        {"DATA_PRECISION", "CASE WHEN c.type = 'NUMBER' AND c.precision > 0 THEN c.precision END",
         0},
        {"DATA_SCALE", "CASE WHEN c.type = 'NUMBER' AND c.scale <> -127 THEN c.scale END", 0},
        {"NULLABLE", "CASE c.nullable WHEN 0 THEN 'N' ELSE 'Y' END", 1},
        {"COLUMN_ID", "c.position", 0},
        {"DATA_DEFAULT", "c.default_text", 4000}};
    from =
        "ost_columns AS c JOIN ost_objects AS o ON o.schema = c.schema AND o.name = c.table_name "
        "WHERE o.kind <> 'INDEX'";
  } else if (view == "OBJECTS") {
    owner = "owner";
    columns = {{"OWNER", "owner", 128},
               {"OBJECT_NAME", "object_name", 128},
               {"OBJECT_TYPE", "object_type", 23},
               {"STATUS", "'VALID'", 7},
               {"TEMPORARY", "temporary", 1}};
    from =
        "(SELECT schema AS owner, name AS object_name, CASE kind WHEN 'TEMP' THEN 'TABLE' ELSE "
        "kind END AS object_type, CASE kind WHEN 'TEMP' THEN 'Y' ELSE 'N' END AS temporary FROM "
        "ost_objects UNION ALL SELECT json_extract(value, '$[0]'), json_extract(value, '$[1]'), "
        "'SEQUENCE', 'N' FROM json_each(ost_dictionary('SEQUENCES')) UNION ALL SELECT "
        "json_extract(value, '$[0]'), json_extract(value, '$[1]'), json_extract(value, '$[2]'), "
        "'N' FROM json_each(ost_dictionary('UNITS'))) WHERE 1 = 1";
  } else if (view == "SEQUENCES") {
    owner = "json_extract(value, '$[0]')";
    columns = {{"SEQUENCE_OWNER", "json_extract(value, '$[0]')", 128},
               {"SEQUENCE_NAME", "json_extract(value, '$[1]')", 128},
               {"MIN_VALUE", "json_extract(value, '$[2]')", 0},
               {"MAX_VALUE", "json_extract(value, '$[3]')", 0},
               {"INCREMENT_BY", "json_extract(value, '$[4]')", 0},
               {"CYCLE_FLAG", "json_extract(value, '$[5]')", 1},
               // NOCACHE is a cache of one value, shown as 0.
               {"CACHE_SIZE",
                "CASE WHEN json_extract(value, '$[6]') > 1 THEN json_extract(value, '$[6]') ELSE 0 "
                "END",
                0},
               {"LAST_NUMBER", "json_extract(value, '$[7]')", 0}};
    from = "json_each(ost_dictionary('SEQUENCES')) WHERE 1 = 1";
  } else {
    return std::nullopt;
  }
  DictionaryView v;
  std::string items;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (own && i == 0) continue;  // the owner
    items += std::string(items.empty() ? "" : ", ") + columns[i].sql + " AS " +
             QuoteIdent(columns[i].name);
    ColumnDesc d = columns[i].size == 0 ? NumberType() : TextType(columns[i].size);
    d.name = columns[i].name;
    v.columns.push_back(d);
  }
  v.sql = "SELECT " + items + " FROM " + from +
          (own ? " AND " + owner + " = " + QuoteString(user) : "");
  return v;
}

std::string Translator::FromItem(const sql::TableRef& ref, Scope& scope, int top_index) {
  switch (ref.kind) {
    case sql::TableRef::Kind::kTable: {
      ScopeItem item;
      item.top_index = top_index;
      item.item_number = static_cast<int>(scope.items.size());
      if (ref.name.size() == 1) {
        for (const Cte& cte : ctes_) {
          if (cte.name == ref.name[0]) {
            item.exposed = ref.alias.empty() ? cte.name : ref.alias;
            item.sql_alias = item.exposed;
            item.columns = cte.columns;
            scope.items.push_back(item);
            return QuoteIdent(cte.name) + " AS " + QuoteIdent(item.sql_alias);
          }
        }
      }
      if ((ref.name.size() == 1 || (ref.name.size() == 2 && ref.name[0] == "SYS")) &&
          !env_.catalog->FindObject(env_.current_schema, ref.name.back())) {
        if (auto view = Dictionary(ref.name.back(), env_.current_schema)) {
          item.exposed = ref.alias.empty() ? ref.name.back() : ref.alias;
          item.sql_alias = item.exposed;
          for (const ScopeItem& other : scope.items) {
            if (other.sql_alias == item.sql_alias)
              item.sql_alias += "#" + std::to_string(item.item_number);
          }
          item.columns = std::move(view->columns);
          scope.items.push_back(item);
          return "(" + view->sql + ") AS " + QuoteIdent(item.sql_alias);
        }
      }
      std::string exposed;
      const TableInfo& t = ResolveTable(ref.name, &exposed);
      item.exposed = ref.alias.empty() ? exposed : ref.alias;
      item.schema = t.schema;
      item.sql_alias = item.exposed;
      item.has_rowid = t.kind != ObjectKind::kView;
      for (const ColumnInfo& c : t.columns) {
        ColumnDesc d = FromColumn(c, t.schema, t.name);
        d.name = c.name;
        item.columns.push_back(d);
      }
      for (const ScopeItem& other : scope.items) {
        if (other.sql_alias == item.sql_alias)
          item.sql_alias += "#" + std::to_string(item.item_number);
      }
      scope.items.push_back(item);
      return QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(item.sql_alias);
    }
    case sql::TableRef::Kind::kSubquery: {
      QueryResult r = Query(*ref.query, scope.outer);
      ScopeItem item;
      item.top_index = top_index;
      item.item_number = static_cast<int>(scope.items.size());
      item.exposed = ref.alias;
      item.sql_alias = ref.alias.empty() ? "ost$q" + std::to_string(item.item_number) : ref.alias;
      item.columns = r.columns;
      scope.items.push_back(item);
      return "(" + r.sql + ") AS " + QuoteIdent(item.sql_alias);
    }
    case sql::TableRef::Kind::kJoin: {
      std::string left = FromItem(*ref.left, scope, top_index);
      std::size_t right_first = scope.items.size();
      std::string right = FromItem(*ref.right, scope, top_index);
      for (std::size_t i = right_first; i < scope.items.size(); ++i) {
        for (const std::string& col : ref.using_columns) scope.items[i].using_hidden.insert(col);
      }
      const char* op = ref.join == sql::JoinType::kLeft    ? " LEFT JOIN "
                       : ref.join == sql::JoinType::kRight ? " RIGHT JOIN "
                       : ref.join == sql::JoinType::kFull  ? " FULL JOIN "
                       : ref.join == sql::JoinType::kCross ? " CROSS JOIN "
                                                           : " JOIN ";
      std::string s = left + op + right;
      if (ref.on) {
        s += " ON " + Condition(*ref.on, scope);
      } else if (!ref.using_columns.empty()) {
        s += " USING (";
        for (std::size_t i = 0; i < ref.using_columns.size(); ++i) {
          s += (i ? ", " : "") + QuoteIdent(ref.using_columns[i]);
        }
        s += ")";
      }
      return s;
    }
  }
  return {};
}

Translator::QueryResult Translator::Block(const sql::SelectBlock& b,
                                          const std::vector<sql::OrderItem>* order, Scope* outer,
                                          bool positional) {
  bool single_row = single_row_next_;
  single_row_next_ = false;
  Scope scope;
  scope.outer = outer;
  std::vector<std::string> from_sql;
  for (std::size_t i = 0; i < b.from.size(); ++i) {
    from_sql.push_back(FromItem(*b.from[i], scope, static_cast<int>(i)));
  }

  // WHERE: ROWNUM limits and (+) joins come out of the conjuncts.
  std::vector<const Expr*> conjuncts;
  SplitConjuncts(b.where.get(), conjuncts);
  std::string limit;
  std::vector<std::string> where_parts;
  std::map<int, std::vector<std::string>> outer_conditions;  // top index -> ON parts
  std::map<int, std::set<int>> outer_needs;                  // top index -> tops it reads
  for (const Expr* c : conjuncts) {
    if (MentionsRownum(*c)) {
      const Expr* other = nullptr;
      std::string op = c->kind == ExprKind::kBinary ? c->text : "";
      if (op.size() && IsRownum(*c->args[0]) && !MentionsRownum(*c->args[1])) {
        other = c->args[1].get();
      } else if (op.size() && IsRownum(*c->args[1]) && !MentionsRownum(*c->args[0])) {
        other = c->args[0].get();
        op = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
      }
      if (!other || op == "<>") throw ora::Unimplemented("ROWNUM in this condition");
      // The number of rows the condition lets through, as Oracle counts
      // them: ROWNUM > 1 never holds, since the first row would be number 1.
      Scope empty;
      std::string n = ToNumberSql(Expression(*other, empty));
      const std::string all = "9223372036854775807";
      std::string this_limit = op == "<="  ? "max(CAST(ora_floor(" + n + ") AS INTEGER), 0)"
                               : op == "<" ? "max(CAST(ora_ceil(" + n + ") AS INTEGER) - 1, 0)"
                               : op == "=" ? "CASE WHEN " + n + " = 1 THEN 1 ELSE 0 END"
                               : op == ">" ? "CASE WHEN " + n + " < 1 THEN " + all + " ELSE 0 END"
                                           : "CASE WHEN " + n + " <= 1 THEN " + all + " ELSE 0 END";
      limit = limit.empty() ? this_limit : "min(" + limit + ", " + this_limit + ")";
      continue;
    }
    if (HasOuterMark(*c)) {
      std::set<int> touched;
      scope.touched = &touched;
      std::string cond = Condition(*c, scope);
      scope.touched = nullptr;
      // The marked table: the item whose columns carry (+).
      std::set<int> marked_tops;
      std::function<void(const Expr&)> find_marked = [&](const Expr& x) {
        if (x.outer_mark) {
          std::set<int> one;
          scope.touched = &one;
          Expression(x, scope);
          scope.touched = nullptr;
          for (int i : one) marked_tops.insert(scope.items[i].top_index);
        }
        for (const auto& arg : x.args) {
          if (arg) find_marked(*arg);
        }
      };
      find_marked(*c);
      if (marked_tops.size() != 1) {
        throw OraError(1468, "a predicate may reference only one outer-joined table");
      }
      int top = *marked_tops.begin();
      outer_conditions[top].push_back(cond);
      for (int i : touched) {
        int t = scope.items[i].top_index;
        if (t != top) outer_needs[top].insert(t);
      }
      continue;
    }
    where_parts.push_back(Condition(*c, scope));
  }

  std::string from;
  if (!outer_conditions.empty()) {
    std::vector<bool> done(from_sql.size(), false);
    bool first = true;
    for (std::size_t i = 0; i < from_sql.size(); ++i) {
      if (outer_conditions.count(static_cast<int>(i))) continue;
      from += (first ? "" : ", ") + from_sql[i];
      first = false;
      done[i] = true;
    }
    if (first) throw OraError(1416, "two tables cannot be outer-joined to each other");
    std::size_t remaining = outer_conditions.size();
    while (remaining > 0) {
      bool progress = false;
      for (auto& [top, conds] : outer_conditions) {
        if (done[top]) continue;
        bool ready = true;
        for (int need : outer_needs[top]) ready = ready && done[need];
        if (!ready) continue;
        std::string on;
        for (std::size_t k = 0; k < conds.size(); ++k) on += (k ? " AND " : "") + conds[k];
        from += " LEFT JOIN " + from_sql[top] + " ON " + on;
        done[top] = true;
        --remaining;
        progress = true;
      }
      if (!progress) throw OraError(1416, "two tables cannot be outer-joined to each other");
    }
  } else {
    for (std::size_t i = 0; i < from_sql.size(); ++i) from += (i ? ", " : "") + from_sql[i];
  }
  std::string where;
  for (std::size_t i = 0; i < where_parts.size(); ++i) {
    where += (i ? " AND " : "") + where_parts[i];
  }

  // A ROWNUM limit counts rows before grouping, DISTINCT and sorting: those
  // then run over a wrapper that holds the limited rows.
  bool grouped = !b.group_by.empty() || b.having;
  for (const auto& item : b.items) grouped = grouped || HasAggregate(*item.expr);
  bool wrap = !limit.empty() && (grouped || b.distinct || (order && !order->empty()));
  std::string inner_sql;
  if (wrap) {
    // SQLite may read a LIMIT without ORDER BY in any order; over one table
    // the rows are taken in the order they were stored, as a full scan does.
    std::string scan_order;
    if (scope.items.size() == 1 && scope.items[0].has_rowid) {
      scan_order = " ORDER BY " + QuoteIdent(scope.items[0].sql_alias) + ".rowid";
    }
    std::string cols;
    for (ScopeItem& item : scope.items) {
      for (const ColumnDesc& c : item.columns) {
        cols += (cols.empty() ? "" : ", ") + QuoteIdent(item.sql_alias) + "." + QuoteIdent(c.name) +
                " AS " + QuoteIdent(std::to_string(item.item_number) + "$" + c.name);
      }
      item.remapped = true;
      item.has_rowid = false;
    }
    inner_sql = "SELECT " + cols + " FROM " + from + (where.empty() ? "" : " WHERE " + where) +
                scan_order + " LIMIT " + limit;
  }

  // The select list.
  QueryResult r;
  std::string items;
  scope.allow_rownum = true;
  auto add = [&](std::string sql, ColumnDesc type, const std::string& name) {
    if (single_row) sql = "ost_one(count(*), max(" + sql + "))";
    type.name = name;
    std::string alias = positional ? "c" + std::to_string(r.columns.size() + 1) : name;
    items += (items.empty() ? "" : ", ") + sql + " AS " + QuoteIdent(alias);
    r.columns.push_back(std::move(type));
  };
  for (const auto& item : b.items) {
    const Expr& e = *item.expr;
    if (e.kind == ExprKind::kStar) {
      bool any = false;
      for (const ScopeItem& si : scope.items) {
        if (!e.names.empty() && si.exposed != e.names.back()) continue;
        if (e.names.size() == 2 && si.schema != e.names[0]) continue;
        any = true;
        for (const ColumnDesc& c : si.columns) {
          if (e.names.empty() && si.using_hidden.count(c.name)) continue;
          std::string col_sql =
              si.remapped ? "\"ost$w\"." + QuoteIdent(std::to_string(si.item_number) + "$" + c.name)
                          : QuoteIdent(si.sql_alias) + "." + QuoteIdent(c.name);
          add(col_sql, c, c.name);
        }
      }
      if (!any) throw ora::InvalidIdentifier(e.names.empty() ? "*" : e.names.back());
      continue;
    }
    Tx t = Expression(e, scope);
    if (IsText(t.type) && t.type.type == OraType::kChar && t.type.column_name.empty() &&
        e.kind != ExprKind::kString) {
      t.type.type = OraType::kVarchar2;
    }
    std::string name;
    if (item.has_alias) {
      name = item.alias;
    } else if (e.kind == ExprKind::kName) {
      name = e.names.back();
    } else {
      name = sql::DeriveColumnName(env_.source.substr(e.begin, e.end - e.begin));
    }
    add(t.sql, t.type, name);
  }
  scope.allow_rownum = false;

  std::string sql = std::string("SELECT ") + (b.distinct ? "DISTINCT " : "") + items;
  if (wrap) {
    sql += " FROM (" + inner_sql + ") AS \"ost$w\"";
  } else {
    sql += " FROM " + from;
    if (!where.empty()) sql += " WHERE " + where;
  }
  if (!b.group_by.empty()) {
    sql += " GROUP BY ";
    for (std::size_t i = 0; i < b.group_by.size(); ++i) {
      sql += (i ? ", " : "") + Expression(*b.group_by[i], scope).sql;
    }
  }
  if (b.having) sql += " HAVING " + Condition(*b.having, scope);
  if (order && !order->empty()) sql += " ORDER BY " + OrderList(*order, scope, &r.columns);
  if (!limit.empty() && !wrap) sql += " LIMIT " + limit;
  r.sql = std::move(sql);
  return r;
}

Translator::QueryResult Translator::Query(const sql::Query& q, Scope* outer, bool positional) {
  std::string with;
  std::size_t ctes_before = ctes_.size();
  if (!q.with.empty()) {
    for (const auto& [name, cte_query] : q.with) {
      QueryResult r = Query(*cte_query, outer);
      with += (with.empty() ? "WITH " : ", ") + QuoteIdent(name) + " AS (" + r.sql + ")";
      ctes_.push_back(Cte{name, r.columns});
    }
    with += " ";
  }
  QueryResult result;
  if (q.block) {
    result = Block(*q.block, &q.order_by, outer, positional);
  } else if (q.terms.size() == 1) {
    // A parenthesized query with its own ORDER BY, ordered again outside.
    QueryResult inner = Query(*q.terms[0], outer);
    Scope scope;
    scope.outer = outer;
    std::string cols;
    for (std::size_t i = 0; i < inner.columns.size(); ++i) {
      std::string alias = positional ? "c" + std::to_string(i + 1) : inner.columns[i].name;
      cols += (i ? ", " : "") + QuoteIdent(inner.columns[i].name) + " AS " + QuoteIdent(alias);
    }
    result.columns = inner.columns;
    result.sql = "SELECT " + cols + " FROM (" + inner.sql + ")";
    if (!q.order_by.empty()) {
      result.sql += " ORDER BY " + OrderList(q.order_by, scope, &result.columns);
    }
  } else {
    std::string sql;
    for (std::size_t i = 0; i < q.terms.size(); ++i) {
      QueryResult term = Query(*q.terms[i], outer, positional && i == 0);
      if (i == 0) {
        result.columns = term.columns;
      } else {
        if (term.columns.size() != result.columns.size()) throw ora::QueryBlockColumns();
        const char* op = q.ops[i - 1] == sql::SetOp::kUnion       ? " UNION "
                         : q.ops[i - 1] == sql::SetOp::kUnionAll  ? " UNION ALL "
                         : q.ops[i - 1] == sql::SetOp::kIntersect ? " INTERSECT "
                                                                  : " EXCEPT ";
        sql += op;
        for (std::size_t k = 0; k < term.columns.size(); ++k) {
          ColumnDesc& c = result.columns[k];
          c.nullable = c.nullable || term.columns[k].nullable;
          if (IsText(c) && IsText(term.columns[k])) c.size = std::max(c.size, term.columns[k].size);
          c.schema_name.clear();
          c.table_name.clear();
          c.column_name.clear();
        }
      }
      // A member with ORDER BY or LIMIT must stand as a sub-select in SQLite.
      sql += "SELECT * FROM (" + term.sql + ")";
    }
    Scope scope;
    scope.outer = outer;
    if (!q.order_by.empty()) sql += " ORDER BY " + OrderList(q.order_by, scope, &result.columns);
    result.sql = std::move(sql);
  }
  ctes_.resize(ctes_before);
  result.sql = with + result.sql;
  return result;
}

}  // namespace

// --- entry points -------------------------------------------------------------

std::vector<int> AnonymousParameters(std::string& sql) {
  std::vector<int> binds;
  std::string out;
  out.reserve(sql.size());
  char quote = 0;  // the quote of the literal or identifier the scan is in
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?' && i + 1 < sql.size() &&
               std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
      int n = 0;
      while (i + 1 < sql.size() && std::isdigit(static_cast<unsigned char>(sql[i + 1]))) {
        n = n * 10 + (sql[++i] - '0');
      }
      binds.push_back(n - 1);
      out += '?';
      continue;
    }
    out += c;
  }
  sql = std::move(out);
  return binds;
}

Translation TranslateQuery(const sql::Query& query, TranslateEnv& env) {
  Translator tr(env);
  auto r = tr.Query(query, nullptr);
  Translation t;
  t.sql = std::move(r.sql);
  t.columns = std::move(r.columns);
  t.is_query = true;
  return t;
}

}  // namespace engine::internal

namespace engine::internal {

namespace {

// `value` converted for storing into `column` of `table`, as Oracle stores it:
// texts checked for their length (ORA-12899), numbers rounded to the scale,
// texts read as numbers or dates with the session's NLS settings.
std::string StoreValue(const Tx& value, const ColumnInfo& column, const TableInfo& table) {
  std::string path = QuoteString(table.schema + "." + table.name + "." + column.name);
  switch (column.type) {
    case OraType::kNumber: {
      std::string v = ToNumberSql(value);
      if (column.precision > 0 || column.scale != -127) {
        v = "ora_round(" + v + ", " + std::to_string(column.scale) + ")";
      }
      if (column.precision > 0) {
        v = "ost_precision(" + v + ", " + std::to_string(column.precision) + ", " +
            std::to_string(column.scale) + ")";
      }
      return v;
    }
    case OraType::kDate:
      return ToDateSql(value);
    case OraType::kVarchar2:
      return "ora_coerce_text(" + ToTextSql(value) + ", " + std::to_string(column.size) + ", " +
             path + ")";
    case OraType::kChar:
      return "ora_coerce_char(" + ToTextSql(value) + ", " + std::to_string(column.size) + ", " +
             path + ")";
    case OraType::kClob:
      return value.null_literal || IsText(value.type)
                 ? "nullif(" + value.sql + ", '')"
                 : "ora_coerce_text(" + ToTextSql(value) + ", 2147483647, " + path + ")";
    default:
      return value.sql;
  }
}

const TableInfo& DmlTarget(Translator& tr, const sql::Name& name, Translation& out) {
  const TableInfo& t = tr.ResolveTable(name, nullptr);
  if (t.kind == ObjectKind::kView) throw ora::Unimplemented("DML through a view");
  out.target_schema = t.schema;
  out.target_table = t.name;
  out.temp_target = t.kind == ObjectKind::kTempTable;
  return t;
}

// The scope of a statement over one table (UPDATE, DELETE, a CHECK).
Scope TableScope(const TableInfo& t, const std::string& alias, bool bare) {
  Scope scope;
  ScopeItem item;
  item.exposed = alias.empty() ? t.name : alias;
  item.schema = t.schema;
  item.sql_alias = bare ? t.SqliteName() : item.exposed;
  item.has_rowid = true;
  for (const ColumnInfo& c : t.columns) {
    ColumnDesc d = FromColumn(c, t.schema, t.name);
    d.name = c.name;
    item.columns.push_back(d);
  }
  scope.items.push_back(std::move(item));
  return scope;
}

const ColumnInfo& TargetColumn(const TableInfo& t, const std::string& name) {
  int i = t.FindColumn(name);
  if (i < 0) throw ora::InvalidIdentifier(name);
  return t.columns[static_cast<std::size_t>(i)];
}

Tx DefaultValue(Translator& tr, const ColumnInfo& c) {
  sql::ExprPtr e = sql::ParseExpression(c.default_text);
  Scope empty;
  return tr.Expression(*e, empty);
}

}  // namespace

Translation TranslateDml(const sql::Statement& stmt, TranslateEnv& env) {
  Translator tr(env);
  Translation out;
  if (stmt.kind == sql::StmtKind::kInsert) {
    const TableInfo& t = DmlTarget(tr, stmt.object, out);
    std::vector<const ColumnInfo*> targets;
    if (stmt.columns.empty()) {
      for (const ColumnInfo& c : t.columns) targets.push_back(&c);
    } else {
      for (const std::string& name : stmt.columns) targets.push_back(&TargetColumn(t, name));
    }
    std::vector<const ColumnInfo*> defaults;
    for (const ColumnInfo& c : t.columns) {
      if (c.default_text.empty()) continue;
      bool listed = false;
      for (const ColumnInfo* target : targets) listed = listed || target == &c;
      if (!listed) defaults.push_back(&c);
    }
    std::string cols;
    for (const ColumnInfo* c : targets) cols += (cols.empty() ? "" : ", ") + QuoteIdent(c->name);
    for (const ColumnInfo* c : defaults) cols += ", " + QuoteIdent(c->name);
    std::string values;
    if (stmt.query) {
      Translator::QueryResult q = tr.Query(*stmt.query, nullptr, true);
      if (q.columns.size() > targets.size()) throw ora::TooManyValues();
      if (q.columns.size() < targets.size()) throw ora::NotEnoughValues();
      for (std::size_t i = 0; i < targets.size(); ++i) {
        Tx v;
        v.sql = QuoteIdent("c" + std::to_string(i + 1));
        v.type = q.columns[i];
        values += (i ? ", " : "") + StoreValue(v, *targets[i], t);
      }
      for (const ColumnInfo* c : defaults) values += ", " + StoreValue(DefaultValue(tr, *c), *c, t);
      out.sql = "INSERT INTO " + QuoteIdent(t.SqliteName()) + " (" + cols + ") SELECT " + values +
                " FROM (" + q.sql + ")";
    } else {
      if (stmt.values.size() > targets.size()) throw ora::TooManyValues();
      if (stmt.values.size() < targets.size()) throw ora::NotEnoughValues();
      Scope empty;
      for (std::size_t i = 0; i < targets.size(); ++i) {
        values +=
            (i ? ", " : "") + StoreValue(tr.Expression(*stmt.values[i], empty), *targets[i], t);
      }
      for (const ColumnInfo* c : defaults) values += ", " + StoreValue(DefaultValue(tr, *c), *c, t);
      out.sql =
          "INSERT INTO " + QuoteIdent(t.SqliteName()) + " (" + cols + ") VALUES (" + values + ")";
    }
    return out;
  }
  if (stmt.kind == sql::StmtKind::kUpdate) {
    const TableInfo& t = DmlTarget(tr, stmt.object, out);
    out.is_update = true;
    Scope scope = TableScope(t, stmt.alias, false);
    std::string sets;
    for (const sql::SetClause& set : stmt.sets) {
      sets += sets.empty() ? "" : ", ";
      if (set.columns.size() == 1) {
        const ColumnInfo& c = TargetColumn(t, set.columns[0]);
        Tx v = tr.Expression(*set.value, scope);
        sets += QuoteIdent(c.name) + " = " + StoreValue(v, c, t);
      } else {
        if (set.value->kind != ExprKind::kSubquery) throw ora::MissingExpression();
        std::string cols;
        for (const std::string& name : set.columns) {
          cols += (cols.empty() ? "" : ", ") + QuoteIdent(TargetColumn(t, name).name);
        }
        Translator::QueryResult q = tr.Query(*set.value->query, &scope, true);
        if (q.columns.size() > set.columns.size()) throw ora::TooManyValues();
        if (q.columns.size() < set.columns.size()) throw ora::NotEnoughValues();
        std::string stored;
        for (std::size_t i = 0; i < q.columns.size(); ++i) {
          Tx v;
          v.sql = QuoteIdent("c" + std::to_string(i + 1));
          v.type = q.columns[i];
          stored += (i ? ", " : "") + StoreValue(v, TargetColumn(t, set.columns[i]), t);
        }
        sets += "(" + cols + ") = (SELECT " + stored + " FROM (" + q.sql + "))";
      }
    }
    out.sql = "UPDATE " + QuoteIdent(t.SqliteName()) + " AS " +
              QuoteIdent(scope.items[0].sql_alias) + " SET " + sets;
    if (stmt.where) out.sql += " WHERE " + tr.Condition(*stmt.where, scope);
    return out;
  }
  if (stmt.kind == sql::StmtKind::kDelete) {
    const TableInfo& t = DmlTarget(tr, stmt.object, out);
    Scope scope = TableScope(t, stmt.alias, false);
    out.sql =
        "DELETE FROM " + QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(scope.items[0].sql_alias);
    if (stmt.where) out.sql += " WHERE " + tr.Condition(*stmt.where, scope);
    return out;
  }
  // MERGE: an UPDATE ... FROM of the matched rows, then an INSERT of the
  // source rows that match none (Oracle forbids updating the ON columns, so
  // the second step sees the same matches).
  const sql::MergeStmt& m = *stmt.merge;
  const TableInfo& t = DmlTarget(tr, m.target, out);
  Scope scope = TableScope(t, m.target_alias, false);
  std::string source = tr.FromItem(*m.source, scope, 1);
  std::string on = tr.Condition(*m.on, scope);
  std::string target = QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(scope.items[0].sql_alias);
  if (!m.update_sets.empty()) {
    std::string sets;
    for (const sql::SetClause& set : m.update_sets) {
      if (set.columns.size() != 1) throw ora::Unimplemented("MERGE SET (a, b) = ...");
      const ColumnInfo& c = TargetColumn(t, set.columns[0]);
      sets += (sets.empty() ? "" : ", ") + QuoteIdent(c.name) + " = " +
              StoreValue(tr.Expression(*set.value, scope), c, t);
    }
    std::string where = on;
    if (m.update_where) where += " AND " + tr.Condition(*m.update_where, scope);
    out.sql = "UPDATE " + target + " SET " + sets + " FROM " + source + " WHERE " + where;
  }
  if (!m.insert_values.empty()) {
    std::vector<const ColumnInfo*> targets;
    if (m.insert_columns.empty()) {
      for (const ColumnInfo& c : t.columns) targets.push_back(&c);
    } else {
      for (const std::string& name : m.insert_columns) targets.push_back(&TargetColumn(t, name));
    }
    if (m.insert_values.size() > targets.size()) throw ora::TooManyValues();
    if (m.insert_values.size() < targets.size()) throw ora::NotEnoughValues();
    Scope source_only = scope;
    source_only.items.erase(source_only.items.begin());
    std::string cols, values;
    for (std::size_t i = 0; i < targets.size(); ++i) {
      cols += (i ? ", " : "") + QuoteIdent(targets[i]->name);
      values += (i ? ", " : "") +
                StoreValue(tr.Expression(*m.insert_values[i], source_only), *targets[i], t);
    }
    std::string insert = "INSERT INTO " + QuoteIdent(t.SqliteName()) + " (" + cols + ") SELECT " +
                         values + " FROM " + source + " WHERE NOT EXISTS (SELECT 1 FROM " + target +
                         " WHERE " + on + ")";
    if (out.sql.empty()) {
      out.sql = std::move(insert);
    } else {
      out.second_sql = std::move(insert);
    }
  }
  return out;
}

std::string TranslateTableExpr(const sql::Expr& expr, const TableInfo& table, TranslateEnv& env) {
  Translator tr(env);
  Scope scope = TableScope(table, "", true);
  // Inside CHECK, columns are named bare.
  scope.items[0].sql_alias.clear();
  std::string sql = tr.Expression(expr, scope).sql;
  std::string qualifier = QuoteIdent("") + ".";
  for (std::size_t p = sql.find(qualifier); p != std::string::npos; p = sql.find(qualifier, p)) {
    sql.erase(p, qualifier.size());
  }
  return sql;
}

}  // namespace engine::internal
