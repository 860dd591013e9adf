// Queries: FROM items, select blocks, compound queries and the data
// dictionary views (see translate.h).
#include <algorithm>

#include "ora_errors.h"
#include "sql/parser.h"
#include "sql/recursive_with.h"
#include "sql/translate.h"

namespace engine::internal::translate {

namespace {

// --- the data dictionary ----------------------------------------------------

struct DictionaryView {
  // A complete SELECT, which FromItem wraps in parentheses as a derived table.
  std::string sql;
  // One description for each select item of `sql`, in the same order and under the same name.
  std::vector<ColumnDesc> columns;
};

// The dictionary views ALL_TABLES, ALL_TAB_COLUMNS, ALL_OBJECTS,
// ALL_SEQUENCES, ALL_TRIGGERS, ALL_ERRORS and ALL_ARGUMENTS, and their USER_ forms (the
// connected user's objects, without the owner column), with Oracle's column names: queries of
// the engine's catalog tables, and of ost_dictionary for what lives outside them (the sequence
// file, the stored program units, their errors and arguments). nullopt for another name.
std::optional<DictionaryView> Dictionary(const std::string& name, const std::string& user) {
  bool own = name.rfind("USER_", 0) == 0;
  if (!own && name.rfind("ALL_", 0) != 0) return std::nullopt;
  // Cuts the prefix, so that ALL_TABLES and USER_TABLES both become TABLES and share one
  // definition.
  std::string view = name.substr(own ? 5 : 4);
  // The first entry of each list must be the owner column, because the USER_ form drops the entry
  // at index 0 whatever it is called.
  struct Column {
    const char* name;
    const char* sql;
    int size;  // 0: NUMBER
  };
  std::vector<Column> columns;
  // `from` has to end inside a WHERE clause, since the USER_ form appends " AND owner = ..." to
  // it. Sources with no condition of their own therefore end in WHERE 1 = 1.
  std::string from, owner;
  if (view == "TABLES") {
    owner = "schema";
    columns = {{"OWNER", "schema", 128},
               {"TABLE_NAME", "name", 128},
               {"TEMPORARY", "CASE kind WHEN 'TEMP' THEN 'Y' ELSE 'N' END", 1}};
    from = "ost_objects WHERE kind IN ('TABLE', 'TEMP')";
  } else if (view == "TAB_COLUMNS") {
    owner = "c.schema";
    // DATA_LENGTH is 22 for NUMBER, 7 for DATE and 4000 for CLOB. A BLOB shows its own size only
    // from 1 to 3999, so size 2000 shows 2000 and size 0 shows 4000. A precision of 0 and a scale
    // of -127 have no ELSE branch and come out as NULL.
    columns = {
        {"OWNER", "c.schema", 128},
        {"TABLE_NAME", "c.table_name", 128},
        {"COLUMN_NAME", "c.name", 128},
        {"DATA_TYPE", "c.type", 128},
        {"DATA_LENGTH",
         "CASE WHEN c.type = 'NUMBER' THEN 22 WHEN c.type = 'DATE' THEN 7 WHEN c.type = 'CLOB' "
         "OR (c.type = 'BLOB' AND NOT c.size BETWEEN 1 AND 3999) THEN 4000 ELSE c.size END",
         0},
        {"DATA_PRECISION", "CASE WHEN c.type = 'NUMBER' AND c.precision > 0 THEN c.precision END",
         0},
        {"DATA_SCALE", "CASE WHEN c.type = 'NUMBER' AND c.scale <> -127 THEN c.scale END", 0},
        {"NULLABLE", "CASE c.nullable WHEN 0 THEN 'N' ELSE 'Y' END", 1},
        {"COLUMN_ID", "c.position", 0},
        {"DATA_DEFAULT", "c.default_text", 4000}};
    // The join to ost_objects is there for its kind: it keeps the columns recorded for indexes out
    // of the view.
    from =
        "ost_columns AS c JOIN ost_objects AS o ON o.schema = c.schema AND o.name = c.table_name "
        "WHERE o.kind <> 'INDEX'";
  } else if (view == "OBJECTS") {
    owner = "owner";
    columns = {{"OWNER", "owner", 128},
               {"OBJECT_NAME", "object_name", 128},
               {"OBJECT_TYPE", "object_type", 23},
               {"STATUS", "status", 7},
               {"TEMPORARY", "temporary", 1}};
    // Three sources are stacked here. Catalog objects and sequences are listed as VALID, while
    // stored units bring their own status. A temporary table is listed as TABLE and is told apart
    // only by TEMPORARY = 'Y'. The USER_ filter works on the alias `owner`, which exists outside
    // the inner select.
    from =
        "(SELECT schema AS owner, name AS object_name, CASE kind WHEN 'TEMP' THEN 'TABLE' ELSE "
        "kind END AS object_type, 'VALID' AS status, CASE kind WHEN 'TEMP' THEN 'Y' ELSE 'N' END "
        "AS temporary FROM ost_objects UNION ALL SELECT json_extract(value, '$[0]'), "
        "json_extract(value, '$[1]'), 'SEQUENCE', 'VALID', 'N' FROM "
        "json_each(ost_dictionary('SEQUENCES')) UNION ALL SELECT json_extract(value, '$[0]'), "
        "json_extract(value, '$[1]'), json_extract(value, '$[2]'), json_extract(value, '$[3]'), "
        "'N' FROM json_each(ost_dictionary('UNITS'))) WHERE 1 = 1";
  } else if (view == "ERRORS") {
    owner = "json_extract(value, '$[0]')";
    // Each row of the JSON is an array read by position, so these indexes must follow the order
    // ost_dictionary writes. MESSAGE_NUMBER takes five characters from the fifth on: a text
    // starting with ORA-00942 gives 942.
    columns = {{"OWNER", "json_extract(value, '$[0]')", 128},
               {"NAME", "json_extract(value, '$[1]')", 128},
               {"TYPE", "json_extract(value, '$[2]')", 12},
               {"SEQUENCE", "json_extract(value, '$[3]')", 0},
               {"LINE", "json_extract(value, '$[4]')", 0},
               {"POSITION", "json_extract(value, '$[5]')", 0},
               {"TEXT", "json_extract(value, '$[6]')", 4000},
               {"ATTRIBUTE", "'ERROR'", 9},
               {"MESSAGE_NUMBER", "CAST(substr(json_extract(value, '$[6]'), 5, 5) AS INTEGER)", 0}};
    from = "json_each(ost_dictionary('ERRORS')) WHERE 1 = 1";
  } else if (view == "ARGUMENTS") {
    owner = "json_extract(value, '$[0]')";
    columns = {{"OWNER", "json_extract(value, '$[0]')", 128},
               {"PACKAGE_NAME", "json_extract(value, '$[1]')", 128},
               {"OBJECT_NAME", "json_extract(value, '$[2]')", 128},
               {"SUBPROGRAM_ID", "json_extract(value, '$[3]')", 0},
               {"ARGUMENT_NAME", "json_extract(value, '$[4]')", 128},
               {"POSITION", "json_extract(value, '$[5]')", 0},
               {"SEQUENCE", "json_extract(value, '$[6]')", 0},
               {"DATA_TYPE", "json_extract(value, '$[7]')", 30},
               {"IN_OUT", "json_extract(value, '$[8]')", 9},
               {"DEFAULTED", "json_extract(value, '$[9]')", 1}};
    from = "json_each(ost_dictionary('ARGUMENTS')) WHERE 1 = 1";
  } else if (view == "TRIGGERS") {
    owner = "json_extract(value, '$[0]')";
    // An empty WHEN text is turned into NULL, so a trigger without a condition shows none.
    columns = {{"OWNER", "json_extract(value, '$[0]')", 128},
               {"TRIGGER_NAME", "json_extract(value, '$[1]')", 128},
               {"TRIGGER_TYPE", "json_extract(value, '$[2]')", 16},
               {"TRIGGERING_EVENT", "json_extract(value, '$[3]')", 246},
               {"TABLE_OWNER", "json_extract(value, '$[4]')", 128},
               {"BASE_OBJECT_TYPE", "'TABLE'", 18},
               {"TABLE_NAME", "json_extract(value, '$[5]')", 128},
               {"WHEN_CLAUSE", "nullif(json_extract(value, '$[6]'), '')", 4000},
               {"STATUS", "'ENABLED'", 8},
               {"TRIGGER_BODY", "json_extract(value, '$[7]')", 4000}};
    from = "json_each(ost_dictionary('TRIGGERS')) WHERE 1 = 1";
  } else if (view == "SEQUENCES") {
    owner = "json_extract(value, '$[0]')";
    // The owner is called SEQUENCE_OWNER in this view, yet it still has to stand first so that
    // USER_SEQUENCES leaves it out.
    columns = {{"SEQUENCE_OWNER", "json_extract(value, '$[0]')", 128},
               {"SEQUENCE_NAME", "json_extract(value, '$[1]')", 128},
               {"MIN_VALUE", "json_extract(value, '$[2]')", 0},
               {"MAX_VALUE", "json_extract(value, '$[3]')", 0},
               {"INCREMENT_BY", "json_extract(value, '$[4]')", 0},
               {"CYCLE_FLAG", "json_extract(value, '$[5]')", 1},
               // NOCACHE is a cache of one value, shown as 0.
               {"CACHE_SIZE",
                "CASE WHEN json_extract(value, '$[6]') > 1 THEN json_extract(value, '$[6]') ELSE 0 "
                "END",
                0},
               {"LAST_NUMBER", "json_extract(value, '$[7]')", 0}};
    from = "json_each(ost_dictionary('SEQUENCES')) WHERE 1 = 1";
  } else {
    return std::nullopt;
  }
  DictionaryView v;
  std::string items;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (own && i == 0) continue;  // the owner
    // The separator depends on `items` being empty and not on `i`, because the USER_ form starts
    // with the second column.
    items += std::string(items.empty() ? "" : ", ") + columns[i].sql + " AS " +
             QuoteIdent(columns[i].name);
    ColumnDesc d = columns[i].size == 0 ? NumberType() : TextType(columns[i].size);
    d.name = columns[i].name;
    v.columns.push_back(d);
  }
  // The filter repeats the owner's source expression, since the USER_ form has no such output
  // column. For a user APP, USER_TABLES ends in AND schema = 'APP'.
  v.sql = "SELECT " + items + " FROM " + from +
          (own ? " AND " + owner + " = " + QuoteString(user) : "");
  return v;
}

}  // namespace

// Returns the item's SQL and, as a side effect, appends to `scope` an entry for every table or
// sub-select in it. The order of those entries matters, as item numbers and the USING logic rest
// on it. `top_index` is the place in the comma-separated FROM list; all tables of one join tree
// share it, and Where uses it to attach (+) conditions to the whole item.
std::string Translator::FromItem(const sql::TableRef& ref, Scope& scope, int top_index) {
  switch (ref.kind) {
    case sql::TableRef::Kind::kTable: {
      ScopeItem item;
      item.top_index = top_index;
      item.item_number = static_cast<int>(scope.items.size());
      // A name without qualifier is looked up among the WITH names first, then among the
      // dictionary views, and last as a table or view of the catalog.
      if (ref.name.size() == 1) {
        for (const Cte& cte : ctes_) {
          if (cte.name == ref.name[0]) {
            item.exposed = ref.alias.empty() ? cte.name : ref.alias;
            item.sql_alias = item.exposed;
            item.columns = cte.columns;
            // WithEntry pushes the recursive name just before it translates the member, so only
            // the last entry of ctes_ can be the one being defined. The alias noted here is what
            // Block later uses to reach the parent row's ost$path.
            if (recursive_ && &cte == &ctes_.back() && cte.name == recursive_->item->name) {
              // SQLite reads the recursive name once, in the member's own FROM.
              if (current_block_ != recursive_->block) throw ora::RecursiveWithSelfReference();
              if (++recursive_->references > 1) throw ora::RecursiveWithUnsupported();
              recursive_->alias = item.sql_alias;
            }
            scope.items.push_back(item);
            return QuoteIdent(cte.name) + " AS " + QuoteIdent(item.sql_alias);
          }
        }
      }
      // An object of the current schema with the same name as a dictionary view takes precedence
      // over the view.
      if ((ref.name.size() == 1 || (ref.name.size() == 2 && ref.name[0] == "SYS")) &&
          !env_.catalog->FindObject(env_.current_schema, ref.name.back())) {
        if (auto view = Dictionary(ref.name.back(), env_.current_schema)) {
          item.exposed = ref.alias.empty() ? ref.name.back() : ref.alias;
          item.sql_alias = item.exposed;
          // Two items may expose the same name, but SQLite needs distinct aliases. In FROM t, t
          // the second is item 1 and becomes T#1, while `exposed` stays T so that lookups by the
          // written name still see both.
          for (const ScopeItem& other : scope.items) {
            if (other.sql_alias == item.sql_alias)
              item.sql_alias += "#" + std::to_string(item.item_number);
          }
          item.columns = std::move(view->columns);
          scope.items.push_back(item);
          return "(" + view->sql + ") AS " + QuoteIdent(item.sql_alias);
        }
      }
      std::string exposed;
      const TableInfo& t = ResolveTable(ref.name, &exposed);
      item.exposed = ref.alias.empty() ? exposed : ref.alias;
      item.schema = t.schema;
      item.sql_alias = item.exposed;
      // A view has no rowid of its own. Block also relies on this flag when it picks a scan order
      // for a ROWNUM limit.
      item.has_rowid = t.kind != ObjectKind::kView;
      for (const ColumnInfo& c : t.columns) {
        ColumnDesc d = FromColumn(c, t.schema, t.name);
        d.name = c.name;
        item.columns.push_back(d);
      }
      for (const ScopeItem& other : scope.items) {
        if (other.sql_alias == item.sql_alias)
          item.sql_alias += "#" + std::to_string(item.item_number);
      }
      scope.items.push_back(item);
      return QuoteIdent(t.SqliteName()) + " AS " + QuoteIdent(item.sql_alias);
    }
    case sql::TableRef::Kind::kSubquery: {
      // The sub-select gets the enclosing blocks as its outer scope, not this one, so it cannot
      // read the other items of the same FROM list.
      QueryResult r = Query(*ref.query, scope.outer);
      ScopeItem item;
      item.top_index = top_index;
      item.item_number = static_cast<int>(scope.items.size());
      item.exposed = ref.alias;
      // Without an alias the item still needs a name that generated SQL can use. `exposed` stays
      // empty, so the invented name is not one a query can qualify with.
      item.sql_alias = ref.alias.empty() ? "ost$q" + std::to_string(item.item_number) : ref.alias;
      item.columns = r.columns;
      scope.items.push_back(item);
      return "(" + r.sql + ") AS " + QuoteIdent(item.sql_alias);
    }
    case sql::TableRef::Kind::kJoin: {
      std::string left = FromItem(*ref.left, scope, top_index);
      // The left side has already added its entries, so all from this index on belong to the right
      // side.
      std::size_t right_first = scope.items.size();
      std::string right = FromItem(*ref.right, scope, top_index);
      for (std::size_t i = right_first; i < scope.items.size(); ++i) {
        // Marks the right side's copy of each USING column, so that a plain * lists the column
        // once, from the left side.
        for (const std::string& col : ref.using_columns) scope.items[i].using_hidden.insert(col);
      }
      const char* op = ref.join == sql::JoinType::kLeft    ? " LEFT JOIN "
                       : ref.join == sql::JoinType::kRight ? " RIGHT JOIN "
                       : ref.join == sql::JoinType::kFull  ? " FULL JOIN "
                       : ref.join == sql::JoinType::kCross ? " CROSS JOIN "
                                                           : " JOIN ";
      std::string s = left + op + right;
      if (ref.on) {
        // Translated only after both sides are in scope, because the condition may read columns of
        // either.
        s += " ON " + Condition(*ref.on, scope);
      } else if (!ref.using_columns.empty()) {
        s += " USING (";
        for (std::size_t i = 0; i < ref.using_columns.size(); ++i) {
          s += (i ? ", " : "") + QuoteIdent(ref.using_columns[i]);
        }
        s += ")";
      }
      return s;
    }
  }
  return {};
}

namespace {

// The number of rows a condition on ROWNUM (ROWNUM <= n, n > ROWNUM, ...)
// lets through, as SQL for a LIMIT, as Oracle counts them: ROWNUM > 1 never
// holds, since the first row would be number 1.
std::string RownumLimit(Translator& tr, const Expr& c) {
  const Expr* other = nullptr;
  // Anything but a binary expression leaves `op` empty; the tests below then stop before touching
  // the operands, and the condition is refused.
  std::string op = c.kind == ExprKind::kBinary ? c.text : "";
  if (op.size() && IsRownum(*c.args[0]) && !MentionsRownum(*c.args[1])) {
    other = c.args[1].get();
  } else if (op.size() && IsRownum(*c.args[1]) && !MentionsRownum(*c.args[0])) {
    other = c.args[0].get();
    // Mirrors the operator so that ROWNUM is always on the left: 5 >= ROWNUM becomes ROWNUM <= 5.
    // An equality stays as it is.
    op = op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
  }
  if (!other || op == "<>") throw ora::Unimplemented("ROWNUM in this condition");
  // The bound is translated against an empty scope, since a LIMIT is computed once and cannot
  // depend on a column of the row.
  Scope empty;
  std::string n = ToNumberSql(tr.Expression(*other, empty));
  // The largest 64-bit integer stands for letting all rows through.
  const std::string all = "9223372036854775807";
  // Fractions follow the comparison: <= 2.7 gives floor 2, < 2.5 gives 3 - 1 = 2, and < 3 also
  // gives 2. The max with 0 is needed because SQLite takes a negative LIMIT as no limit at all.
  // ROWNUM = 2 lets nothing through, and ROWNUM > 0 lets everything through.
  return op == "<="  ? "max(CAST(ora_floor(" + n + ") AS INTEGER), 0)"
         : op == "<" ? "max(CAST(ora_ceil(" + n + ") AS INTEGER) - 1, 0)"
         : op == "=" ? "CASE WHEN " + n + " = 1 THEN 1 ELSE 0 END"
         : op == ">" ? "CASE WHEN " + n + " < 1 THEN " + all + " ELSE 0 END"
                     : "CASE WHEN " + n + " <= 1 THEN " + all + " ELSE 0 END";
}

// The FROM list of `from_sql`, its items joined as the (+) conditions of
// `w` ask: the items no condition marks first, then each marked one as a
// LEFT JOIN once the items its conditions read are in.
std::string OuterJoinedFrom(const std::vector<std::string>& from_sql,
                            const Translator::WhereClause& w) {
  std::string from;
  if (!w.outer_conditions.empty()) {
    std::vector<bool> done(from_sql.size(), false);
    bool first = true;
    for (std::size_t i = 0; i < from_sql.size(); ++i) {
      // The keys of outer_conditions are positions in the FROM list, the same as the indexes of
      // from_sql.
      if (w.outer_conditions.count(static_cast<int>(i))) continue;
      from += (first ? "" : ", ") + from_sql[i];
      first = false;
      done[i] = true;
    }
    // With every item marked there is none to start from.
    if (first) throw ora::OuterJoinedToEachOther();
    std::size_t remaining = w.outer_conditions.size();
    // One pass may not be enough, as the map is ordered by position and not by need. With FROM a,
    // b, c, where b(+) is matched to c and c(+) to a, the first pass skips b and joins c, and the
    // second joins b.
    while (remaining > 0) {
      bool progress = false;
      for (const auto& [top, conds] : w.outer_conditions) {
        if (done[top]) continue;
        bool ready = true;
        if (auto needs = w.outer_needs.find(top); needs != w.outer_needs.end()) {
          for (int need : needs->second) ready = ready && done[static_cast<std::size_t>(need)];
        }
        if (!ready) continue;
        std::string on;
        for (std::size_t k = 0; k < conds.size(); ++k) on += (k ? " AND " : "") + conds[k];
        // In SQLite the comma and JOIN group from left to right alike, so this ON can read any
        // item already in `from`.
        from += " LEFT JOIN " + from_sql[top] + " ON " + on;
        done[top] = true;
        --remaining;
        progress = true;
      }
      // A pass that joins nothing means the remaining items wait for one another; without this
      // test the loop would never end.
      if (!progress) throw ora::OuterJoinedToEachOther();
    }
  } else {
    for (std::size_t i = 0; i < from_sql.size(); ++i) from += (i ? ", " : "") + from_sql[i];
  }
  return from;
}

}  // namespace

Translator::WhereClause Translator::Where(const Expr* condition, Scope& scope) {
  std::vector<const Expr*> conjuncts;
  // Splitting at the ANDs lets each condition go to its own place: ROWNUM tests to `limit`, (+)
  // conditions to the join of the marked item, and the rest to `parts`.
  SplitConjuncts(condition, conjuncts);
  WhereClause w;
  for (const Expr* c : conjuncts) {
    if (MentionsRownum(*c)) {
      std::string this_limit = RownumLimit(*this, *c);
      // Several ROWNUM conditions must all hold, so the smallest limit wins: ROWNUM <= 10 AND
      // ROWNUM < 5 lets 4 rows through.
      w.limit = w.limit.empty() ? this_limit : "min(" + w.limit + ", " + this_limit + ")";
      continue;
    }
    if (HasOuterMark(*c)) {
      std::set<int> touched;
      // While `touched` is set, column lookups record the index of each item they read. It points
      // at a local set, so it has to be cleared before the set goes away.
      scope.touched = &touched;
      std::string cond = Condition(*c, scope);
      scope.touched = nullptr;
      // The marked table: the item whose columns carry (+).
      std::set<int> marked_tops;
      // Translates each marked column a second time, with a set of its own, just to learn which
      // item it belongs to; the SQL is thrown away.
      std::function<void(const Expr&)> find_marked = [&](const Expr& x) {
        if (x.outer_mark) {
          std::set<int> one;
          scope.touched = &one;
          Expression(x, scope);
          scope.touched = nullptr;
          for (int i : one) marked_tops.insert(scope.items[i].top_index);
        }
        for (const auto& arg : x.args) {
          if (arg) find_marked(*arg);
        }
      };
      find_marked(*c);
      // Marks on two different FROM items in one condition are an error, because the condition can
      // go into the ON of only one join.
      if (marked_tops.size() != 1) {
        throw ora::OneOuterJoinedTable();
      }
      int top = *marked_tops.begin();
      w.outer_conditions[top].push_back(cond);
      // Any other FROM item the condition reads must be joined earlier, which OuterJoinedFrom
      // ensures from this set.
      for (int i : touched) {
        int t = scope.items[i].top_index;
        if (t != top) w.outer_needs[top].insert(t);
      }
      continue;
    }
    w.parts.push_back(Condition(*c, scope));
  }
  return w;
}

void Translator::CheckGrouping(const sql::SelectBlock& b, const std::vector<sql::OrderItem>* order,
                               Scope& scope) {
  // A name is a column of the block when its own FROM has it; its SQL tells
  // two spellings of one column apart from two columns.
  Scope own = scope;
  // Without the outer scope, a column of an enclosing block is not found here and so is not
  // treated as one that must be grouped. Clearing `touched` keeps these lookups from being
  // recorded in a caller's set.
  own.outer = nullptr;
  own.touched = nullptr;
  sql::ColumnIdentity column = [&](const Expr& e) -> std::optional<std::string> {
    // ROWNUM numbers the rows before they are grouped: a value of each row.
    if (IsRownum(e)) return std::string("ROWNUM");
    const sql::Name& n = e.names;
    std::optional<Tx> found;
    if (n.size() == 1) {
      found = FindColumn("", "", n[0], own);
    } else if (n.size() == 2) {
      found = FindColumn("", n[0], n[1], own);
    } else if (n.size() == 3) {
      found = FindColumn(n[0], n[1], n[2], own);
    }
    if (!found) return std::nullopt;
    // With one table T, the spellings C and T.C resolve to the same SQL and so count as one
    // column.
    return found->sql;
  };
  sql::CheckGrouping(b, order, column);
}

Translator::QueryResult Translator::Block(const sql::SelectBlock& b,
                                          const std::vector<sql::OrderItem>* order, Scope* outer,
                                          bool positional) {
  // The request is for this block alone. It is read and cleared before anything else is
  // translated, or the first sub-select in FROM would take it up as well.
  bool single_row = single_row_next_;
  single_row_next_ = false;
  // Puts current_block_ back on every way out, including an exception. FromItem compares it with
  // the recursive member's block to tell a direct reference from one inside a sub-select.
  struct CurrentBlock {
    const sql::SelectBlock*& at;
    const sql::SelectBlock* saved;
    ~CurrentBlock() { at = saved; }
  } current{current_block_, current_block_};
  current_block_ = &b;
  // Set only when this very block is the recursive member; blocks nested in it get null and are
  // translated as usual.
  RecursiveMember* member = recursive_ && recursive_->block == &b ? recursive_ : nullptr;
  std::vector<std::string> member_items;
  Scope scope;
  scope.outer = outer;
  std::vector<std::string> from_sql;
  for (std::size_t i = 0; i < b.from.size(); ++i) {
    // The position passed here becomes top_index, the number by which (+) conditions name their
    // item.
    from_sql.push_back(FromItem(*b.from[i], scope, static_cast<int>(i)));
  }

  // WHERE: ROWNUM limits and (+) joins come out of the conjuncts.
  WhereClause w = Where(b.where.get(), scope);
  const std::string& limit = w.limit;
  std::string from = OuterJoinedFrom(from_sql, w);
  std::string where;
  for (std::size_t i = 0; i < w.parts.size(); ++i) {
    where += (i ? " AND " : "") + w.parts[i];
  }

  // A ROWNUM limit counts rows before grouping, DISTINCT and sorting: those
  // then run over a wrapper that holds the limited rows.
  bool grouped = !b.group_by.empty() || b.having;
  // An aggregate in the select list groups the block even without GROUP BY or HAVING.
  for (const auto& item : b.items) grouped = grouped || HasAggregate(*item.expr);
  if (grouped) CheckGrouping(b, order, scope);
  // SELECT COUNT(*) FROM t WHERE ROWNUM <= 5 shows the need: a LIMIT at the end would apply to the
  // single result row and count the whole table. Without grouping, DISTINCT or sorting the limit
  // can simply close the statement.
  bool wrap = !limit.empty() && (grouped || b.distinct || (order && !order->empty()));
  std::string inner_sql;
  if (wrap) {
    // SQLite may read a LIMIT without ORDER BY in any order; over one table
    // the rows are taken in the order they were stored, as a full scan does.
    std::string scan_order;
    if (scope.items.size() == 1 && scope.items[0].has_rowid) {
      scan_order = " ORDER BY " + QuoteIdent(scope.items[0].sql_alias) + ".rowid";
    }
    std::string cols;
    // The wrapper's columns are named by item number and column, so two tables that both have ID
    // give 0$ID and 1$ID. FROM and WHERE are already translated with the inner aliases; setting
    // `remapped` from here on sends later lookups to the wrapper. It does not carry the rowid, so
    // that is switched off too.
    for (ScopeItem& item : scope.items) {
      for (const ColumnDesc& c : item.columns) {
        cols += (cols.empty() ? "" : ", ") + QuoteIdent(item.sql_alias) + "." + QuoteIdent(c.name) +
                " AS " + QuoteIdent(std::to_string(item.item_number) + "$" + c.name);
      }
      item.remapped = true;
      item.has_rowid = false;
    }
    inner_sql = "SELECT " + cols + " FROM " + from + (where.empty() ? "" : " WHERE " + where) +
                scan_order + " LIMIT " + limit;
  }

  // The select list.
  QueryResult r;
  std::string items;
  // ROWNUM as a value is allowed only while the select list is translated; it is switched off
  // again right after.
  scope.allow_rownum = true;
  auto add = [&](std::string sql, ColumnDesc type, const std::string& name, bool untyped = false) {
    // Keeps `untyped` parallel to `columns`, one flag for each output column.
    r.untyped.resize(r.columns.size());
    r.untyped.push_back(untyped);
    // Folds the block into a single row and hands ost_one the number of rows along with a value,
    // so the function can tell how many there were.
    if (single_row) sql = "ost_one(count(*), max(" + sql + "))";
    // Keeps the bare expression without its alias, because the cycle keys below repeat it inside
    // further calls.
    if (member) member_items.push_back(sql);
    type.name = name;
    // The positional names c1, c2 and so on let WithEntry address the columns even if the query's
    // own names repeat or are missing.
    std::string alias = positional ? "c" + std::to_string(r.columns.size() + 1) : name;
    items += (items.empty() ? "" : ", ") + sql + " AS " + QuoteIdent(alias);
    r.columns.push_back(std::move(type));
  };
  for (const auto& item : b.items) {
    const Expr& e = *item.expr;
    if (e.kind == ExprKind::kStar) {
      bool any = false;
      for (const ScopeItem& si : scope.items) {
        if (!e.names.empty() && si.exposed != e.names.back()) continue;
        if (e.names.size() == 2 && si.schema != e.names[0]) continue;
        any = true;
        for (const ColumnDesc& c : si.columns) {
          // Only a plain * skips the right side's USING columns; T.* still shows them.
          if (e.names.empty() && si.using_hidden.count(c.name)) continue;
          std::string col_sql =
              si.remapped ? "\"ost$w\"." + QuoteIdent(std::to_string(si.item_number) + "$" + c.name)
                          : QuoteIdent(si.sql_alias) + "." + QuoteIdent(c.name);
          add(col_sql, c, c.name);
        }
      }
      // No item matched the qualifier, or there was nothing to expand.
      if (!any) throw ora::InvalidIdentifier(e.names.empty() ? "*" : e.names.back());
      continue;
    }
    Tx t = Expression(e, scope);
    // A CHAR that comes neither from a column nor from a string literal is the result of an
    // expression, and is described as VARCHAR2.
    if (IsText(t.type) && t.type.type == OraType::kChar && t.type.column_name.empty() &&
        e.kind != ExprKind::kString) {
      t.type.type = OraType::kVarchar2;
    }
    // A NULL or a bind has no type of its own; the flag lets it stand beside any type in a
    // compound query.
    add(t.sql, t.type, sql::SelectItemName(item, env_.source),
        t.null_literal || e.kind == ExprKind::kBind);
  }
  scope.allow_rownum = false;
  if (member) {
    // The walk: each new row carries its parent's path and its own key, and
    // a key met before on the path is a cycle (CyclePathFunction).
    if (member->references == 0) throw ora::RecursiveWithSelfReference();
    if (grouped || b.distinct || !limit.empty()) throw ora::RecursiveWithUnsupported();
    const sql::WithItem& w = *member->item;
    if (member_items.size() != w.columns.size()) throw ora::QueryBlockColumns();
    std::string keys;
    for (std::size_t k : member->keys) keys += ", " + member_items[k];
    std::string parent = QuoteIdent(member->alias) + "." + QuoteIdent("ost$path");
    std::size_t n = member_items.size();
    if (w.cycle_columns.empty()) {
      items += ", ost_cycle_path(" + parent + ", 1" + keys + ") AS " +
               QuoteIdent("c" + std::to_string(n + 1));
    } else {
      // Adds two columns, the cycle mark and then the path, in the order in which WithEntry names
      // them in the head of the WITH entry. Swapping them here alone would put the path under the
      // mark's name.
      items += ", CASE WHEN ost_cycle_seen(" + parent + keys + ") THEN " +
               QuoteString(w.cycle_value) + " ELSE " + QuoteString(w.cycle_default) + " END AS " +
               QuoteIdent("c" + std::to_string(n + 1)) + ", ost_cycle_path(" + parent + ", 0" +
               keys + ") AS " + QuoteIdent("c" + std::to_string(n + 2));
      // A row marked as a cycle is not walked further.
      std::string walked = QuoteIdent(member->alias) + "." + QuoteIdent(w.cycle_mark) + " = " +
                           QuoteString(w.cycle_default);
      where = where.empty() ? walked : "(" + where + ") AND " + walked;
    }
  }

  std::string sql = std::string("SELECT ") + (b.distinct ? "DISTINCT " : "") + items;
  // When wrapped, the WHERE is already inside the inner select, where it must act before the
  // LIMIT.
  if (wrap) {
    sql += " FROM (" + inner_sql + ") AS \"ost$w\"";
  } else {
    sql += " FROM " + from;
    if (!where.empty()) sql += " WHERE " + where;
  }
  if (!b.group_by.empty()) {
    sql += " GROUP BY ";
    for (std::size_t i = 0; i < b.group_by.size(); ++i) {
      // Translated this late on purpose: with a wrapper in place, the columns must resolve to its
      // names and not to the inner aliases.
      sql += (i ? ", " : "") + Expression(*b.group_by[i], scope).sql;
    }
  }
  if (b.having) sql += " HAVING " + Condition(*b.having, scope);
  if (order && !order->empty()) sql += " ORDER BY " + OrderList(*order, scope, &r.columns);
  if (!limit.empty() && !wrap) sql += " LIMIT " + limit;
  r.sql = std::move(sql);
  return r;
}

using sql::NamesTable;

// Returns the text of one WITH entry and pushes its name and columns onto ctes_, where FromItem
// finds them. The caller, Query, takes the names off again when its own text is complete.
std::string Translator::WithEntry(const sql::WithItem& w, Scope* outer, bool* recursive) {
  *recursive = NamesTable(*w.query, w.name);
  if (!*recursive) {
    QueryResult r = Query(*w.query, outer);
    std::string head = QuoteIdent(w.name);
    if (!w.columns.empty()) {
      if (w.columns.size() != r.columns.size()) throw ora::WithColumnCount();
      head += "(";
      for (std::size_t i = 0; i < w.columns.size(); ++i) {
        head += (i ? ", " : "") + QuoteIdent(w.columns[i]);
        // The declared names replace those of the query, so later references see the new ones.
        r.columns[i].name = w.columns[i];
      }
      head += ")";
    }
    if (!w.cycle_columns.empty())
      throw ora::Unimplemented("CYCLE clause of a WITH that is not recursive");
    // Pushed only after the entry's own query is translated, so the query cannot see the name it
    // defines.
    ctes_.push_back(Cte{w.name, r.columns});
    return head + " AS (" + r.sql + ")";
  }
  const sql::SelectBlock& member_block = sql::RecursiveMember(w);
  const sql::Query& member_query = *w.query->terms[1];

  // The anchor is translated before the name is pushed and with positional column names, which the
  // SELECT around it below depends on.
  QueryResult anchor = Query(*w.query->terms[0], outer, true);
  if (anchor.columns.size() != w.columns.size()) throw ora::WithColumnCount();
  Cte cte{w.name, {}};
  for (std::size_t i = 0; i < w.columns.size(); ++i) {
    // The column types come from the anchor alone; the member's columns are checked for their
    // number, in Block.
    ColumnDesc d = Computed(anchor.columns[i]);
    d.name = w.columns[i];
    cte.columns.push_back(d);
  }

  // Shared state for the member's translation: FromItem counts references and notes the alias, and
  // Block reads both along with the keys.
  RecursiveMember member;
  member.item = &w;
  member.block = &member_block;
  member.keys = sql::CycleKeys(w, member_block);
  // The mark is as wide as the longer of its two values. It joins the visible columns, whereas
  // ost$path is left out of them, so a * over the name does not show it.
  if (!w.cycle_columns.empty()) {
    ColumnDesc mark = TextType(
        static_cast<int>(std::max(Utf8Length(w.cycle_value), Utf8Length(w.cycle_default))));
    mark.name = w.cycle_mark;
    mark.nullable = false;
    cte.columns.push_back(mark);
  }
  // Has to happen before the member is translated, since the member reads this name and FromItem
  // expects it at the end of ctes_.
  ctes_.push_back(cte);

  RecursiveMember* saved = recursive_;
  recursive_ = &member;
  QueryResult recursive_part;
  // `member` is a local, so recursive_ must be reset even when translation throws, or it would
  // point at an object that is gone.
  try {
    recursive_part = Query(member_query, outer, true);
  } catch (...) {
    recursive_ = saved;
    throw;
  }
  recursive_ = saved;

  std::string head = QuoteIdent(w.name) + "(";
  std::string anchor_items, keys;
  for (std::size_t i = 0; i < w.columns.size(); ++i) {
    head += QuoteIdent(w.columns[i]) + ", ";
    anchor_items += (i ? ", " : "") + QuoteIdent("c" + std::to_string(i + 1));
  }
  // Keys count from 0 and the positional names from 1, so key 0 is c1.
  for (std::size_t k : member.keys) keys += ", " + QuoteIdent("c" + std::to_string(k + 1));
  if (!w.cycle_columns.empty()) {
    head += QuoteIdent(w.cycle_mark) + ", ";
    // Anchor rows have no ancestors and start out unmarked.
    anchor_items += ", " + QuoteString(w.cycle_default);
  }
  head += QuoteIdent("ost$path") + ")";
  // For W(ID, PARENT) with ID as the key, the anchor part reads SELECT "c1", "c2",
  // ost_cycle_path(NULL, 0, "c1"). The NULL stands where the member passes its parent's path, so
  // each path starts at an anchor row.
  return head + " AS (SELECT " + anchor_items + ", ost_cycle_path(NULL, 0" + keys + ") FROM (" +
         anchor.sql + ") UNION ALL " + recursive_part.sql + ")";
}

Translator::QueryResult Translator::Query(const sql::Query& q, Scope* outer, bool positional) {
  std::string with;
  // Marks where this query's WITH names begin, so that they can be dropped at the end while those
  // of enclosing queries stay.
  std::size_t ctes_before = ctes_.size();
  if (!q.with.empty()) {
    bool any_recursive = false;
    for (const sql::WithItem& w : q.with) {
      bool recursive = false;
      // Each entry is added to ctes_ as it is translated, so a later entry can read the earlier
      // ones.
      with += (with.empty() ? "" : ", ") + WithEntry(w, outer, &recursive);
      any_recursive = any_recursive || recursive;
    }
    // SQLite takes RECURSIVE once for the whole clause, so one recursive entry is enough to set
    // it.
    with = (any_recursive ? "WITH RECURSIVE " : "WITH ") + with + " ";
  }
  QueryResult result;
  if (q.block) {
    result = Block(*q.block, &q.order_by, outer, positional);
  } else if (q.terms.size() == 1) {
    // A parenthesized query with its own ORDER BY, ordered again outside.
    QueryResult inner = Query(*q.terms[0], outer);
    Scope scope;
    scope.outer = outer;
    std::string cols;
    for (std::size_t i = 0; i < inner.columns.size(); ++i) {
      std::string alias = positional ? "c" + std::to_string(i + 1) : inner.columns[i].name;
      cols += (i ? ", " : "") + QuoteIdent(inner.columns[i].name) + " AS " + QuoteIdent(alias);
    }
    result.columns = inner.columns;
    result.untyped = inner.untyped;
    result.sql = "SELECT " + cols + " FROM (" + inner.sql + ")";
    if (!q.order_by.empty()) {
      result.sql += " ORDER BY " + OrderList(q.order_by, scope, &result.columns);
    }
  } else {
    std::string sql;
    // Per column, the type family the branches give it so far (-1: none
    // yet, every branch a NULL or a bind): another is ORA-01790.
    std::vector<int> families;
    auto family = [](const ColumnDesc& c) {
      switch (c.type) {
        case OraType::kNumber:
          return 0;
        case OraType::kDate:
          return 1;
        case OraType::kBlob:
          return 2;
        default:
          return 3;
      }
    };
    for (std::size_t i = 0; i < q.terms.size(); ++i) {
      // SQLite names the columns of a compound after its first member, so only that one needs
      // positional names.
      QueryResult term = Query(*q.terms[i], outer, positional && i == 0);
      families.resize(term.columns.size(), -1);
      for (std::size_t k = 0; k < term.columns.size() && k < families.size(); ++k) {
        // A NULL or bind column neither sets nor breaks the family. With branches NULL, 5 and 'a'
        // the column goes from -1 to 0 and then fails at 3.
        if (k < term.untyped.size() && term.untyped[k]) continue;
        int f = family(term.columns[k]);
        if (families[k] >= 0 && families[k] != f) throw ora::ByCode(1790);
        families[k] = f;
      }
      if (i == 0) {
        result.columns = term.columns;
      } else {
        // Comes before the loop below, which indexes both column lists by the same k.
        if (term.columns.size() != result.columns.size()) throw ora::QueryBlockColumns();
        const char* op = q.ops[i - 1] == sql::SetOp::kUnion       ? " UNION "
                         : q.ops[i - 1] == sql::SetOp::kUnionAll  ? " UNION ALL "
                         : q.ops[i - 1] == sql::SetOp::kIntersect ? " INTERSECT "
                                                                  : " EXCEPT ";
        sql += op;
        for (std::size_t k = 0; k < term.columns.size(); ++k) {
          ColumnDesc& c = result.columns[k];
          // The combined column is nullable if any branch is, and a text is as wide as the widest:
          // sizes 10 and 20 give 20. Its values no longer come from one table, so the source names
          // are cleared.
          c.nullable = c.nullable || term.columns[k].nullable;
          if (IsText(c) && IsText(term.columns[k])) c.size = std::max(c.size, term.columns[k].size);
          c.schema_name.clear();
          c.table_name.clear();
          c.column_name.clear();
        }
      }
      // A member with ORDER BY or LIMIT must stand as a sub-select in SQLite.
      sql += "SELECT * FROM (" + term.sql + ")";
    }
    for (std::size_t k = 0; k < families.size(); ++k) {
      // A column stays untyped only if every branch left it so, which lets an enclosing compound
      // query match it with any type.
      result.untyped.push_back(families[k] < 0);
    }
    Scope scope;
    // The compound's scope has no FROM items of its own; the output columns are handed to
    // OrderList separately.
    scope.outer = outer;
    if (!q.order_by.empty()) sql += " ORDER BY " + OrderList(q.order_by, scope, &result.columns);
    result.sql = std::move(sql);
  }
  // Ends the visibility of this query's WITH names. It has to wait until here, as the body and its
  // ORDER BY may still read them.
  ctes_.resize(ctes_before);
  result.sql = with + result.sql;
  return result;
}

}  // namespace engine::internal::translate
