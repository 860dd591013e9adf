// Oracle SQL to SQLite SQL, with the typing of expressions (see translator.h).
#include "sql/translator.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "ora_errors.h"
#include "sql/parser.h"
#include "sql/translate.h"

namespace engine::internal {

using sql::Expr;
using sql::ExprKind;

// to_chars writes the shortest text that reads back as the same double. A whole value would come
// out looking like an integer, so 45123 becomes "45123.0", while 45123.5 and 1e+20 already show
// themselves as reals and stay as they are.
std::string DoubleLiteral(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string s(buf, end);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

// Types without a case of their own, CLOB among them, are kept as TEXT. A DATE is a REAL, which is
// why its literals go through DoubleLiteral.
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
  // A type name outside the five listed falls through to VARCHAR2; nothing is rejected here.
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
      // NUMBER(5,2) gets scale 2, NUMBER(10) gets 0 because a precision without a scale means
      // whole numbers, and a bare NUMBER gets -127, the mark of a floating scale that NumberType
      // also uses.
      c.scale = def.type.has_scale ? def.type.scale : (def.type.precision > 0 ? 0 : -127);
      break;
    case OraType::kDate:
      c.size = 7;
      c.scale = 0;
      break;
    case OraType::kBlob:
    case OraType::kClob:
      // A RAW(n) keeps its n bytes; a BLOB or CLOB is 4000, as Oracle
      // describes its locator.
      c.size = def.type.IsSizedRaw() ? def.type.size : 4000;
      c.scale = 0;
      break;
    default:
      c.size = def.type.size;
      c.scale = 0;
  }
  return c;
}

}  // namespace engine::internal

namespace engine::internal::translate {

// --- types ------------------------------------------------------------------

ColumnDesc NumberType() {
  // The same size and scale that ColumnFromSpec gives a bare NUMBER column, so computed numbers
  // and such columns are described alike.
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
ColumnDesc TextType(int size, OraType type) {
  ColumnDesc d;
  d.type = type;
  d.size = size;
  return d;
}
// Keeps the column's origin, which Computed later drops for expressions. `name` is not set here
// although FindColumn matches on it, so a caller that puts the result into a scope has to fill it
// in.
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
// ROWID and BLOB are not text here, so CoercePair leaves them alone when they meet a number or a
// date.
bool IsText(const ColumnDesc& d) {
  return d.type == OraType::kVarchar2 || d.type == OraType::kChar || d.type == OraType::kClob;
}
// An expression's type with the origin dropped (it is computed).
ColumnDesc Computed(ColumnDesc d, bool nullable) {
  d.schema_name.clear();
  d.table_name.clear();
  d.column_name.clear();
  d.nullable = nullable;
  return d;
}
// Counts characters, not bytes, by skipping UTF-8 continuation bytes (10xxxxxx). The two bytes C3
// A9 of "é" count once: C3 is a lead byte, A9 is skipped.
int Utf8Length(const std::string& s) {
  int n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

// The null test has to come before the wrapping, since a NULL literal is typed as text and would
// otherwise be sent through the coercion. A date never becomes a number: it raises the
// inconsistent types error.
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
std::string ToTextSql(const Tx& t, bool force) {
  // There is no null test because Name types a NULL literal as text, so it reaches the last return
  // unchanged.
  if (IsDate(t.type)) return "ora_to_char_date(" + t.sql + ")";
  if (force && IsNumber(t.type)) return "ora_num_text(" + t.sql + ")";
  return t.sql;
}
// Brings `b` to the type of `a` as Oracle's comparison does (a text meeting
// a number or a date is converted to it).
void CoercePair(Tx& a, Tx& b) {
  // Only `sql` is rewritten; `type` keeps the original type. A second call on the same pair would
  // therefore wrap the text side again. A number meeting a date matches no branch and passes
  // through, so an error for that pair has to come from elsewhere.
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
  // A number wanted as a date, or a date wanted as a number, throws from the helper called. A
  // target that is neither number, date nor text leaves `v` as it is.
  if (v.null_literal) return v.sql;
  if (IsNumber(target) && !IsNumber(v.type)) return ToNumberSql(v);
  if (IsDate(target) && !IsDate(v.type)) return ToDateSql(v);
  if (IsText(target) && !IsText(v.type)) return ToTextSql(v, true);
  return v.sql;
}

namespace {
// The name ORA-00932 gives a type: a VARCHAR2 is a CHAR there.
const char* FamilyName(const ColumnDesc& d) {
  return OraTypeName(d.type == OraType::kVarchar2 ? OraType::kChar : d.type);
}
// VARCHAR2, CHAR and CLOB count as one family; other types match only themselves.
bool SameFamily(const ColumnDesc& a, const ColumnDesc& b) {
  return (IsText(a) && IsText(b)) || a.type == b.type;
}
}  // namespace

// Checks without converting: a text where a number is expected throws here, whereas ConvertTo
// would coerce it. A NULL literal on either side fits anything.
void RequireSameFamily(const Tx& expected, const Tx& got) {
  if (expected.null_literal || got.null_literal || SameFamily(expected.type, got.type)) return;
  throw ora::InconsistentTypes(FamilyName(expected.type), FamilyName(got.type));
}

// --- scopes -----------------------------------------------------------------

bool HasAggregate(const Expr& e) {
  // A function with OVER is not itself an aggregate, but its arguments are still searched, so
  // SUM(SUM(x)) OVER () is found through the inner SUM. A qualified name such as PKG.SUM does not
  // count.
  if (e.kind == ExprKind::kFunction && !e.over && e.names.size() == 1 &&
      IsAggregateName(e.names[0])) {
    return true;
  }
  for (const auto& a : e.args) {
    // Entries of `args` may be null, hence the test before each descent; the other tree walks
    // below do the same.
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

// A scalar sub-query that may return several rows: SQLite would take the
// first, Oracle raises ORA-01427. Such a query is run as an aggregate over
// its own rows (count and value), which keeps it correlated. Queries that
// group, sort, limit or aggregate already are left as they are.
bool NeedsSingleRowCheck(const sql::Query& q) {
  // Without a single block there is no one select list to wrap in the count and value.
  if (!q.block || !q.order_by.empty() || !q.with.empty()) return false;
  const sql::SelectBlock& b = *q.block;
  if (b.distinct || !b.group_by.empty() || b.having || b.items.size() != 1) return false;
  const Expr& item = *b.items[0].expr;
  if (item.kind == ExprKind::kStar || HasAggregate(item) || HasWindow(item) ||
      MentionsRownum(item)) {
    return false;
  }
  // A condition such as ROWNUM = 1 already limits the rows, and turning the query into an
  // aggregate would change what ROWNUM counts.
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

// Flattens nested ANDs from left to right: a AND (b AND c) gives a, b, c, while an OR stays one
// entry. A null `e`, as for an absent condition, adds nothing. The pointers refer into the parsed
// tree, which must outlive `out`.
void SplitConjuncts(const Expr* e, std::vector<const Expr*>& out) {
  if (!e) return;
  if (e->kind == ExprKind::kAnd) {
    SplitConjuncts(e->args[0].get(), out);
    SplitConjuncts(e->args[1].get(), out);
  } else {
    out.push_back(e);
  }
}

// --- names ------------------------------------------------------------------

const TableInfo& Translator::ResolveTable(const sql::Name& name, std::string* exposed) {
  // Besides finding the table, this records it in tables_, which TranslateQuery hands on, and
  // prepares a temporary table for the connection. Lookups that bypass it would miss both.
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
  // The SYS table is tried only after the current schema, so a user's own DUAL wins; a qualified
  // name gets no such fallback.
  if (!t && name.size() == 1 && table == "DUAL") t = env_.catalog->FindObject("SYS", "DUAL");
  if (!t || t->kind == ObjectKind::kIndex) throw ora::TableNotFound();
  if (t->kind == ObjectKind::kTempTable && env_.use_temp_table) env_.use_temp_table(*t);
  // Each table is listed once, in order of first mention, however often the statement names it.
  if (std::find(tables_.begin(), tables_.end(), t->SqliteName()) == tables_.end()) {
    tables_.push_back(t->SqliteName());
  }
  if (exposed) *exposed = table;
  return *t;
}

std::string Translator::BindSql(const std::string& name, ColumnDesc* type) {
  // With an index the loop below looks at one slot, yet still compares the name, so an index that
  // disagrees with bind_names ends in the internal error instead of binding the wrong value.
  std::size_t first = 0, end = env_.bind_names.size();
  if (env_.bind_index) {
    auto it = env_.bind_index->find(name);
    if (it == env_.bind_index->end()) throw ora::InternalError("bind " + name);
    first = it->second;
    end = first + 1;
  }
  for (std::size_t i = first; i < end; ++i) {
    if (env_.bind_names[i] == name) {
      // A bind without a recorded type counts as null, and a null is described as text of size
      // 4000 like the other types of the default branch.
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
      // SQLite numbers parameters from 1, so bind_names[2] becomes ?3, and a name used twice
      // yields the same number both times.
      return "?" + std::to_string(i + 1);
    }
  }
  throw ora::InternalError("bind " + name);
}

std::optional<Tx> Translator::FindColumn(const std::string& qualifier_schema,
                                         const std::string& qualifier, const std::string& column,
                                         Scope& scope) {
  // Searches from the innermost scope outwards and stops at the first one that has the column. An
  // inner column thus hides an outer one of the same name, and ambiguity arises only within one
  // scope.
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
        // A column merged by a join's USING stays hidden in this item for unqualified lookups,
        // which would otherwise find it twice and be ambiguous. A qualified name still reaches it.
        if (qualifier.empty() && item.using_hidden.count(c.name)) continue;
        if (found) throw ora::AmbiguousColumn();
        Tx t;
        t.type = c;
        t.type.name.clear();
        // A remapped item is read through the alias ost$w, where the item number keeps equal names
        // apart: column ID of item 2 is 2$ID there.
        if (item.remapped) {
          t.sql = "\"ost$w\"." + QuoteIdent(std::to_string(item.item_number) + "$" + c.name);
        } else {
          t.sql = QuoteIdent(item.sql_alias) + "." + QuoteIdent(c.name);
        }
        found = t;
        found_item = static_cast<int>(i);
      }
      // Tried after the item's columns, so a real column called ROWID wins. The unqualified form
      // is resolved in Name.
      if (!qualifier.empty() && !found && column == "ROWID" && item.has_rowid) {
        Tx t;
        t.type = Computed(TextType(18, OraType::kRowid), false);
        t.sql = QuoteIdent(item.sql_alias) + ".rowid";
        found = t;
        found_item = static_cast<int>(i);
      }
    }
    if (found) {
      // References that resolve in an outer scope are not recorded; `touched` tells which items of
      // the starting scope were used.
      if (s == &scope && s->touched) s->touched->insert(found_item);
      return found;
    }
  }
  return std::nullopt;
}

// The order decides what a name means: columns first, then the built-in words, then a stored
// function. A column named USER therefore hides the built-in one.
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
      // ROW_NUMBER() numbers the rows of the select it stands in, which matches ROWNUM only in
      // some places, so the scope must allow it.
      if (!scope.allow_rownum) throw ora::Unimplemented("ROWNUM in this position");
      t.sql = "ROW_NUMBER() OVER ()";
      t.type = Computed(NumberType(), false);
      return t;
    }
    if (w == "ROWID") {
      // Exactly one item of this scope must have a row id: two are ambiguous, none is an invalid
      // identifier. Outer scopes are not searched.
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
      // The flag, not the type, marks the literal: the coercions and RequireSameFamily test it to
      // let NULL pass beside any type.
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
    // In T.NEXTVAL, T may be a table with a column of that name, so the column is tried before the
    // sequence.
    if (n.size() == 2) {
      if (auto c = FindColumn("", n[0], last, scope)) return *c;
    }
    if (n.size() > 3 || !env_.sequence_exists || !env_.sequence_exists(schema, seq)) {
      throw ora::SequenceNotFound();
    }
    // NEXTVAL gives one value per row however often the row names it, and
    // CURRVAL beside it the same: each is a numbered site, and a site not
    // after the last one drawn begins the next row (ost_nextval).
    Tx t;
    std::string key = schema + "." + seq;
    // Scanned once per translator, at the first sequence reference. The whole text is needed
    // because a CURRVAL may stand before the NEXTVAL that makes it a numbered site.
    if (!sequences_drawn_) sequences_drawn_ = SequencesDrawn(env_.source, env_.current_schema);
    bool drawn = last == "NEXTVAL" || sequences_drawn_->count(key) > 0;
    // For S.NEXTVAL, S.CURRVAL the sites are 1 and 2, both calling ost_nextval. Site 2 follows 1
    // and shares its value; the next row starts again at site 1, which is not after 2, and so
    // draws anew. Without a NEXTVAL in the statement, CURRVAL becomes ost_currval and takes no
    // site.
    t.sql = (drawn ? "ost_nextval(" : "ost_currval(") + QuoteString(schema) + ", " +
            QuoteString(seq) + (drawn ? ", " + std::to_string(++sequence_sites_[key]) : "") + ")";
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
  // Parts are joined with quotes between them but none at the ends: A and B give A"."B.
  for (std::size_t i = 0; i < n.size(); ++i) shown += (i ? "\".\"" : "") + n[i];
  throw ora::InvalidIdentifier(shown);
}

// Passes on only the SQL of the arguments, not their types. An empty result means no such
// function, or no hook to ask, and leaves the error to the caller.
std::optional<Tx> StoredCall(TranslateEnv& env, const sql::Name& name, const std::vector<Tx>& args,
                             const std::vector<std::string>& arg_names) {
  if (!env.stored_function) return std::nullopt;
  std::vector<std::string> sql;
  for (const Tx& a : args) sql.push_back(a.sql);
  auto call = env.stored_function(name, sql, arg_names);
  if (!call) return std::nullopt;
  Tx t;
  t.sql = call->first;
  t.type = Computed(call->second);
  return t;
}

}  // namespace engine::internal::translate

namespace engine::internal {

using translate::Translator;

// --- entry points -------------------------------------------------------------

std::map<std::string, int> SequencesDrawn(std::string_view source, const std::string& schema) {
  std::map<std::string, int> out;
  auto upper = [](char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  auto names_nextval =
      std::search(source.begin(), source.end(), std::begin("NEXTVAL"), std::end("NEXTVAL") - 1,
                  [&](char a, char b) { return upper(a) == b; });
  // The plain text search spares tokenizing for the statements that never mention NEXTVAL. A hit
  // inside a literal or comment does no harm, as the tokens decide below.
  if (names_nextval == source.end()) return out;
  std::vector<sql::Token> t;
  try {
    t = sql::Tokenize(source);
  } catch (const OraError&) {
    // A text that cannot be tokenized yields an empty map; Name still treats a NEXTVAL it meets as
    // drawn.
    return out;
  }
  auto ident = [&](std::size_t i) {
    return i < t.size() &&
           (t[i].kind == sql::Token::Kind::kIdent || t[i].kind == sql::Token::Kind::kQuotedIdent);
  };
  auto dot = [&](std::size_t i) {
    return i < t.size() && t[i].kind == sql::Token::Kind::kOp && t[i].text == ".";
  };
  std::set<std::string> drawn;
  // Starts at 2 because a match needs a name and a dot before the word.
  for (std::size_t i = 2; i < t.size(); ++i) {
    bool next = t[i].text == "NEXTVAL";
    if (t[i].kind != sql::Token::Kind::kIdent || (!next && t[i].text != "CURRVAL") || !dot(i - 1) ||
        !ident(i - 2)) {
      continue;
    }
    // In A.S.NEXTVAL the sequence is two tokens back and its schema four, giving the key A.S; a
    // bare S.NEXTVAL takes `schema` instead. The key must be built as in Translator::Name or the
    // lookup there fails.
    bool qualified = i >= 4 && dot(i - 3) && ident(i - 4);
    std::string key = (qualified ? t[i - 4].text : schema) + "." + t[i - 2].text;
    ++out[key];
    if (next) drawn.insert(key);
  }
  // NEXTVAL and CURRVAL were counted together, so sequences with a CURRVAL alone are dropped here:
  // S.CURRVAL, T.NEXTVAL leaves only T.
  for (auto it = out.begin(); it != out.end();) {
    it = drawn.count(it->first) ? std::next(it) : out.erase(it);
  }
  return out;
}

// Turns a = ?2 AND b = ?1 AND c = ?2 into a = ? AND b = ? AND c = ? and returns 1, 0, 1. A bind
// used twice appears twice and must be bound at both positions.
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
      // Stops on the last digit, which the loop's own increment then passes: ?12 is read whole and
      // stored as 11.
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
  // Taken after Query has run, because ResolveTable fills the list during translation.
  t.tables = std::move(tr.tables_);
  return t;
}

}  // namespace engine::internal
