// Calls of Oracle's built-in functions, aggregates and analytic functions
// (see translate.h). The scalar functions of the library are read from its
// catalog (SqlFunctions); the aggregates, the analytic functions and the
// forms that choose between values (NVL, DECODE, ...) are written here.
#include <cstdlib>

#include "ora_errors.h"
#include "oracle_functions.h"
#include "sql/translate.h"

namespace engine::internal::translate {

namespace {

// ORA-00909 unless `count` is within [lo, hi].
void NeedArguments(std::size_t count, std::size_t lo, std::size_t hi) {
  if (count < lo || count > hi) throw ora::InvalidArgumentCount();
}

// The length of the first argument as a text (40 for a number).
int FirstSize(const std::vector<Tx>& a) {
  // The floor of 1 keeps a text of size 0, like a call without arguments, from producing a type of
  // length zero.
  return a.empty() ? 1 : std::max(1, IsText(a[0].type) ? a[0].type.size : 40);
}

// `x` handed over as `conversion` asks.
std::string Converted(const Tx& x, SqlArg conversion) {
  switch (conversion) {
    case SqlArg::kText:
      return ToTextSql(x, true);
    case SqlArg::kTextOrNumber:
      return ToTextSql(x);
    case SqlArg::kNumber:
      return ToNumberSql(x);
    case SqlArg::kDate:
      return ToDateSql(x);
    case SqlArg::kAsIs:
      break;
  }
  return x.sql;
}

// The type of a call of `f` with the arguments `a` (parsed as `e`).
ColumnDesc ResultOf(const SqlFunction& f, const Expr& e, const std::vector<Tx>& a) {
  // Looks at the parsed argument rather than its translated SQL, because a size can be taken from
  // a value only when that value is written in the statement. An argument that was left out counts
  // as no literal.
  auto literal = [&](std::size_t i, ExprKind kind) {
    return i < e.args.size() && e.args[i]->kind == kind;
  };
  switch (f.result) {
    case SqlResult::kNumber:
    case SqlResult::kEngine:
      return NumberType();
    case SqlResult::kDate:
      return DateType();
    case SqlResult::kTextOfFirst:
      return TextType(FirstSize(a));
    case SqlResult::kText4000:
      return TextType(4000);
    case SqlResult::kChar1:
      return TextType(1);
    case SqlResult::kSubstring: {
      int size = FirstSize(a);
      // A literal length narrows the result but cannot widen it: over a first argument of size 20,
      // a literal 5 gives 5, 50 gives 20 and 0 gives 1. A computed length leaves the size at 20.
      if (a.size() == 3 && literal(2, ExprKind::kNumber)) {
        size = std::max(1, std::min(size, std::atoi(e.args[2]->text.c_str())));
      }
      return TextType(size);
    }
    case SqlResult::kPadded: {
      // The target length is known only when it is a literal, so a computed one falls back to
      // 4000.
      int size = literal(1, ExprKind::kNumber) ? std::atoi(e.args[1]->text.c_str()) : 4000;
      return TextType(std::max(size, 1));
    }
    case SqlResult::kFormatted: {
      bool date = IsDate(a[0].type);
      int size = 40;
      if (a.size() > 1 && literal(1, ExprKind::kString)) {
        // A number gets one place more than its format for the sign: '999' gives size 4 for a
        // number, while 'YYYY-MM-DD' gives 10 for a date.
        size = Utf8Length(e.args[1]->text) + (date ? 0 : 1);
      }
      if (date && a.size() == 1) size = 75;
      return TextType(size);
    }
    case SqlResult::kConcatenated:
      // Two arguments of sizes 3000 and 2000 are described as 4000, not 5000.
      return TextType(std::min(4000, a[0].type.size + a[1].type.size));
    case SqlResult::kRaw:
      return TextType(2000, OraType::kBlob);
    case SqlResult::kLobPiece:
      return a[0].type.type == OraType::kBlob ? TextType(2000, OraType::kBlob) : TextType(4000);
  }
  return NumberType();
}

}  // namespace

Tx Translator::Function(const Expr& e, Scope& scope) {
  std::vector<Tx> a;
  // The arguments are translated before the function is looked up, so an error inside an argument
  // is raised ahead of an unknown name or a wrong argument count.
  for (const auto& arg : e.args) a.push_back(Expression(*arg, scope));
  if (e.arg_names.empty()) return Call(e, a, scope);
  // Only stored functions take arguments by name: a built-in one does not
  // read them (an unknown name is ORA-00904 as with positional arguments).
  if (auto call = StoredCall(env_, e.names, a, e.arg_names)) return *call;
  // The result is dropped. The call is made for the error it may throw, and the one below is
  // reached when the name and its arguments would have been accepted by position.
  Call(e, a, scope);
  throw ora::MissingRightParenthesis();
}

Tx Translator::Call(const Expr& e, const std::vector<Tx>& a, Scope& scope) {
  // A qualified name is tried as a stored function first and as a packaged library function
  // second, so a stored one hides a library one of the same name. It never reaches the aggregates
  // or NVL and its like below.
  if (e.names.size() != 1) {
    if (auto call = StoredCall(env_, e.names, a)) return *call;
    // The functions of Oracle's packages the library has (UTL_RAW.CAST_TO_RAW).
    if (e.names.size() == 2) {
      std::string name = e.names[0] + "." + e.names[1];
      if (FindSqlFunction(name, false)) return LibraryCall(e, a, name);
    }
    std::string shown;
    // Puts "." between the parts but no outer quotes: the names A and B give A"."B.
    for (std::size_t i = 0; i < e.names.size(); ++i) shown += (i ? "\".\"" : "") + e.names[i];
    throw ora::InvalidIdentifier(shown);
  }
  // The window is translated up front and handed to Aggregate as finished text to append; without
  // an OVER clause it is empty and appending it changes nothing.
  std::string over = e.over ? Over(*e.over, scope) : "";
  // The order of these steps decides what each check means. Once Aggregate has declined the name,
  // a window, a DISTINCT or a star has nothing it could apply to, so each is an error. ValueChoice
  // comes before the library, so a name it handles is not looked up in the catalog or among the
  // stored functions.
  if (auto t = Aggregate(e, a, over, scope)) return *t;
  if (e.over) throw ora::WindowNotAllowed();
  if (e.distinct || e.star) throw ora::MissingRightParenthesis();
  if (auto t = ValueChoice(e.names[0], a)) return *t;
  return LibraryCall(e, a, e.names[0]);
}

std::optional<Tx> Translator::Aggregate(const Expr& e, const std::vector<Tx>& a,
                                        const std::string& over, Scope& scope) {
  const std::string& f = e.names[0];
  auto need = [&](std::size_t lo, std::size_t hi) { NeedArguments(a.size(), lo, hi); };
  Tx t;
  if (f == "COUNT") {
    // The comma operator runs the count check before a[0] is read, so COUNT() throws instead of
    // reading past the end. COUNT(*) has no argument and skips the check.
    std::string arg = e.star ? "*" : (e.distinct ? "DISTINCT " : "") + (need(1, 1), a[0].sql);
    t.sql = "count(" + arg + ")" + over;
    // COUNT over no rows is 0, so the column is described as not nullable.
    t.type = Computed(NumberType(), false);
    return t;
  }
  if (f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX") {
    need(1, 1);
    bool extreme = f == "MIN" || f == "MAX";
    // MIN and MAX compare the values in their own type and keep it for the result, whereas SUM and
    // AVG first turn the argument into a number.
    std::string arg = (e.distinct ? "DISTINCT " : "") + (extreme ? a[0].sql : ToNumberSql(a[0]));
    std::string fn = f == "MIN"   ? "min"
                     : f == "MAX" ? "max"
                                  : FindSqlAggregate(f, false)->sqlite_name;
    t.sql = fn + "(" + arg + ")" + over;
    t.type = Computed(extreme ? a[0].type : NumberType());
    return t;
  }
  if (f == "ROW_NUMBER" || f == "RANK" || f == "DENSE_RANK" || f == "NTILE") {
    // These names have no meaning as plain aggregates, so a missing OVER is reported here and not
    // left to SQLite.
    if (!e.over) throw ora::MissingWindowSpecification();
    std::string fn = f == "ROW_NUMBER"   ? "row_number"
                     : f == "RANK"       ? "rank"
                     : f == "DENSE_RANK" ? "dense_rank"
                                         : "ntile";
    t.sql = fn + "(" + (a.empty() ? "" : a[0].sql) + ")" + over;
    t.type = Computed(NumberType(), false);
    return t;
  }
  if (f == "LAG" || f == "LEAD" || f == "FIRST_VALUE" || f == "LAST_VALUE") {
    if (!e.over) throw ora::MissingWindowSpecification();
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
    // Without a separator argument LISTAGG joins with NULL, that is with nothing between the
    // values, and WM_CONCAT with a comma.
    std::string sep = a.size() > 1 ? a[1].sql : (f == "WM_CONCAT" ? "','" : "NULL");
    std::string args = ToTextSql(a[0], true) + ", " + sep;
    // The truncation arguments come straight after the separator and before the sort keys. They
    // are the indicator as a quoted literal, its own quotes doubled, and then 'Y' or 'N' for the
    // count.
    if (e.overflow_truncate) {
      std::string indicator = "'";
      for (char c : e.overflow_indicator)
        indicator += c == '\'' ? std::string("''") : std::string(1, c);
      args += ", " + indicator + "', '" + (e.overflow_count ? "Y" : "N") + "'";
    }
    // The sort order travels as ordinary arguments: one string with a letter for each key, then
    // the keys themselves. WITHIN GROUP (ORDER BY x, y DESC) adds 'AD', x, y.
    if (!e.within_group.empty()) {
      std::string directions;
      std::string keys;
      for (const auto& item : e.within_group) {
        // The direction string has only A and D, with no way to say where nulls go, so an explicit
        // NULLS FIRST or LAST is refused rather than ignored.
        if (item.nulls != sql::NullsOrder::kDefault) throw ora::Unimplemented("NULLS in LISTAGG");
        directions += item.descending ? 'D' : 'A';
        keys += ", " + Expression(*item.expr, scope).sql;
      }
      args += ", '" + directions + "'" + keys;
    }
    // WM_CONCAT uses the LISTAGG entry too; the two differ only in the separator and the argument
    // count. The truncating form is the same SQLite name with a suffix, so a function must be
    // registered under both names.
    const std::string name = FindSqlAggregate("LISTAGG", e.distinct)->sqlite_name;
    t.sql = name + (e.overflow_truncate ? "_truncate(" : "(") + args + ")";
    t.type = Computed(TextType(4000));
    return t;
  }
  return std::nullopt;
}

std::optional<Tx> Translator::ValueChoice(const std::string& f, const std::vector<Tx>& a) {
  auto need = [&](std::size_t lo, std::size_t hi) { NeedArguments(a.size(), lo, hi); };
  Tx t;
  auto call = [&](const std::string& fn, const std::string& args, ColumnDesc type) {
    t.sql = fn + "(" + args + ")";
    t.type = Computed(type);
    return t;
  };
  if (f == "NVL") {
    need(2, 2);
    // The first argument sets the type unless it is a literal NULL, which has none of its own:
    // NVL(NULL, 5) is a number.
    ColumnDesc rt = a[0].null_literal ? a[1].type : a[0].type;
    t.sql = "ifnull(" + a[0].sql + ", " + ConvertTo(a[1], rt) + ")";
    // The result can be null only if the replacement can, whatever the first argument is.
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
    // The first argument that is not a literal NULL sets the type and the others are converted to
    // it. If all are NULL, the first one's type stands.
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
    // CoercePair may rewrite both sides, so it works on copies; the result keeps the type the
    // first argument had before.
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
      // Results sit at the even positions 2, 4 and so on. An even argument count means the last
      // one is the default, at an odd position this loop skips. With four arguments, a result of
      // size 1 and a default of size 3 give VARCHAR2(3).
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
      // Fresh copies for each pair, so that a conversion made to match one search value does not
      // carry over to the next.
      Tx x = a[0], search = a[i];
      CoercePair(x, search);
      // SQLite's IS treats two NULLs as equal, which DECODE needs: DECODE(NULL, NULL, 'a') is 'a'.
      // With = that branch would never be taken.
      s += " WHEN " + x.sql + " IS " + search.sql + " THEN " + ConvertTo(a[i + 1], result);
    }
    if (a.size() % 2 == 0) s += " ELSE " + ConvertTo(a.back(), result);
    t.sql = s + " END";
    t.type = Computed(result);
    return t;
  }
  if (f == "GREATEST" || f == "LEAST") {
    need(1, 255);
    // In SQLite, max and min with a single argument are aggregates and would collapse the rows, so
    // a lone argument is returned as it is.
    if (a.size() == 1) return a[0];
    std::string args = a[0].sql;
    for (std::size_t i = 1; i < a.size(); ++i) args += ", " + ConvertTo(a[i], a[0].type);
    return call(f == "GREATEST" ? "max" : "min", args, a[0].type);
  }
  return std::nullopt;
}

Tx Translator::LibraryCall(const Expr& e, const std::vector<Tx>& a, const std::string& name) {
  // The lookup is told whether the first argument is a date, so one Oracle name can lead to
  // different SQLite functions.
  const SqlFunction* f = FindSqlFunction(name, !a.empty() && IsDate(a[0].type));
  if (!f) {
    // For a name without qualifier the catalog comes first and stored functions are the last
    // resort before ORA-00904.
    if (auto stored = StoredCall(env_, e.names, a)) return *stored;
    throw ora::InvalidIdentifier(e.names[0]);
  }
  // Must come before the lines below, which read a[0] when the catalog's entry calls for it.
  NeedArguments(a.size(), static_cast<std::size_t>(f->min_args),
                static_cast<std::size_t>(f->max_args));
  Tx t;
  if (f->result == SqlResult::kFormatted && IsText(a[0].type)) {
    // TO_CHAR of a text is the text.
    t = a[0];
    // The argument's SQL is kept unchanged and only the type is made anew, so a format given along
    // with a text has no effect.
    t.type = Computed(TextType(FirstSize(a)));
    return t;
  }
  t.sql = std::string(f->sqlite_name) + "(";
  for (std::size_t i = 0; i < a.size(); ++i) {
    t.sql += (i ? ", " : "") + Converted(a[i], f->Conversion(i));
  }
  t.sql += ")";
  t.type = Computed(ResultOf(*f, e, a));
  return t;
}

}  // namespace engine::internal::translate
