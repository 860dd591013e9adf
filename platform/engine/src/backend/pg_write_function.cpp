// Function calls written for the server (pg_write.h): Oracle's built-in
// functions, the calls of stored functions the engine evaluates, TRUNC and
// ROUND of dates.
#include <cstdlib>
#include <functional>
#include <span>

#include "backend/pg_write.h"
#include "functions/internal.h"
#include "ora_errors.h"

namespace engine::internal::pg {

namespace {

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

}  // namespace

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
  // engine answers what it did not have (postgres_statements.cpp, RunRowCalls).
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

namespace {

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
    Tx t{"COALESCE(" + a[0].sql + ", " + Converted(a[1], a[0].kind).sql + ")",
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
    // The first result decides the type, a NULL one makes it a text; a text
    // is as wide as the widest result; the others are converted to it.
    Kind kind = a[2].null_literal ? Kind::kText : a[2].kind;
    std::string out = "CASE";
    std::size_t i = 1;
    for (; i + 1 < a.size(); i += 2) {
      out += " WHEN " + a[0].sql + " IS NOT DISTINCT FROM " + a[i].sql + " THEN " +
             Converted(a[i + 1], kind).sql;
    }
    if (i < a.size()) out += " ELSE " + Converted(a[i], kind).sql;
    Tx t{out + " END", kind};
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
    return {"length(" + (a[0].fixed ? Padded(a[0]) : AsText(a[0])) + ")::numeric", Kind::kNumber};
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
    need(1, 3);
    if (a.size() == 1 || a[0].kind == Kind::kNumber) return {num(0), Kind::kNumber};
    // A format model: the server's to_number reads Oracle's 9, 0, ',', '.',
    // D and G (its D and G are '.' and ','), so a text with D and G is
    // given the NLS characters' places first.
    std::string chars = std::string(1, env_.decimal_char) + env_.group_char;
    if (a.size() > 2) {
      if (e.args[2]->kind != ExprKind::kString)
        NotOnServer("TO_NUMBER with NLS parameters of a value");
      std::string nls = e.args[2]->text;
      std::size_t at = nls.find('=');
      std::string value = at == std::string::npos ? "" : nls.substr(at + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\'')) value.erase(0, 1);
      if (value.size() < 2) throw ora::ByCode(12702);
      chars = value.substr(0, 2);
    }
    std::string text = AsText(a[0]);
    bool nls_marks = e.args[1]->kind != ExprKind::kString ||
                     e.args[1]->text.find_first_of("DdGg") != std::string::npos;
    if (nls_marks) text = "translate(" + text + ", " + Literal(chars) + ", '.,')";
    return {"to_number(" + text + ", " + AsText(a[1]) + ")", Kind::kNumber};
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

}  // namespace engine::internal::pg
