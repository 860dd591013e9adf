// Calls of Oracle's built-in functions, aggregates and analytic functions
// (see translate.h).
#include <cstdlib>

#include "ora_errors.h"
#include "oracle_functions.h"
#include "sql/translate.h"

namespace engine::internal::translate {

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

}  // namespace engine::internal::translate
