// Stored functions called from SQL (interpreter.h): the translator asks
// SqlFunction for the call of a name, SQLite runs ost_plsql_call.
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "ora_errors.h"
#include "plsql/interpreter.h"
#include "plsql/parser.h"
#include "rtl/config.h"
#include "sqlite_util.h"

namespace engine::plsql {

// ---------------------------------------------------------------------------
// Stored functions called from SQL

namespace {
Value FromSqlite(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return Value::Integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
      return Value::Float(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return Value::Text(std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                     static_cast<std::size_t>(sqlite3_value_bytes(v))));
    case SQLITE_BLOB: {
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      return Value::BlobOf(Blob(p, p + sqlite3_value_bytes(v)));
    }
    default:
      return Value();
  }
}

void ToSqlite(sqlite3_context* ctx, const Value& v) {
  if (v.IsNull()) return sqlite3_result_null(ctx);
  switch (v.Type()) {
    case ValueType::kInteger:
      return sqlite3_result_int64(ctx, v.AsInteger());
    case ValueType::kFloat:
      return sqlite3_result_double(ctx, v.AsFloat());
    case ValueType::kDate:
      return sqlite3_result_double(ctx, v.AsDate());
    case ValueType::kBlob:
      return sqlite3_result_blob(ctx, v.AsBlob().data(), static_cast<int>(v.AsBlob().size()),
                                 SQLITE_TRANSIENT);
    default:
      return sqlite3_result_text(ctx, v.AsText().data(), static_cast<int>(v.AsText().size()),
                                 SQLITE_TRANSIENT);
  }
}

ColumnDesc DescribeReturn(const TypeRef& t) {
  using B = TypeRef::Base;
  struct Kind {
    B base;
    OraType type;
    int size;
  };
  static const Kind kinds[] = {
      {B::kNumber, OraType::kNumber, 22}, {B::kDate, OraType::kDate, 7},
      {B::kChar, OraType::kChar, 4000},   {B::kClob, OraType::kClob, 4000},
      {B::kBlob, OraType::kBlob, 4000},   {B::kVarchar2, OraType::kVarchar2, 4000}};
  for (const Kind& k : kinds) {
    if (k.base != t.base) continue;
    ColumnDesc d;
    d.type = k.type;
    d.size = k.size;
    if (k.base == B::kNumber) {
      d.precision = t.precision;
      d.scale = t.has_scale ? t.scale : -127;
    }
    return d;
  }
  throw ora::WrongTypeFromSql();
}
}  // namespace

// ost_plsql_call(schema, package, function, [names,] arguments...): the
// names (comma-separated, "" for a positional argument) come only in a call
// with named arguments, whose function text then ends in "=>".
void SqlCallFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* c = static_cast<Connection::Impl*>(sqlite3_user_data(ctx));
  try {
    auto text = [&](int i) {
      const unsigned char* t = sqlite3_value_text(argv[i]);
      return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    std::string function = text(2);
    int first = 3;
    std::vector<std::string> names;
    if (function.size() > 2 && function.compare(function.size() - 2, 2, "=>") == 0) {
      function.resize(function.size() - 2);
      std::string list = text(first++);
      for (std::size_t from = 0;;) {
        std::size_t comma = list.find(',', from);
        names.push_back(list.substr(from, comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
      }
    }
    std::vector<Value> args;
    for (int i = first; i < argc; ++i) args.push_back(FromSqlite(argv[i]));
    Value r = RuntimeOf(*c).GetInterpreter().CallFromSql(text(0), text(1), function,
                                                         std::move(args), names);
    ToSqlite(ctx, r);
  } catch (const OraError& e) {
    sqlite3_result_error(ctx, e.what(), -1);
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, ora::InternalError(e.what()).what(), -1);
  }
}

std::optional<internal::StoredFunction> Interpreter::ResolveSqlFunction(
    const sql::Name& name, std::size_t args, const std::vector<std::string>& arg_names) {
  if (run_depth_ == 0 && sql_call_depth_ == 0) CheckFreshness();
  std::string schema, package, function;
  const Subprogram* sub = nullptr;
  std::string shown;  // the unit looked up last: what an invalid one is called
  auto in_package = [&](const std::string& s, const std::string& p, const std::string& fn) {
    shown = p;
    auto heading = GetUnit(s, p, UnitKind::kPackage);
    if (!heading) return false;
    const Subprogram* d = FindIn(heading->decls, fn, false);
    if (!d) return false;
    schema = s, package = p, function = fn, sub = d;
    return true;
  };
  auto standalone = [&](const std::string& s, const std::string& fn) {
    shown = fn;
    auto u = GetUnit(s, fn, UnitKind::kFunction);
    if (!u) return false;
    schema = s, function = fn, sub = u->subprogram.get();
    return true;
  };
  bool found = false;
  try {
    found = (name.size() == 1 && standalone(c_.user, name[0])) ||
            (name.size() == 2 &&
             (in_package(c_.user, name[0], name[1]) || standalone(name[0], name[1]))) ||
            (name.size() == 3 && in_package(name[0], name[1], name[2]));
  } catch (const InvalidUnit&) {
    throw ora::InvalidState(shown);
  }
  if (!found || !sub->is_function) return std::nullopt;
  for (const Param& p : sub->params) {
    if (p.mode != Mode::kIn) {
      throw ora::OutArgumentsFromSql(function);
    }
  }
  static const std::string kPositional;
  std::vector<std::size_t> match;
  bool matched = MatchArguments(
      sub->params, args,
      [&](std::size_t i) -> const std::string& {
        return arg_names.empty() ? kPositional : arg_names[i];
      },
      match);
  for (std::size_t i = 0; matched && i < match.size(); ++i) {
    matched = match[i] < args || sub->params[i].default_value;
  }
  if (!matched) throw ora::WrongArgumentsFromSql(function);
  return internal::StoredFunction{schema, package, function, DescribeReturn(sub->return_type)};
}

std::optional<std::pair<std::string, ColumnDesc>> Interpreter::SqlFunction(
    const sql::Name& name, const std::vector<std::string>& args,
    const std::vector<std::string>& arg_names) {
  auto found = ResolveSqlFunction(name, args.size(), arg_names);
  if (!found) return std::nullopt;
  const std::string& schema = found->schema;
  const std::string& package = found->package;
  const std::string& function = found->function;
  if (!function_registered_) {
    int rc = sqlite3_create_function(c_.db, "ost_plsql_call", -1, SQLITE_UTF8, &c_, SqlCallFunction,
                                     nullptr, nullptr);
    if (rc != SQLITE_OK) throw internal::MapSqliteError(c_.db, rc, sqlite3_errmsg(c_.db));
    function_registered_ = true;
  }
  std::string call = "ost_plsql_call(" + internal::QuoteString(schema) + ", " +
                     internal::QuoteString(package) + ", ";
  if (arg_names.empty()) {
    call += internal::QuoteString(function);
  } else {
    std::string list;
    for (std::size_t i = 0; i < arg_names.size(); ++i) list += (i ? "," : "") + arg_names[i];
    call += internal::QuoteString(function + "=>") + ", " + internal::QuoteString(list);
  }
  for (const std::string& a : args) call += ", " + a;
  call += ")";
  return std::make_pair(call, found->result);
}

Value Interpreter::CallFromSql(const std::string& schema, const std::string& package,
                               const std::string& name, std::vector<Value> args,
                               const std::vector<std::string>& arg_names) {
  TopLevel level(*this);
  ++sql_call_depth_;
  struct Leave {
    int& depth;
    ~Leave() { --depth; }
  } leave{sql_call_depth_};
  std::optional<Callee> callee;
  try {
    if (package.empty()) {
      callee = Standalone(schema, name);
    } else if (auto p = FindPackage(schema, package, false)) {
      callee = Member(p, name, Pos{});
    }
  } catch (const InvalidUnit& e) {
    if (e.Kind() == UnitKind::kPackageBody) throw;
    throw ora::InvalidState(package.empty() ? name : package);
  }
  if (!callee) {
    throw ora::InvalidState(package.empty() ? name : package);
  }
  std::vector<ActualArg> actual;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg_name = arg_names.empty() ? std::string() : arg_names[i];
    actual.push_back(ActualArg{std::move(arg_name), nullptr, nullptr, Datum{std::move(args[i])}});
  }
  // A DATE reaches a function as its day number.
  std::vector<std::size_t> match;
  if (MatchArguments(
          callee->sub->params, actual.size(),
          [&](std::size_t i) -> const std::string& { return actual[i].name; }, match)) {
    for (std::size_t i = 0; i < match.size(); ++i) {
      if (match[i] >= actual.size() || callee->sub->params[i].type.base != TypeRef::Base::kDate) {
        continue;
      }
      Value& v = actual[match[i]].value->value;
      if ((v.Type() == ValueType::kInteger || v.Type() == ValueType::kFloat) && !v.IsNull()) {
        v = Value::Date(v.AsFloat());
      }
    }
  }
  Frame f;
  f.schema = schema;
  try {
    Datum d = Call(*callee, actual, f, Pos{}, true);
    if (d.is_bool) throw ora::WrongTypeFromSql();
    return d.value;
  } catch (const UserException&) {
    throw ora::UnhandledUserException();
  } catch (const OraError& e) {
    // SQL reads a NO_DATA_FOUND that leaves the function as a NULL result.
    if (e.Code() == 1403) return Value();
    throw;
  }
}

}  // namespace engine::plsql
