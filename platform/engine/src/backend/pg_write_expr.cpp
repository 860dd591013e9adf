// Expressions written for the server (pg_write.h): names, operators,
// Oracle's conversions between numbers, dates and texts, window clauses.
#include <cctype>
#include <cstring>

#include "backend/pg_write.h"
#include "functions/internal.h"
#include "ora_errors.h"
#include "rtl/utf8.h"
#include "sql/translator.h"

namespace engine::internal::pg {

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

std::string Writer::Padded(const Tx& t) {
  return "rpad((" + t.sql + ")::text, " + std::to_string(t.size) + ")";
}

Tx Writer::Converted(const Tx& v, Kind kind) const {
  if (v.kind == kind || v.kind == Kind::kUnknown || kind == Kind::kUnknown || v.null_literal) {
    return v;
  }
  Tx out = v;
  out.kind = kind;
  if (kind == Kind::kText && (v.kind == Kind::kNumber || v.kind == Kind::kDate)) {
    out.sql = AsText(v);
  } else if (kind == Kind::kNumber && v.kind == Kind::kText) {
    out.sql = ToNumber(v.sql);
  } else if (kind == Kind::kDate && v.kind == Kind::kText) {
    out.sql = NlsDate(v.sql);
  } else {
    out.kind = v.kind;  // the server's own types refuse it (ORA-00932)
  }
  return out;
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
          t.fixed = c.fixed && c.size > 0;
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
    unresolved = true;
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
      // NEXTVAL gives one value per row however often the row names it,
      // and CURRVAL beside it the same: numbered sites, a site not after the
      // last one drawn beginning the next row (ost.row_nextval).
      if (!sequences_drawn_) sequences_drawn_ = SequencesDrawn(env_.source, env_.current_schema);
      std::string key = schema + "." + seq;
      if (auto it = sequences_drawn_->find(key); it != sequences_drawn_->end() && it->second > 1) {
        return {"ost.row_nextval(" + name + ", " + std::to_string(++sequence_sites_[key]) + ")",
                Kind::kNumber};
      }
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
  bool null = false, fixed = false;
  const std::string& qualifier = n[n.size() - 2];
  bool found = false, matched = false;
  for (const Scope* s = &scope; s && !found; s = s->outer) {
    for (std::size_t i = 0; i < s->items.size() && !found; ++i) {
      const ScopeItem& item = s->items[i];
      if (item.exposed != qualifier) continue;
      found = true;
      Read(*s, i, e.outer_mark);
      for (const ColumnKind& c : item.columns) {
        if (c.name == last) {
          matched = true;
          kind = c.kind;
          size = c.size;
          null = c.null;
          fixed = c.fixed && c.size > 0;
        }
      }
    }
  }
  // A qualified name that names no column: a stored function without
  // arguments (NAVIR.PKG.F).
  if (!found && n.size() <= 3) {
    if (auto t = StoredFunctionCall(e, n, scope)) return *t;
  }
  if (!matched) unresolved = true;
  std::string out;
  // SCHEMA.TABLE.COLUMN is qualified by the table alone: the FROM entry
  // exposes the table's name.
  std::size_t first = n.size() > 2 ? n.size() - 2 : 0;
  for (std::size_t i = first; i < n.size(); ++i) out += (i > first ? "." : "") + Ident(n[i]);
  Tx t{out, kind};
  t.size = size;
  t.null_literal = null;
  t.fixed = fixed;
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
  // Oracle compares two CHAR values (columns, literals) blank-padded, a
  // CHAR and a VARCHAR2 as they are: the CHAR with its blanks.
  bool a_char = a.fixed || a.char_literal, b_char = b.fixed || b.char_literal;
  if (a.kind == Kind::kText && b.kind == Kind::kText && a_char != b_char) {
    if (a.fixed) a.sql = Padded(a);
    if (b.fixed) b.sql = Padded(b);
  } else if (a.char_literal && b.char_literal) {
    a.sql = "(" + a.sql + ")::bpchar";
    b.sql = "(" + b.sql + ")::bpchar";
  }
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
  if (format.kind == Kind::kText && IsLiteral(format.sql) &&
      format.sql.find_first_of("9") != std::string::npos) {
    // A number too wide for its model is all '#', one more than the model
    // has characters (the sign's place), FM or not.
    std::string model = format.sql.substr(1, format.sql.size() - 2);
    std::string bare;
    for (std::size_t i = 0; i < model.size(); ++i) {
      if (i + 1 < model.size() && std::toupper(static_cast<unsigned char>(model[i])) == 'F' &&
          std::toupper(static_cast<unsigned char>(model[i + 1])) == 'M') {
        ++i;
        continue;
      }
      bare += model[i];
    }
    out = "(SELECT CASE WHEN position('#' in r) > 0 THEN " +
          Literal(std::string(Utf8Chars(bare) + 1, '#')) + " ELSE r END FROM (SELECT " + out +
          " AS r) AS ost_number_text)";
  }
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
      // ost.date_check gives an RR year read from a text in full.
      bool four = starts("RRRR");
      out += (fill ? "FM" : "") + std::string(four || parse ? "YYYY" : "YY");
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
      // A literal pattern and escape are checked as the file reads them
      // (ORA-01424, ORA-01425).
      if (e.args.size() > 2 && e.args[1]->kind == ExprKind::kString &&
          e.args[2]->kind == ExprKind::kString) {
        detail::Like("", e.args[1]->text, e.args[2]->text);
      }
      std::string out = "(" + AsText(Expression(*e.args[0], scope)) +
                        (e.negated ? " NOT LIKE " : " LIKE ") + Expression(*e.args[1], scope).sql;
      // Oracle has no escape character unless ESCAPE names one.
      out += e.args.size() > 2 ? " ESCAPE " + Expression(*e.args[2], scope).sql : " ESCAPE ''";
      return {out + ")", Kind::kUnknown};
    }
    case ExprKind::kExists:
      return {"EXISTS (" + Query(*e.query, &scope, nullptr) + ")", Kind::kUnknown};
    case ExprKind::kSubquery: {
      // A one-block sub-query's value is of its column's kind.
      std::vector<std::string> names;
      std::vector<Kind> kinds;
      if (e.query->block) block_kinds_ = &kinds;
      std::string sql = "(" + Query(*e.query, &scope, &names) + ")";
      return {sql, kinds.size() == 1 ? kinds[0] : Kind::kUnknown};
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
      // Oracle trims one character: a longer literal is refused as written.
      if (e.args.size() > 1 && e.args[1]->kind == ExprKind::kString &&
          rtl::Utf8Length(e.args[1]->text) > 1) {
        throw ora::ByCode(30001);
      }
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

}  // namespace engine::internal::pg
