// Expressions: operators, conditions, CASE, sub-queries and the ORDER BY
// list, each typed as Oracle types it (see translate.h).
#include <cstdio>

#include "ora_errors.h"
#include "sql/translate.h"

namespace engine::internal::translate {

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
        throw ora::LiteralDoesNotMatchFormat();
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
      return Comparison(e, scope);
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
    case ExprKind::kCase:
      return Case(e, scope);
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

// a op b for a comparison operator (=, <>, <, ...): a text meeting a number
// or a date is converted to it, two CHARs compare blank-padded.
Tx Translator::Comparison(const Expr& e, Scope& scope) {
  Tx a = Expression(*e.args[0], scope);
  Tx b = Expression(*e.args[1], scope);
  if (a.type.type == OraType::kBlob || b.type.type == OraType::kBlob) {
    // RAWs compare byte by byte; a text meeting one is read as hex digits.
    Tx& other = a.type.type == OraType::kBlob ? b : a;
    if (IsText(other.type) && !other.null_literal) {
      other.sql = "ora_hextoraw(" + other.sql + ")";
      other.type = TextType(2000, OraType::kBlob);
    }
    if (other.type.type != OraType::kBlob && !other.null_literal) throw ora::InconsistentTypes();
  }
  CoercePair(a, b);
  if (a.type.type == OraType::kChar && b.type.type == OraType::kChar) {
    // Two CHAR values (columns or literals) compare blank-padded.
    a.sql = "rtrim(" + a.sql + ", ' ')";
    b.sql = "rtrim(" + b.sql + ", ' ')";
  }
  Tx t;
  t.sql = "(" + a.sql + " " + e.text + " " + b.sql + ")";
  t.type = Computed(NumberType());
  return t;
}

// CASE [operand] WHEN ... THEN ... [ELSE ...] END, typed by its first
// result that is not NULL; a text result is as wide as its widest text
// result, as Oracle describes it.
Tx Translator::Case(const Expr& e, Scope& scope) {
  Tx t;
  std::size_t i = 0;
  std::optional<Tx> operand;
  if (e.has_operand) operand = Expression(*e.args[i++], scope);
  std::size_t pairs_end = e.args.size() - (e.has_else ? 1 : 0);
  std::vector<std::pair<std::string, Tx>> branches;
  // Oracle wants one type family of the operand and the WHEN values, and
  // one of the results. A bind is converted as before (its type is only the
  // value's, which a PL/SQL caller may not have chosen).
  std::optional<Tx> result;
  auto typed = [](std::optional<Tx>& first, const Tx& v, const Expr& x) {
    if (x.kind == ExprKind::kBind || v.null_literal) return;
    if (first) {
      RequireSameFamily(*first, v);
    } else {
      first = v;
    }
  };
  std::optional<Tx> compared;
  if (operand) typed(compared, *operand, *e.args[0]);
  for (; i + 1 < pairs_end + 1 && i < pairs_end; i += 2) {
    std::string when;
    if (operand) {
      Tx left = *operand;
      Tx value = Expression(*e.args[i], scope);
      typed(compared, value, *e.args[i]);
      CoercePair(left, value);
      when = left.sql + " = " + value.sql;
    } else {
      when = Condition(*e.args[i], scope);
    }
    Tx then = Expression(*e.args[i + 1], scope);
    typed(result, then, *e.args[i + 1]);
    branches.emplace_back(when, then);
  }
  std::optional<Tx> otherwise;
  if (e.has_else) {
    otherwise = Expression(*e.args.back(), scope);
    typed(result, *otherwise, *e.args.back());
  }
  std::optional<ColumnDesc> result_type;
  for (const auto& branch : branches) {
    if (!result_type && !branch.second.null_literal) result_type = branch.second.type;
  }
  if (!result_type && otherwise && !otherwise->null_literal) result_type = otherwise->type;
  ColumnDesc rt = result_type ? *result_type : TextType(0);
  if (IsText(rt)) {
    for (const auto& branch : branches) {
      if (IsText(branch.second.type)) rt.size = std::max(rt.size, branch.second.type.size);
    }
    if (otherwise && IsText(otherwise->type)) rt.size = std::max(rt.size, otherwise->type.size);
  }
  std::string s = "CASE";
  for (auto& [when, then] : branches) s += " WHEN " + when + " THEN " + ConvertTo(then, rt);
  if (otherwise) s += " ELSE " + ConvertTo(*otherwise, rt);
  t.sql = s + " END";
  t.type = Computed(rt);
  if (IsText(t.type)) t.type.type = OraType::kVarchar2;
  return t;
}

namespace {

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

}  // namespace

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
    if (IsDate(acc.type) && IsDate(b.type)) {
      if (op == "+") throw ora::DatePlusDate();
      acc.sql = "ora_date_diff(" + acc.sql + ", " + b.sql + ")";
      acc.type = Computed(NumberType());
    } else if (IsDate(acc.type)) {
      std::string days = ToNumberSql(b);
      acc.sql = "ora_date_add(" + acc.sql + ", " + (op == "-" ? "(- " + days + ")" : days) + ")";
      acc.type = Computed(DateType());
    } else if (op == "+") {
      acc.sql = "ora_date_add(" + b.sql + ", " + ToNumberSql(acc) + ")";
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
        throw ora::OrderByItemNumber();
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

}  // namespace engine::internal::translate
