// Texts of the Oracle errors the engine raises.
#include "ora_errors.h"

namespace engine::ora {

namespace {
std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
std::string ColumnPath(std::string_view schema, std::string_view table, std::string_view column) {
  return "(" + Quoted(schema) + "." + Quoted(table) + "." + Quoted(column) + ")";
}
}  // namespace

OraError InvalidSql() { return OraError(900, "invalid SQL statement"); }
OraError NotProperlyEnded() { return OraError(933, "SQL command not properly ended"); }
OraError MissingExpression() { return OraError(936, "missing expression"); }
OraError MissingRightParenthesis() { return OraError(907, "missing right parenthesis"); }
OraError MissingLeftParenthesis() { return OraError(906, "missing left parenthesis"); }
OraError FromNotFound() { return OraError(923, "FROM keyword not found where expected"); }
OraError MissingKeyword() { return OraError(905, "missing keyword"); }
OraError InvalidIdentifier(std::string_view name) {
  return OraError(904, Quoted(name) + ": invalid identifier");
}
OraError AmbiguousColumn() { return OraError(918, "column ambiguously defined"); }
OraError TableNotFound() { return OraError(942, "table or view does not exist"); }
OraError NameInUse() { return OraError(955, "name is already used by an existing object"); }
OraError SequenceNotFound() { return OraError(2289, "sequence does not exist"); }
OraError NoDataFound() { return OraError(1403, "no data found"); }
OraError TooManyRows() {
  return OraError(1422, "exact fetch returns more than requested number of rows");
}
OraError NotGroupBy() { return OraError(979, "not a GROUP BY expression"); }
OraError UniqueViolated(std::string_view constraint) {
  return OraError(1, "unique constraint (" + std::string(constraint) + ") violated");
}
OraError CannotInsertNull(std::string_view schema, std::string_view table,
                          std::string_view column) {
  return OraError(1400, "cannot insert NULL into " + ColumnPath(schema, table, column));
}
OraError CannotUpdateToNull(std::string_view schema, std::string_view table,
                            std::string_view column) {
  return OraError(1407, "cannot update " + ColumnPath(schema, table, column) + " to NULL");
}
OraError CheckViolated(std::string_view constraint) {
  return OraError(2290, "check constraint (" + std::string(constraint) + ") violated");
}
std::string ParentKeyNotFoundText(std::string_view constraint) {
  return FormatOraMessage(2291, "integrity constraint (" + std::string(constraint) +
                                    ") violated - parent key not found");
}
std::string ChildRecordFoundText(std::string_view constraint) {
  return FormatOraMessage(
      2292, "integrity constraint (" + std::string(constraint) + ") violated - child record found");
}
OraError ResourceBusy() {
  return OraError(54, "resource busy and acquire with NOWAIT specified or timeout expired");
}
OraError InvalidLogon() { return OraError(1017, "invalid username/password; logon denied"); }
OraError UnknownService() {
  return OraError(12154, "TNS:could not resolve the connect identifier specified");
}
OraError InvalidRolePassword() { return OraError(1979, "missing or invalid password for role"); }
OraError RoleNotFound(std::string_view role) {
  return OraError(1919, "role '" + std::string(role) + "' does not exist");
}
OraError UserNotFound(std::string_view user) {
  return OraError(1918, "user '" + std::string(user) + "' does not exist");
}
OraError UserExists(std::string_view user) {
  return OraError(1920,
                  "user name '" + std::string(user) + "' conflicts with another user or role name");
}
OraError RoleExists(std::string_view role) {
  return OraError(1921,
                  "role name '" + std::string(role) + "' conflicts with another user or role name");
}
OraError InvalidAlterSessionOption() { return OraError(2248, "invalid option for ALTER SESSION"); }
OraError Unimplemented(std::string_view what) {
  return OraError(3001, "unimplemented feature: " + std::string(what));
}
OraError SequenceExhausted(std::string_view name) {
  return OraError(8004, "sequence " + std::string(name) +
                            ".NEXTVAL exceeds MAXVALUE and cannot be instantiated");
}
OraError CurrvalNotDefined(std::string_view name) {
  return OraError(8002,
                  "sequence " + std::string(name) + ".CURRVAL is not yet defined in this session");
}
OraError TooManyValues() { return OraError(913, "too many values"); }
OraError NotEnoughValues() { return OraError(947, "not enough values"); }
OraError QueryBlockColumns() {
  return OraError(1789, "query block has incorrect number of result columns");
}
OraError InconsistentTypes() { return OraError(932, "inconsistent datatypes"); }
OraError SavepointNeverEstablished(std::string_view name) {
  return OraError(1086, "savepoint '" + std::string(name) +
                            "' never established in this session or is invalid");
}
OraError InternalError(std::string_view what) {
  return OraError(600, "internal error code, arguments: [" + std::string(what) + "]");
}

OraError NotAvailable() { return OraError(1034, "ORACLE not available"); }
OraError NotAvailable(std::string_view reason) {
  return OraError(1034, "ORACLE not available: " + std::string(reason));
}
OraError ReadOnlyDatabase() { return OraError(16000, "database open for read-only access"); }
OraError DuplicateColumn() { return OraError(957, "duplicate column name"); }
OraError ConstraintNameUsed() {
  return OraError(2264, "name already used by an existing constraint");
}
OraError NoMatchingKey() {
  return OraError(2270, "no matching unique or primary key for this column-list");
}
OraError ReferencedByForeignKeys() {
  return OraError(2449, "unique/primary keys in table referenced by foreign keys");
}
OraError CascadeRequired(std::string_view user) {
  return OraError(1922, "CASCADE must be specified to drop '" + std::string(user) + "'");
}
OraError InvalidNlsValue() {
  return OraError(12705, "Cannot access NLS data files or invalid environment specified");
}
OraError PlsqlUnsupported() {
  return OraError(6550,
                  "line 1, column 1:\nPLS-00103: PL/SQL blocks and stored program units "
                  "are not available in this engine yet");
}

}  // namespace engine::ora
