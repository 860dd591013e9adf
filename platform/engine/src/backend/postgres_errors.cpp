// The server's errors as Oracle's (postgres.h), by their SQLSTATE; no text
// of the server's own, which may quote a value.
#include <cstdlib>

#include "backend/postgres.h"

namespace engine::internal::postgres {

namespace {

// A name in a server message: the text between the first pair of quotes.
std::string Quoted(const std::string& message) {
  std::size_t a = message.find('"');
  if (a == std::string::npos) return "";
  std::size_t b = message.find('"', a + 1);
  return b == std::string::npos ? "" : message.substr(a + 1, b - a - 1);
}

}  // namespace

void Postgres::Fail(PGresult* r, const pg::Text* about, bool ddl) {
  if (PQstatus(pg_) == CONNECTION_BAD) {
    PQclear(r);
    Lost();
  }
  const char* state_field = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  std::string state = state_field ? state_field : "";
  auto field = [&](int code) {
    const char* f = r ? PQresultErrorField(r, code) : nullptr;
    return std::string(f ? f : "");
  };
  std::string schema = field(PG_DIAG_SCHEMA_NAME), table = field(PG_DIAG_TABLE_NAME),
              column = field(PG_DIAG_COLUMN_NAME), constraint = field(PG_DIAG_CONSTRAINT_NAME),
              message = field(PG_DIAG_MESSAGE_PRIMARY);
  PQclear(r);
  if (schema.rfind("pg_temp", 0) == 0) {
    // A session's copy of a global temporary table, named SCHEMA.TABLE.
    std::size_t dot = table.find('.');
    schema = table.substr(0, dot);
    table = dot == std::string::npos ? table : table.substr(dot + 1);
  }
  // No SQLSTATE: the failure is the connection's, not a statement's.
  if (state.empty() || state.rfind("57P", 0) == 0) Lost();
  if (state == "23505") {
    std::string suffix = kPartlyNullKeySuffix;
    if (constraint.size() > suffix.size() &&
        constraint.compare(constraint.size() - suffix.size(), suffix.size(), suffix) == 0) {
      constraint.resize(constraint.size() - suffix.size());
    }
    throw ora::UniqueViolated(schema + "." + constraint);
  }
  if (state == "23502") {
    if (about && about->is_update) throw ora::CannotUpdateToNull(schema, table, column);
    throw ora::CannotInsertNull(schema, table, column);
  }
  if (state == "23503") {
    if (message.rfind("insert or update", 0) == 0) {
      throw OraError(2291, ora::ParentKeyNotFoundText(schema + "." + constraint).substr(11));
    }
    throw OraError(2292, ora::ChildRecordFoundText(schema + "." + constraint).substr(11));
  }
  if (state == "23514") throw ora::CheckViolated(schema + "." + constraint);
  // Raised by ost.fits with Oracle's text, which names the column and the
  // lengths only.
  if (state == "OR899") throw OraError(12899, message);
  // Raised by ost.listagg: LISTAGG's text past 4000 bytes.
  if (state == "OR489") throw ora::ByCode(1489);
  if (state == "OC044") throw ora::RecursiveWithCycle();
  if (state == "OR465") throw ora::ByCode(1465);
  // Raised by ost.instr: an occurrence below 1, which the message gives.
  if (state == "OR428") throw ora::ArgumentOutOfRange(message);
  // Raised by ost.nls_numeric: NLS parameters given as a value it refuses.
  if (state == "OR702") throw ora::ByCode(12702);
  // Raised by ost.date_check: a date text against its model, Oracle's
  // ORA-01xxx as 'OD' and its last three digits.
  if (state.size() == 5 && state.rfind("OD", 0) == 0) {
    throw ora::ByCode(1000 + std::atoi(state.c_str() + 2));
  }
  if (state == "22001") throw OraError(12899, "value too large for column");
  if (state == "22003") {
    throw ora::ByCode(1438);
  }
  if (state == "22012") throw ora::ByCode(1476);
  if (state == "22P02") {
    if (message.find("numeric") != std::string::npos) throw ora::ByCode(1722);
    throw ora::LiteralDoesNotMatchFormat();
  }
  if (state == "22007" || state == "22008") throw ora::LiteralDoesNotMatchFormat();
  // A lock not had: at once (NOWAIT, DDL), or after lock_timeout.
  if (state == "55P03") {
    if (ddl || message.rfind("could not obtain lock", 0) == 0) throw ora::ResourceBusy();
    throw ora::WaitTimedOut();
  }
  if (state == "40P01") throw ora::Deadlock();
  if (state == "57014") throw ora::UserCancel();
  if (state == "42P01") throw ora::TableNotFound();
  if (state == "42703") {
    std::string name = Quoted(message);
    std::size_t dot = name.rfind('.');
    throw ora::InvalidIdentifier(dot == std::string::npos ? name : name.substr(dot + 1));
  }
  if (state == "3F000") {
    if (ddl) throw ora::UserNotFound(Quoted(message));
    throw ora::TableNotFound();
  }
  if (state == "42P07" || state == "42710") throw ora::NameInUse();
  if (state == "55000" && message.rfind("currval", 0) == 0) {
    std::string seq = Quoted(message);
    throw ora::CurrvalNotDefined(seq);
  }
  if (state == "21000") {
    if (message.rfind("MERGE", 0) == 0) throw ora::ByCode(30926);
    throw ora::ByCode(1427);
  }
  if (state == "2200H") throw ora::SequenceExhausted(Quoted(message));
  if (state == "2BP01") {
    if (message.find("constraint") != std::string::npos) throw ora::ReferencedByForeignKeys();
    // Oracle keeps a view of a dropped table, invalid; the server would drop it.
    throw ora::Unimplemented("dropping a table a view reads, on the server database");
  }
  if (state == "42601" && message.find("more expressions than target") != std::string::npos) {
    throw ora::TooManyValues();
  }
  if (state == "42601" && message.find("more target columns than") != std::string::npos) {
    throw ora::NotEnoughValues();
  }
  if (state == "42803") throw ora::NotGroupBy();
  if (state == "42883" || state == "42804") throw ora::InconsistentTypes();
  if (state == "42702") throw ora::AmbiguousColumn();
  if (state.rfind("08", 0) == 0) Lost();
  // A privilege the server refuses: Oracle hides a table of a schema the
  // user cannot enter (ORA-00942), and refuses the rest (ORA-01031).
  if (state == "42501") {
    if (message.find("permission denied for schema") != std::string::npos) {
      throw ora::TableNotFound();
    }
    throw ora::InsufficientPrivileges();
  }
  if (state == "25006") throw ora::ReadOnlyDatabase();
  // Nothing of the server's own text: it may quote a value. A statement
  // the engine wrote and the server refuses in a way with no Oracle match
  // is a limit of the engine, named by its SQLSTATE.
  throw ora::Unimplemented("a statement the server refuses (SQLSTATE " + state + ")");
}

}  // namespace engine::internal::postgres
