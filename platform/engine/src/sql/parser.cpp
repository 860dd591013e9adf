// The recursive-descent parser of Oracle SQL (see parser.h).
#include "sql/parser.h"

#include "sql/parse.h"
#include "sql/shape.h"

namespace engine::sql::parsing {

const std::set<std::string>& Reserved() {
  static const std::set<std::string> words = {
      "ALL",    "AND",       "AS",      "ASC",       "BETWEEN", "BY",      "CONNECT",   "CROSS",
      "DESC",   "DISTINCT",  "ELSE",    "END",       "EXCEPT",  "EXISTS",  "FETCH",     "FOR",
      "FROM",   "FULL",      "GROUP",   "HAVING",    "IN",      "INNER",   "INTERSECT", "INTO",
      "IS",     "JOIN",      "LEFT",    "LIKE",      "MINUS",   "NATURAL", "NOT",       "NULL",
      "NULLS",  "ON",        "OR",      "ORDER",     "OUTER",   "RIGHT",   "SELECT",    "SET",
      "START",  "THEN",      "UNION",   "USING",     "VALUES",  "WHEN",    "WHERE",     "WITH",
      "OFFSET", "RETURNING", "LOG",     "PARTITION", "WITHIN",  "OVER",    "KEEP",      "ESCAPE",
      "MODEL",  "PIVOT",     "UNPIVOT", "SAMPLE",    "NOWAIT",  "WAIT",    "OF",        "SKIP"};
  return words;
}

long long IntegerLiteral(const std::string& text, long long max) {
  try {
    long long v = std::stoll(text);
    if (v <= max) return v;
  } catch (const std::logic_error&) {
  }
  throw ora::NumericOverflow();
}

// ---------------------------------------------------------------------------
// Statements

Statement Parser::ParseStatement() {
  if (AtEnd()) throw ora::InvalidSql();
  Statement st;
  if (AtQueryStart()) {
    st.kind = StmtKind::kQuery;
    st.query = ParseQuery();
    // FOR UPDATE [OF ...] [NOWAIT | WAIT n]: the server locks the rows it
    // reads, the file locks itself whole (OF names nothing more).
    if (AcceptWord("FOR")) {
      ExpectWord("UPDATE");
      st.for_update = true;
      if (AcceptWord("OF")) {
        ParseDottedName();
        while (AcceptOp(",")) ParseDottedName();
      }
      if (AcceptWord("NOWAIT")) {
        st.lock_wait = 0;
      } else if (AcceptWord("WAIT")) {
        st.lock_wait = ParseInt();
      }
    }
    ExpectEnd();
    return st;
  }
  const Token& first = Peek();
  if (first.kind != Token::Kind::kIdent) throw ora::InvalidSql();
  const std::string& w = first.text;
  if (w == "INSERT") return ParseInsert();
  if (w == "UPDATE") return ParseUpdate();
  if (w == "DELETE") return ParseDelete();
  if (w == "MERGE") return ParseMerge();
  if (w == "CREATE") return ParseCreate();
  if (w == "DROP") return ParseDrop();
  if (w == "ALTER") return ParseAlter();
  if (w == "SET") return ParseSetRole();
  if (w == "GRANT") return ParseGrant();
  if (w == "DECLARE" || w == "BEGIN") {
    st.kind = StmtKind::kBlock;
    return st;
  }
  if (w == "COMMIT") {
    ++pos_;
    AcceptWord("WORK");
    ExpectEnd();
    st.kind = StmtKind::kCommit;
    return st;
  }
  if (w == "ROLLBACK") {
    ++pos_;
    AcceptWord("WORK");
    st.kind = StmtKind::kRollback;
    if (AcceptWord("TO")) {
      AcceptWord("SAVEPOINT");
      st.savepoint = ExpectIdent();
    }
    ExpectEnd();
    return st;
  }
  if (w == "SAVEPOINT") {
    ++pos_;
    st.kind = StmtKind::kSavepoint;
    st.savepoint = ExpectIdent();
    ExpectEnd();
    return st;
  }
  throw ora::InvalidSql();
}

std::vector<std::string> Parser::ParseNameList() {
  std::vector<std::string> names;
  ExpectOp("(");
  do {
    names.push_back(ExpectIdent());
  } while (AcceptOp(","));
  ExpectOp(")");
  return names;
}

Statement Parser::ParseInsert() {
  Statement st;
  st.kind = StmtKind::kInsert;
  ++pos_;
  ExpectWord("INTO");
  st.object = ParseDottedName();
  if (IsName() && !IsWord("VALUES")) st.alias = ExpectIdent();
  if (IsOp("(") && !AtQueryStart()) st.columns = ParseNameList();
  if (AcceptWord("VALUES")) {
    ExpectOp("(");
    do {
      st.values.push_back(ParseExpr());
    } while (AcceptOp(","));
    ExpectOp(")");
  } else if (AtQueryStart()) {
    st.query = ParseQuery();
  } else {
    throw ora::MissingKeyword();
  }
  ExpectEnd();
  return st;
}

std::vector<SetClause> Parser::ParseSetList() {
  std::vector<SetClause> sets;
  do {
    SetClause clause;
    if (IsOp("(")) {
      clause.columns = ParseNameList();
    } else {
      Name col = ParseDottedName();
      clause.columns.push_back(col.back());
    }
    ExpectOp("=");
    clause.value = ParseExpr();
    sets.push_back(std::move(clause));
  } while (AcceptOp(","));
  return sets;
}

Statement Parser::ParseUpdate() {
  Statement st;
  st.kind = StmtKind::kUpdate;
  ++pos_;
  st.object = ParseDottedName();
  if (IsName()) st.alias = ExpectIdent();
  ExpectWord("SET");
  st.sets = ParseSetList();
  if (AcceptWord("WHERE")) st.where = ParseExpr();
  ExpectEnd();
  return st;
}

Statement Parser::ParseDelete() {
  Statement st;
  st.kind = StmtKind::kDelete;
  ++pos_;
  AcceptWord("FROM");
  st.object = ParseDottedName();
  if (IsName()) st.alias = ExpectIdent();
  if (AcceptWord("WHERE")) st.where = ParseExpr();
  ExpectEnd();
  return st;
}

Statement Parser::ParseMerge() {
  Statement st;
  st.kind = StmtKind::kMerge;
  ++pos_;
  ExpectWord("INTO");
  auto m = std::make_unique<MergeStmt>();
  m->target = ParseDottedName();
  if (IsName()) m->target_alias = ExpectIdent();
  ExpectWord("USING");
  m->source = ParseTablePrimary();
  ExpectWord("ON");
  ExpectOp("(");
  m->on = ParseExpr();
  ExpectOp(")");
  while (AcceptWord("WHEN")) {
    bool matched = !AcceptWord("NOT");
    ExpectWord("MATCHED");
    ExpectWord("THEN");
    if (matched) {
      ExpectWord("UPDATE");
      ExpectWord("SET");
      m->update_sets = ParseSetList();
      if (AcceptWord("WHERE")) m->update_where = ParseExpr();
    } else {
      ExpectWord("INSERT");
      if (IsOp("(")) m->insert_columns = ParseNameList();
      ExpectWord("VALUES");
      ExpectOp("(");
      do {
        m->insert_values.push_back(ParseExpr());
      } while (AcceptOp(","));
      ExpectOp(")");
    }
  }
  ExpectEnd();
  st.merge = std::move(m);
  return st;
}

TypeSpec Parser::ParseType() {
  TypeSpec t;
  t.name = ExpectIdent();
  if (t.name == "LONG" && AcceptWord("RAW")) t.name = "BLOB";
  if (t.name == "DOUBLE") {
    ExpectWord("PRECISION");
    t.name = "FLOAT";
  }
  if (AcceptOp("(")) {
    if (AcceptOp("*")) {
      t.precision = 0;
    } else {
      int first = ParseInt();
      if (t.name == "NUMBER" || t.name == "NUMERIC" || t.name == "DECIMAL" || t.name == "FLOAT") {
        t.precision = first;
      } else {
        t.size = first;
      }
    }
    if (AcceptOp(",")) {
      t.scale = static_cast<int>(ParseSignedInteger());
      t.has_scale = true;
    }
    AcceptWord("BYTE") || AcceptWord("CHAR");
    ExpectOp(")");
  }
  if (t.name == "VARCHAR") t.name = "VARCHAR2";
  if (t.name == "INTEGER" || t.name == "INT" || t.name == "SMALLINT") {
    t.name = "NUMBER";
    t.precision = 38;
    t.scale = 0;
    t.has_scale = true;
  }
  if (t.name == "NUMERIC" || t.name == "DECIMAL") t.name = "NUMBER";
  if (t.name == "FLOAT" || t.name == "REAL") {
    t.name = "NUMBER";
    t.precision = 0;
  }
  if (t.name == "CHAR" && t.size == 0) t.size = 1;
  if (t.name == "VARCHAR2" && t.size == 0) throw ora::MissingLeftParenthesis();
  static const std::set<std::string> known = {"VARCHAR2",  "CHAR", "NUMBER",    "DATE",
                                              "BLOB",      "CLOB", "NVARCHAR2", "NCHAR",
                                              "TIMESTAMP", "RAW",  "LONG"};
  if (!known.count(t.name)) throw ora::InvalidDatatype();
  if (t.name == "NVARCHAR2") t.name = "VARCHAR2";
  if (t.name == "NCHAR") t.name = "CHAR";
  if (t.name == "TIMESTAMP") t.name = "DATE";
  if (t.name == "RAW") t.name = "BLOB";
  if (t.name == "LONG") t.name = "CLOB";
  return t;
}

ConstraintDef Parser::ParseConstraintBody(std::string name) {
  ConstraintDef c;
  c.name = std::move(name);
  if (AcceptWord("PRIMARY")) {
    ExpectWord("KEY");
    c.kind = 'P';
    c.columns = ParseNameList();
  } else if (AcceptWord("UNIQUE")) {
    c.kind = 'U';
    c.columns = ParseNameList();
  } else if (AcceptWord("CHECK")) {
    c.kind = 'C';
    ExpectOp("(");
    std::size_t begin = Peek().begin;
    c.check = ParseExpr();
    c.check_text = SourceText(begin, tokens_[pos_ - 1].end);
    ExpectOp(")");
  } else if (AcceptWord("FOREIGN")) {
    ExpectWord("KEY");
    c.kind = 'R';
    c.columns = ParseNameList();
    ExpectWord("REFERENCES");
    c.ref_table = ParseDottedName();
    if (IsOp("(")) c.ref_columns = ParseNameList();
    if (AcceptWord("ON")) {
      ExpectWord("DELETE");
      if (AcceptWord("CASCADE")) {
        c.on_delete_cascade = true;
      } else {
        ExpectWord("SET");
        ExpectWord("NULL");
        throw ora::Unimplemented("ON DELETE SET NULL");
      }
    }
  } else {
    throw ora::MissingKeyword();
  }
  // USING INDEX ..., ENABLE, DEFERRABLE ...: storage words without effect here.
  while (AcceptWord("ENABLE") || AcceptWord("VALIDATE") || AcceptWord("NOVALIDATE")) {
  }
  if (AcceptWord("USING")) {
    ExpectWord("INDEX");
    while (!AtEnd() && !IsOp(",") && !IsOp(")")) ++pos_;
  }
  return c;
}

Statement Parser::ParseCreateTable(bool temporary) {
  Statement st;
  st.kind = StmtKind::kCreateTable;
  st.temporary = temporary;
  st.object = ParseDottedName();
  if (AcceptWord("AS")) {
    st.query = ParseQuery();
    ExpectEnd();
    return st;
  }
  ExpectOp("(");
  do {
    if (IsWord("CONSTRAINT") || IsWord("PRIMARY") || IsWord("UNIQUE") || IsWord("CHECK") ||
        IsWord("FOREIGN")) {
      std::string name;
      if (AcceptWord("CONSTRAINT")) name = ExpectIdent();
      st.constraints.push_back(ParseConstraintBody(std::move(name)));
      continue;
    }
    ColumnDef col;
    col.name = ExpectIdent();
    col.type = ParseType();
    while (true) {
      if (AcceptWord("DEFAULT")) {
        std::size_t begin = Peek().begin;
        ParseExpr();
        col.default_text = SourceText(begin, tokens_[pos_ - 1].end);
        continue;
      }
      std::string cname;
      if (AcceptWord("CONSTRAINT")) cname = ExpectIdent();
      if (AcceptWord("NOT")) {
        ExpectWord("NULL");
        col.not_null = true;
      } else if (AcceptWord("NULL")) {
      } else if (IsWord("PRIMARY") || IsWord("UNIQUE") || IsWord("CHECK") || IsWord("REFERENCES")) {
        ConstraintDef c;
        if (AcceptWord("REFERENCES")) {
          c.name = cname;
          c.kind = 'R';
          c.ref_table = ParseDottedName();
          if (IsOp("(")) c.ref_columns = ParseNameList();
          if (AcceptWord("ON")) {
            ExpectWord("DELETE");
            ExpectWord("CASCADE");
            c.on_delete_cascade = true;
          }
        } else if (IsWord("CHECK")) {
          c = ParseConstraintBody(cname);
        } else {
          c.name = cname;
          c.kind = AcceptWord("UNIQUE") ? 'U' : 'P';
          if (c.kind == 'P') {
            ExpectWord("PRIMARY");
            ExpectWord("KEY");
          }
        }
        if (c.columns.empty()) c.columns.push_back(col.name);
        st.constraints.push_back(std::move(c));
      } else if (!cname.empty()) {
        throw ora::MissingKeyword();
      } else {
        break;
      }
    }
    st.column_defs.push_back(std::move(col));
  } while (AcceptOp(","));
  ExpectOp(")");
  if (AcceptWord("ON")) {
    ExpectWord("COMMIT");
    if (AcceptWord("DELETE")) {
      st.on_commit_delete = true;
    } else {
      ExpectWord("PRESERVE");
    }
    ExpectWord("ROWS");
  } else if (temporary) {
    st.on_commit_delete = true;  // Oracle's default for temporary tables
  }
  // Storage clauses (TABLESPACE x, PCTFREE n, ...) have no meaning here.
  while (AcceptWord("TABLESPACE") || AcceptWord("PCTFREE") || AcceptWord("INITRANS") ||
         AcceptWord("LOGGING") || AcceptWord("NOLOGGING")) {
    if (!AtEnd() && !IsWord("TABLESPACE")) {
      if (Peek().kind == Token::Kind::kIdent || Peek().kind == Token::Kind::kNumber) ++pos_;
    }
  }
  ExpectEnd();
  return st;
}

Statement Parser::ParseCreate() {
  ++pos_;
  bool or_replace = false;
  if (AcceptWord("OR")) {
    ExpectWord("REPLACE");
    or_replace = true;
  }
  Statement st;
  if (IsWord("PACKAGE") || IsWord("PROCEDURE") || IsWord("FUNCTION") || IsWord("TRIGGER") ||
      IsWord("TYPE")) {
    st.kind = StmtKind::kBlock;
    st.creates_unit = true;
    return st;
  }
  if (AcceptWord("GLOBAL")) {
    ExpectWord("TEMPORARY");
    ExpectWord("TABLE");
    return ParseCreateTable(true);
  }
  if (AcceptWord("TABLE")) return ParseCreateTable(false);
  if (AcceptWord("FORCE") || IsWord("VIEW")) {
    ExpectWord("VIEW");
    st.kind = StmtKind::kCreateView;
    st.or_replace = or_replace;
    st.object = ParseDottedName();
    if (IsOp("(")) st.columns = ParseNameList();
    ExpectWord("AS");
    st.query = ParseQuery();
    if (AcceptWord("WITH")) {
      if (!AcceptWord("READ")) throw ora::Unimplemented("WITH CHECK OPTION");
      ExpectWord("ONLY");
    }
    ExpectEnd();
    return st;
  }
  if (AcceptWord("SEQUENCE")) {
    st.kind = StmtKind::kCreateSequence;
    st.object = ParseDottedName();
    while (!AtEnd()) {
      if (AcceptWord("START")) {
        ExpectWord("WITH");
        st.seq_start = ParseSignedInteger();
        st.seq_has_start = true;
      } else if (AcceptWord("INCREMENT")) {
        ExpectWord("BY");
        st.seq_increment = ParseSignedInteger();
        if (st.seq_increment == 0) throw ora::SequenceIncrementZero();
      } else if (AcceptWord("MINVALUE")) {
        st.seq_min = ParseSignedInteger();
        st.seq_has_min = true;
      } else if (AcceptWord("MAXVALUE")) {
        st.seq_max = ParseSignedInteger();
        st.seq_has_max = true;
      } else if (AcceptWord("CYCLE")) {
        st.seq_cycle = true;
      } else if (AcceptWord("CACHE")) {
        st.seq_cache = ParseInt();
        if (st.seq_cache < 2) throw ora::SequenceCacheTooSmall();
      } else if (AcceptWord("NOCACHE")) {
        st.seq_cache = 1;
      } else if (AcceptWord("NOMINVALUE") || AcceptWord("NOMAXVALUE") || AcceptWord("NOCYCLE") ||
                 AcceptWord("ORDER") || AcceptWord("NOORDER")) {
      } else {
        throw ora::NotProperlyEnded();
      }
    }
    return st;
  }
  if (AcceptWord("UNIQUE")) {
    st.unique = true;
    if (!IsWord("INDEX")) throw ora::MissingKeyword();
  }
  if (AcceptWord("INDEX")) {
    st.kind = StmtKind::kCreateIndex;
    st.object = ParseDottedName();
    ExpectWord("ON");
    st.index_table = ParseDottedName();
    ExpectOp("(");
    do {
      st.columns.push_back(ExpectIdent());
      AcceptWord("ASC") || AcceptWord("DESC");
    } while (AcceptOp(","));
    ExpectOp(")");
    while (!AtEnd()) ++pos_;  // TABLESPACE and storage clauses
    return st;
  }
  if (AcceptWord("USER") || IsWord("ROLE")) {
    bool role = AcceptWord("ROLE");
    st.kind = role ? StmtKind::kCreateRole : StmtKind::kCreateUser;
    st.object = {ExpectIdent()};
    if (AcceptWord("IDENTIFIED")) {
      ExpectWord("BY");
      st.password = ExpectPassword();
      st.has_password = true;
    } else if (!role || !AcceptWord("NOT")) {
      if (!role) throw ora::MissingKeyword();
    } else {
      ExpectWord("IDENTIFIED");
    }
    // DEFAULT TABLESPACE x, TEMPORARY TABLESPACE y, QUOTA ...: no storage
    // here; ACCOUNT LOCK or UNLOCK is kept.
    while (!AtEnd()) {
      if (!role && AcceptWord("ACCOUNT")) {
        if (AcceptWord("LOCK")) {
          st.account_locked = true;
        } else {
          ExpectWord("UNLOCK");
          st.account_locked = false;
        }
        continue;
      }
      ++pos_;
    }
    return st;
  }
  if (IsWord("SYNONYM") || IsWord("PUBLIC")) throw ora::Unimplemented("CREATE SYNONYM");
  throw ora::InvalidSql();
}

Statement Parser::ParseDrop() {
  ++pos_;
  Statement st;
  st.kind = StmtKind::kDrop;
  const Token& t = Peek();
  if (t.kind != Token::Kind::kIdent) throw ora::InvalidSql();
  st.drop_kind = t.text;
  static const std::set<std::string> kinds = {"TABLE", "VIEW", "SEQUENCE", "INDEX", "USER", "ROLE"};
  if (st.drop_kind == "PACKAGE" || st.drop_kind == "PROCEDURE" || st.drop_kind == "FUNCTION" ||
      st.drop_kind == "TRIGGER") {
    st.kind = StmtKind::kBlock;
    return st;
  }
  if (!kinds.count(st.drop_kind)) throw ora::InvalidSql();
  ++pos_;
  st.object = ParseDottedName();
  if (AcceptWord("CASCADE")) {
    AcceptWord("CONSTRAINTS");
    st.cascade = true;
  }
  AcceptWord("PURGE");
  ExpectEnd();
  return st;
}

Statement Parser::ParseAlter() {
  ++pos_;
  Statement st;
  if (AcceptWord("SESSION")) {
    st.kind = StmtKind::kAlterSession;
    ExpectWord("SET");
    st.session_param = ExpectIdent();
    ExpectOp("=");
    const Token& v = Peek();
    if (v.kind == Token::Kind::kEnd) throw ora::MissingExpression();
    st.session_value = v.text;
    ++pos_;
    ExpectEnd();
    return st;
  }
  if (AcceptWord("USER")) {
    st.kind = StmtKind::kAlterUser;
    st.object = {ExpectIdent()};
    ExpectWord("IDENTIFIED");
    ExpectWord("BY");
    st.password = ExpectPassword();
    st.has_password = true;
    ExpectEnd();
    return st;
  }
  throw ora::Unimplemented("ALTER");
}

Statement Parser::ParseSetRole() {
  ++pos_;
  ExpectWord("ROLE");
  Statement st;
  st.kind = StmtKind::kSetRole;
  if (AcceptWord("NONE")) {
    st.role_none = true;
    ExpectEnd();
    return st;
  }
  do {
    st.role_names.push_back(ExpectIdent());
    std::string password;
    if (AcceptWord("IDENTIFIED")) {
      ExpectWord("BY");
      password = ExpectPassword();
    }
    st.role_passwords.push_back(std::move(password));
  } while (AcceptOp(","));
  ExpectEnd();
  return st;
}

Statement Parser::ParseGrant() {
  // Privileges are not enforced (the shell and the host check none), so a
  // GRANT is read for its syntax and recorded as done.
  ++pos_;
  Statement st;
  st.kind = StmtKind::kGrant;
  while (!AtEnd() && !IsWord("TO")) ++pos_;
  ExpectWord("TO");
  if (AtEnd()) throw ora::MissingExpression();
  while (!AtEnd()) ++pos_;
  return st;
}

}  // namespace engine::sql::parsing

namespace engine::sql {

using parsing::Parser;

Statement Parse(std::string_view sql) {
  Parser parser(sql);
  Statement st = parser.ParseStatement();
  CheckShape(st);
  return st;
}

ExprPtr ParseExpression(std::string_view sql) {
  Parser parser(sql);
  return parser.ParseStandaloneExpr();
}

ExprPtr ParseExpressionTokens(std::string_view sql, std::vector<Token> tokens,
                              std::size_t* consumed) {
  Parser parser(sql, std::move(tokens));
  return parser.ParseLeadingExpr(consumed);
}

}  // namespace engine::sql
