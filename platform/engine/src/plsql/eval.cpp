// Declarations, names, expressions and calls of the PL/SQL interpreter
// (interpreter.h).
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
// Declarations and types

std::shared_ptr<const RecordType> Interpreter::RecordOfColumns(
    const std::vector<ColumnDesc>& columns) {
  auto r = std::make_shared<RecordType>();
  for (const ColumnDesc& c : columns) {
    r->names.push_back(c.name);
    r->types.push_back(TypeOfColumn(c));
  }
  return r;
}

Var Interpreter::MakeVar(const TypeRef& type, Frame& f, Pos pos) {
  Var v;
  if (type.base != TypeRef::Base::kAnchored) {
    v.type.base = type.base;
    v.type.size = type.size;
    v.type.precision = type.precision;
    v.type.scale = type.scale;
    v.type.has_scale = type.has_scale;
    v.value = conv_.Convert(Datum{}, v.type);
    return v;
  }
  const sql::Name& a = type.anchor;
  auto table = [&](const std::string& schema, const std::string& name) {
    const internal::TableInfo* t = FindObject(schema, name);
    return t && t->kind != internal::ObjectKind::kIndex ? t : nullptr;
  };
  auto column_type = [](const internal::ColumnInfo& c) {
    ColumnDesc d;
    d.type = c.type;
    d.size = c.size;
    d.precision = c.precision;
    d.scale = c.scale;
    return TypeOfColumn(d);
  };
  auto fill_record = [&](std::shared_ptr<const RecordType> r) {
    v.record = r;
    v.fields.clear();
    for (const ScalarType& t : r->types) v.fields.push_back(conv_.Convert(Datum{}, t));
  };
  if (!type.rowtype) {
    if (a.size() == 1) {
      if (Var* other = FindVar(a[0], f.scope)) {
        v.type = other->type;
        if (other->record) fill_record(other->record);
        v.value = conv_.Convert(Datum{}, v.type);
        return v;
      }
    } else if (a.size() == 2) {
      if (Var* rec = FindVar(a[0], f.scope); rec && rec->record) {
        int i = rec->record->Find(a[1]);
        if (i < 0) throw NotDeclared(pos, a);
        v.type = rec->record->types[static_cast<std::size_t>(i)];
        v.value = conv_.Convert(Datum{}, v.type);
        return v;
      }
    }
    if (a.size() == 2 || a.size() == 3) {
      const internal::TableInfo* t = a.size() == 2 ? table(c_.user, a[0]) : table(a[0], a[1]);
      if (t) {
        int i = t->FindColumn(a.back());
        if (i >= 0) {
          v.type = column_type(t->columns[static_cast<std::size_t>(i)]);
          v.value = conv_.Convert(Datum{}, v.type);
          return v;
        }
      }
    }
    throw NotDeclared(pos, a);
  }
  if (a.size() == 1) {
    Scope* owner = nullptr;
    if (const CursorDecl* cd = FindCursor(a[0], f.scope, &owner)) {
      // The query's parameters are NULLs of their types while it is described.
      Scope params;
      params.parent = owner;
      params.package = owner->package;
      Frame cf = f;
      cf.scope = &params;
      for (const Param& p : cd->params)
        params.vars.insert_or_assign(p.name, MakeVar(p.type, cf, pos));
      Lease lease = Acquire(*cd->query, cf);
      fill_record(RecordOfColumns(lease->Describe()));
      return v;
    }
  }
  const internal::TableInfo* t = a.size() == 1   ? table(c_.user, a[0])
                                 : a.size() == 2 ? table(a[0], a[1])
                                                 : nullptr;
  if (!t) throw NotDeclared(pos, a);
  auto r = std::make_shared<RecordType>();
  for (const internal::ColumnInfo& c : t->columns) {
    r->names.push_back(c.name);
    r->types.push_back(column_type(c));
  }
  fill_record(r);
  return v;
}

void Interpreter::Declare(const Declarations& decls, Scope& scope, Frame& f) {
  scope.decls.push_back(&decls);
  for (const VarDecl& d : decls.vars) {
    Var v = MakeVar(d.type, f, d.pos);
    if (d.init) {
      if (v.record) throw CompileError(d.pos, ora::pls::WrongType());
      Store(v, Eval(*d.init, f));
    }
    if (d.not_null && v.value.IsNull()) throw ValueError();
    v.constant = d.constant;
    v.not_null = d.not_null;
    scope.vars.insert_or_assign(d.name, std::move(v));
  }
}

const CursorDecl* Interpreter::FindCursor(const std::string& name, Scope* from, Scope** owner) {
  for (Scope* s = from; s; s = s->parent) {
    for (const Declarations* d : s->decls) {
      for (const CursorDecl& c : d->cursors) {
        if (c.name == name) {
          *owner = s;
          return &c;
        }
      }
    }
  }
  return nullptr;
}

const ExceptionDecl* Interpreter::FindException(const std::string& name, Scope* from) {
  for (Scope* s = from; s; s = s->parent) {
    for (const Declarations* d : s->decls) {
      for (const ExceptionDecl& e : d->exceptions) {
        if (e.name == name) return &e;
      }
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Names

std::optional<Slot> Interpreter::FindSlot(const sql::Name& name, Frame& f) {
  auto of_var = [](Var& v) { return Slot{&v.value, &v.type, &v}; };
  auto field = [&](Var& v, const std::string& field_name) -> std::optional<Slot> {
    int i = v.record->Find(field_name);
    if (i < 0) return std::nullopt;
    auto k = static_cast<std::size_t>(i);
    return Slot{&v.fields[k], &v.record->types[k], nullptr};
  };
  auto package_var = [&](const std::shared_ptr<Package>& p,
                         const std::string& var) -> std::optional<Slot> {
    if (!p) return std::nullopt;
    bool in_heading = std::any_of(p->heading->decls.vars.begin(), p->heading->decls.vars.end(),
                                  [&](const VarDecl& d) { return d.name == var; });
    bool inside = false;
    for (Scope* s = f.scope; s && !inside; s = s->parent) inside = s == &p->scope;
    if (!in_heading && !inside) return std::nullopt;
    Initialize(*p);
    auto it = p->scope.vars.find(var);
    if (it == p->scope.vars.end()) return std::nullopt;
    return of_var(it->second);
  };
  if (name.size() == 1) {
    if (Var* v = FindVar(name[0], f.scope)) return of_var(*v);
    return std::nullopt;
  }
  if (name.size() == 2) {
    if (Var* v = FindVar(name[0], f.scope)) {
      if (v->record) return field(*v, name[1]);
      return std::nullopt;
    }
    return package_var(PackageNamed(name[0], f, false), name[1]);
  }
  if (name.size() == 3) {
    if (auto s = package_var(PackageNamed(name[0], f, false), name[1]);
        s && s->var && s->var->record) {
      return field(*s->var, name[2]);
    }
    return package_var(FindPackage(name[0], name[1], false), name[2]);
  }
  return std::nullopt;
}

std::optional<Datum> Interpreter::Attribute(const std::string& name, Frame& f) {
  std::size_t percent = name.find('%');
  if (percent == std::string::npos) return std::nullopt;
  std::string base = name.substr(0, percent);
  std::string attr = name.substr(percent + 1);
  std::optional<bool> found;
  std::int64_t rowcount = 0;
  bool open = false;
  if (base == "SQL") {
    if (rowcount_) {
      found = *rowcount_ > 0;
      rowcount = *rowcount_;
    }
  } else {
    Scope* owner = nullptr;
    if (!FindCursor(base, f.scope, &owner)) return std::nullopt;
    auto it = owner->cursors.find(base);
    open = it != owner->cursors.end() && it->second.cursor;
    if (!open && attr != "ISOPEN") throw ora::InvalidCursor();
    if (open) {
      found = it->second.found;
      rowcount = it->second.rowcount;
    }
  }
  if (attr == "FOUND") return Datum::Bool(found);
  if (attr == "NOTFOUND") return Datum::Bool(found ? std::optional<bool>(!*found) : std::nullopt);
  if (attr == "ROWCOUNT") {
    if (base == "SQL" && !rowcount_) return Datum{Value::Null(ValueType::kFloat)};
    return Datum{Value::Integer(rowcount)};
  }
  if (attr == "ISOPEN") return Datum::Bool(open);
  return std::nullopt;
}

std::pair<int, std::string> Interpreter::ErrorInfo(const Frame& f) const {
  if (!f.error) return {0, ora::NormalCompletionText()};
  try {
    std::rethrow_exception(f.error);
  } catch (const UserException&) {
    return {1, "User-Defined Exception"};
  } catch (const OraError& e) {
    return {e.Code() == 1403 ? 100 : -e.Code(), e.Message()};
  }
  return {0, {}};
}

std::optional<Datum> Interpreter::NameValue(const sql::Name& name, Frame& f, Pos pos) {
  if (auto slot = FindSlot(name, f)) {
    if (slot->var && slot->var->record) {
      throw CompileError(pos, ora::pls::WrongType());
    }
    return *slot->datum;
  }
  if (name.size() == 1) {
    const std::string& n = name[0];
    if (n == "TRUE" || n == "FALSE") return Datum::Bool(n == "TRUE");
    if (n == "SQLCODE") return Datum{Value::Integer(ErrorInfo(f).first)};
    if (n == "SQLERRM") return Datum{Value::Text(ErrorInfo(f).second)};
    if (auto a = Attribute(n, f)) return a;
  }
  if (auto callee = ResolveCallee(name, f, pos)) {
    std::vector<ActualArg> none;
    return Call(*callee, none, f, pos, true);
  }
  return std::nullopt;
}

void Interpreter::Store(Var& var, const Datum& value) {
  Datum d = conv_.Convert(value, var.type);
  if (var.not_null && d.IsNull()) throw ValueError();
  var.value = std::move(d);
}

void Interpreter::Assign(const Target& target, const Datum& value, Frame& f, Pos pos) {
  if (!target.bind.empty()) {
    if (f.binds && f.bind_names) {
      for (std::size_t i = 0; i < f.bind_names->size(); ++i) {
        if ((*f.bind_names)[i] == target.bind) {
          (*f.binds)[i] = value.value;
          return;
        }
      }
    }
    throw ora::NotAllVariablesBound();
  }
  std::optional<Slot> slot = FindSlot(target.name, f);
  if (!slot) throw NotDeclared(pos, target.name);
  if (slot->var && (slot->var->constant || slot->var->record)) {
    throw CompileError(pos, ora::pls::NotAssignable(Joined(target.name)));
  }
  Datum d = conv_.Convert(value, *slot->type);
  if (slot->var && slot->var->not_null && d.IsNull()) throw ValueError();
  *slot->datum = std::move(d);
}

// ---------------------------------------------------------------------------
// Expressions

bool IsCondition(const sql::Expr& e) {
  using K = sql::ExprKind;
  switch (e.kind) {
    case K::kIn:
    case K::kBetween:
    case K::kLike:
    case K::kExists:
    case K::kAnd:
    case K::kOr:
    case K::kNot:
    case K::kIsNull:
      return true;
    case K::kBinary:
      return e.text == "=" || e.text == "<>" || e.text == "<" || e.text == ">" || e.text == "<=" ||
             e.text == ">=";
    default:
      return false;
  }
}

const NlsSettings& LiteralNls() {
  static const NlsSettings nls;
  return nls;
}

Datum Interpreter::Eval(const sql::Expr& e, PExpr& pe, Frame& f) {
  using K = sql::ExprKind;
  switch (e.kind) {
    case K::kNull:
      return Datum{};
    case K::kNumber: {
      Number n = ParseNumber(e.text, LiteralNls());
      if (auto* i = std::get_if<std::int64_t>(&n)) return Datum{Value::Integer(*i)};
      return Datum{Value::Float(std::get<double>(n))};
    }
    case K::kString: {
      // A literal is a CHAR value.
      Datum d{Value::Text(e.text)};
      d.is_char = true;
      return d;
    }
    case K::kBind: {
      if (f.binds && f.bind_names) {
        for (std::size_t i = 0; i < f.bind_names->size(); ++i) {
          if ((*f.bind_names)[i] == e.text) return Datum{(*f.binds)[i]};
        }
      }
      throw ora::NotAllVariablesBound();
    }
    case K::kName:
      if (auto d = NameValue(e.names, f, pe.pos)) return *d;
      return Fallback(e, pe, f);
    case K::kUnary: {
      Datum a = Eval(*e.args[0], pe, f);
      if (e.text == "-") return conv_.Negate(a);
      if (a.IsNull()) return a;
      return Datum{conv_.Convert(a, ScalarType{}).value};
    }
    case K::kBinary: {
      Datum a = Eval(*e.args[0], pe, f);
      Datum b = Eval(*e.args[1], pe, f);
      if (IsCondition(e)) return conv_.Compare(e.text, a, b);
      return conv_.Arith(e.text, a, b);
    }
    case K::kAnd:
    case K::kOr: {
      // Three-valued: the deciding value (FALSE for AND, TRUE for OR) wins over NULL.
      bool decisive = e.kind == K::kOr;
      std::optional<bool> a = Eval(*e.args[0], pe, f).Truth();
      if (a == decisive) return Datum::Bool(decisive);
      std::optional<bool> b = Eval(*e.args[1], pe, f).Truth();
      if (b == decisive) return Datum::Bool(decisive);
      if (!a || !b) return Datum::Bool(std::nullopt);
      return Datum::Bool(!decisive);
    }
    case K::kNot: {
      std::optional<bool> a = Eval(*e.args[0], pe, f).Truth();
      return Datum::Bool(a ? std::optional<bool>(!*a) : std::nullopt);
    }
    case K::kIsNull: {
      bool null = Eval(*e.args[0], pe, f).IsNull();
      return Datum::Bool(e.negated ? !null : null);
    }
    case K::kFunction:
      if (auto d = CallInExpression(e, pe, f)) return *d;
      return Fallback(e, pe, f);
    default:
      return Fallback(e, pe, f);
  }
}

std::optional<Datum> Interpreter::CallInExpression(const sql::Expr& e, PExpr& pe, Frame& f) {
  if (e.over || e.star || e.distinct) return std::nullopt;
  if (e.names.size() == 1 && e.names[0] == "SQLERRM" && e.args.size() == 1) {
    Datum code = Eval(*e.args[0], pe, f);
    if (code.IsNull()) return Datum{};
    Number n = conv_.ToNumber(code);
    double d = std::holds_alternative<std::int64_t>(n)
                   ? static_cast<double>(std::get<std::int64_t>(n))
                   : std::get<double>(n);
    if (!(d > -100000 && d < 100000))
      return Datum{Value::Text(" -" + NumberToText(n, LiteralNls()) + ": non-ORACLE exception ")};
    auto c = static_cast<int>(d);
    if (c == 0) return Datum{Value::Text(ora::NormalCompletionText())};
    if (c == 100) c = -1403;
    return Datum{Value::Text(FormatOraMessage(-c, ora::TextOf(-c)))};
  }
  std::optional<Callee> callee = ResolveCallee(e.names, f, pe.pos);
  if (!callee) return std::nullopt;
  std::vector<ActualArg> args;
  for (std::size_t i = 0; i < e.args.size(); ++i) {
    std::string name = e.arg_names.empty() ? std::string() : e.arg_names[i];
    args.push_back(ActualArg{std::move(name), e.args[i].get(), &pe, std::nullopt});
  }
  return Call(*callee, args, f, pe.pos, true);
}

Datum Interpreter::Fallback(const sql::Expr& e, PExpr& pe, Frame& f) {
  std::unique_ptr<SqlPiece>& piece = pe.fallbacks[&e];
  Wrap wrap = IsCondition(e) ? Wrap::kCondition : Wrap::kValue;
  if (!piece) {
    piece = std::make_unique<SqlPiece>();
    piece->source = pe.source;
    piece->pos = pe.pos;
    for (const sql::Token& t : pe.tokens) {
      if (t.begin >= e.begin && t.end <= e.end) piece->tokens.push_back(t);
    }
  }
  Lease lease = Acquire(*piece, f, wrap);
  std::unique_ptr<Cursor> cursor = lease->Open();
  if (!cursor->Next()) return Datum{};
  Value v = cursor->Get(0);
  if (wrap == Wrap::kCondition) {
    return Datum::Bool(v.IsNull() ? std::nullopt : std::optional<bool>(v.AsInteger() != 0));
  }
  return Datum{std::move(v)};
}

Datum Interpreter::Call(const Callee& callee, std::vector<ActualArg>& args, Frame& caller, Pos pos,
                        bool function) {
  const Subprogram& sp = *callee.sub;
  if (function && !sp.is_function) {
    throw CompileError(pos, ora::pls::NoFunctionNamed(callee.shown));
  }
  if (!function && sp.is_function) {
    throw CompileError(pos, ora::pls::NotAProcedure(callee.shown));
  }
  if (call_depth_ >= kMaxCallDepth) throw Uncatchable(ora::StorageError());
  auto wrong_arguments = [&] { return CompileError(pos, ora::pls::WrongArguments(sp.name)); };
  // Each parameter's actual argument, positional ones first.
  std::vector<std::size_t> match;
  if (!MatchArguments(
          sp.params, args.size(), [&](std::size_t i) -> const std::string& { return args[i].name; },
          match)) {
    throw wrong_arguments();
  }
  std::vector<ActualArg*> actual(sp.params.size(), nullptr);
  for (std::size_t i = 0; i < match.size(); ++i) {
    if (match[i] < args.size()) actual[i] = &args[match[i]];
  }
  Scope params;
  params.parent = callee.parent;
  params.package = callee.parent ? callee.parent->package : nullptr;
  Frame f;
  f.scope = &params;
  f.schema = callee.schema.empty() ? caller.schema : callee.schema;
  f.binds = caller.binds;
  f.bind_names = caller.bind_names;
  for (std::size_t i = 0; i < sp.params.size(); ++i) {
    const Param& p = sp.params[i];
    Var v = MakeVar(p.type, f, pos);
    ActualArg* a = actual[i];
    if (p.mode != Mode::kOut) {
      if (a) {
        if (a->value) {
          Store(v, *a->value);
        } else if (v.record) {
          if (a->expr->kind != sql::ExprKind::kName) throw wrong_arguments();
          Var* source = FindVar(a->expr->names.size() == 1 ? a->expr->names[0] : "", caller.scope);
          if (!source || !source->record) throw wrong_arguments();
          v.fields = source->fields;
        } else {
          Store(v, Eval(*a->expr, *a->owner, caller));
        }
      } else if (p.default_value) {
        Store(v, Eval(*p.default_value, f));
      } else {
        throw wrong_arguments();
      }
    } else if (!a) {
      throw wrong_arguments();
    }
    if (p.mode != Mode::kIn &&
        (!a || a->value ||
         (a->expr->kind != sql::ExprKind::kName && a->expr->kind != sql::ExprKind::kBind))) {
      throw CompileError(pos, ora::pls::NotAssignable());
    }
    params.vars.insert_or_assign(p.name, std::move(v));
  }
  Datum result;
  bool returned = false;
  f.return_value = &result;
  f.returned = &returned;
  ++call_depth_;
  try {
    ExecBlock(*sp.body, f, &params);
  } catch (...) {
    --call_depth_;
    throw;
  }
  --call_depth_;
  flow_label_.clear();
  if (sp.is_function && !returned) {
    throw ora::FunctionReturnedWithoutValue();
  }
  // OUT and IN OUT parameters go back to their actual arguments.
  for (std::size_t i = 0; i < sp.params.size(); ++i) {
    const Param& p = sp.params[i];
    if (p.mode == Mode::kIn) continue;
    const sql::Expr& e = *actual[i]->expr;
    Var& v = params.vars.at(p.name);
    if (v.record) {
      Var* target = e.names.size() == 1 ? FindVar(e.names[0], caller.scope) : nullptr;
      if (!target || !target->record) throw wrong_arguments();
      target->fields = v.fields;
      continue;
    }
    Target t;
    if (e.kind == sql::ExprKind::kBind) {
      t.bind = e.text;
    } else {
      t.name = e.names;
    }
    Assign(t, v.value, caller, pos);
  }
  if (!sp.is_function) return Datum{};
  Var r = MakeVar(sp.return_type, f, pos);
  Store(r, result);
  return r.value;
}

}  // namespace engine::plsql
