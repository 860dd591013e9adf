// Queries, select blocks, ORDER BY lists and FROM items (see parse.h).
#include "sql/parse.h"

namespace engine::sql::parsing {

// ---------------------------------------------------------------------------
// Queries

QueryPtr Parser::ParseQuery() {
  std::vector<WithItem> with;
  if (AcceptWord("WITH")) {
    do {
      WithItem item;
      item.name = ExpectIdent();
      if (IsOp("(")) item.columns = ParseNameList();
      ExpectWord("AS");
      ExpectOp("(");
      item.query = ParseQuery();
      ExpectOp(")");
      if (IsWord("SEARCH")) throw ora::Unimplemented("SEARCH clause of a recursive WITH");
      if (AcceptWord("CYCLE")) {
        do {
          item.cycle_columns.push_back(ExpectIdent());
        } while (AcceptOp(","));
        ExpectWord("SET");
        item.cycle_mark = ExpectIdent();
        ExpectWord("TO");
        auto literal = [&] {
          if (Peek().kind != Token::Kind::kString) throw ora::MissingExpression();
          return tokens_[pos_++].text;
        };
        item.cycle_value = literal();
        ExpectWord("DEFAULT");
        item.cycle_default = literal();
      }
      with.push_back(std::move(item));
    } while (AcceptOp(","));
  }
  QueryPtr first = ParseQueryTerm();
  QueryPtr result;
  if (IsWord("UNION") || IsWord("INTERSECT") || IsWord("MINUS") || IsWord("EXCEPT")) {
    result = std::make_unique<Query>();
    result->terms.push_back(std::move(first));
    while (true) {
      SetOp op;
      if (AcceptWord("UNION")) {
        op = AcceptWord("ALL") ? SetOp::kUnionAll : SetOp::kUnion;
      } else if (AcceptWord("INTERSECT")) {
        op = SetOp::kIntersect;
      } else if (AcceptWord("MINUS") || AcceptWord("EXCEPT")) {
        op = SetOp::kMinus;
      } else {
        break;
      }
      result->ops.push_back(op);
      result->terms.push_back(ParseQueryTerm());
    }
  } else {
    result = std::move(first);
  }
  if (IsWord("ORDER")) {
    if (!result->order_by.empty()) {
      // "(SELECT ... ORDER BY x) ORDER BY y": the outer order wins.
      auto wrapper = std::make_unique<Query>();
      wrapper->terms.push_back(std::move(result));
      result = std::move(wrapper);
    }
    ++pos_;
    ExpectWord("BY");
    result->order_by = ParseOrderList();
  }
  if (!with.empty()) {
    if (!result->with.empty()) throw ora::Unimplemented("nested WITH");
    result->with = std::move(with);
  }
  return result;
}

QueryPtr Parser::ParseQueryTerm() {
  if (AcceptOp("(")) {
    QueryPtr q = ParseQuery();
    ExpectOp(")");
    return q;
  }
  auto q = std::make_unique<Query>();
  q->block = ParseSelectBlock();
  return q;
}

std::vector<OrderItem> Parser::ParseOrderList() {
  std::vector<OrderItem> items;
  do {
    OrderItem item;
    item.expr = ParseExpr();
    if (AcceptWord("DESC")) {
      item.descending = true;
    } else {
      AcceptWord("ASC");
    }
    if (AcceptWord("NULLS")) {
      if (AcceptWord("FIRST")) {
        item.nulls = NullsOrder::kFirst;
      } else {
        ExpectWord("LAST");
        item.nulls = NullsOrder::kLast;
      }
    }
    items.push_back(std::move(item));
  } while (AcceptOp(","));
  return items;
}

std::unique_ptr<SelectBlock> Parser::ParseSelectBlock() {
  if (!AcceptWord("SELECT")) throw ora::InvalidSql();
  auto block = std::make_unique<SelectBlock>();
  if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) {
    block->distinct = true;
  } else {
    AcceptWord("ALL");
  }
  do {
    SelectItem item;
    if (IsOp("*")) {
      item.expr = Make(ExprKind::kStar, Peek().begin);
      ++pos_;
      Finish(*item.expr);
    } else if ((Peek().kind == Token::Kind::kIdent || Peek().kind == Token::Kind::kQuotedIdent) &&
               IsOp(".", 1) && IsOp("*", 2)) {
      item.expr = Make(ExprKind::kStar, Peek().begin);
      item.expr->names.push_back(ExpectIdent());
      pos_ += 2;
      Finish(*item.expr);
    } else if ((Peek().kind == Token::Kind::kIdent || Peek().kind == Token::Kind::kQuotedIdent) &&
               IsOp(".", 1) && IsOp(".", 3) && IsOp("*", 4)) {
      item.expr = Make(ExprKind::kStar, Peek().begin);
      item.expr->names.push_back(ExpectIdent());
      ++pos_;
      item.expr->names.push_back(ExpectIdent());
      pos_ += 2;
      Finish(*item.expr);
    } else {
      item.expr = ParseExpr();
      if (AcceptWord("AS")) {
        item.alias = ExpectIdent();
        item.has_alias = true;
      } else if (IsName()) {
        item.alias = ExpectIdent();
        item.has_alias = true;
      }
    }
    block->items.push_back(std::move(item));
  } while (AcceptOp(","));
  if (!AcceptWord("FROM")) {
    if (IsWord("INTO")) throw ora::MissingKeyword();
    throw ora::FromNotFound();
  }
  do {
    block->from.push_back(ParseFromItem());
  } while (AcceptOp(","));
  if (AcceptWord("WHERE")) block->where = ParseExpr();
  if (IsWord("CONNECT") || IsWord("START")) throw ora::Unimplemented("CONNECT BY");
  if (AcceptWord("GROUP")) {
    ExpectWord("BY");
    do {
      block->group_by.push_back(ParseExpr());
    } while (AcceptOp(","));
  }
  if (AcceptWord("HAVING")) block->having = ParseExpr();
  return block;
}

std::string Parser::ParseOptionalAlias(bool allow_as) {
  if (allow_as && AcceptWord("AS")) return ExpectIdent();
  if (IsName()) return ExpectIdent();
  return {};
}

TableRefPtr Parser::ParseTablePrimary() {
  auto ref = std::make_unique<TableRef>();
  if (IsOp("(")) {
    if (AtQueryStart()) {
      ++pos_;
      ref->kind = TableRef::Kind::kSubquery;
      ref->query = ParseQuery();
      ExpectOp(")");
    } else {
      ++pos_;
      TableRefPtr inner = ParseFromItem();
      ExpectOp(")");
      return inner;
    }
  } else {
    ref->kind = TableRef::Kind::kTable;
    ref->name = ParseDottedName();
  }
  ref->alias = ParseOptionalAlias(false);
  return ref;
}

TableRefPtr Parser::ParseFromItem() {
  TableRefPtr left = ParseTablePrimary();
  while (true) {
    JoinType type = JoinType::kNone;
    if (AcceptWord("JOIN")) {
      type = JoinType::kInner;
    } else if (AcceptWord("INNER")) {
      ExpectWord("JOIN");
      type = JoinType::kInner;
    } else if (AcceptWord("CROSS")) {
      ExpectWord("JOIN");
      type = JoinType::kCross;
    } else if (IsWord("LEFT") || IsWord("RIGHT") || IsWord("FULL")) {
      std::string w = Peek().text;
      ++pos_;
      AcceptWord("OUTER");
      ExpectWord("JOIN");
      type = w == "LEFT" ? JoinType::kLeft : w == "RIGHT" ? JoinType::kRight : JoinType::kFull;
    } else if (IsWord("NATURAL")) {
      throw ora::Unimplemented("NATURAL JOIN");
    } else {
      break;
    }
    auto join = std::make_unique<TableRef>();
    join->kind = TableRef::Kind::kJoin;
    join->join = type;
    join->left = std::move(left);
    join->right = ParseTablePrimary();
    if (type != JoinType::kCross) {
      if (AcceptWord("ON")) {
        join->on = ParseExpr();
      } else if (AcceptWord("USING")) {
        join->using_columns = ParseNameList();
      } else {
        throw ora::MissingKeyword();
      }
    }
    left = std::move(join);
  }
  return left;
}

}  // namespace engine::sql::parsing
