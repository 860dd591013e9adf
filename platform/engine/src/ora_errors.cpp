// Texts of the Oracle errors the engine and its function library raise.
#include "ora_errors.h"

#include <algorithm>
#include <iterator>

namespace engine::ora {

namespace {

struct OraText {
  int code;
  const char* text;
};

// Oracle's fixed texts, by code.
constexpr OraText kTexts[] = {
    {1, "unique constraint violated"},
    {51, "timeout occurred while waiting for a resource"},
    {20, "maximum number of processes exceeded"},
    {54, "resource busy and acquire with NOWAIT specified or timeout expired"},
    {60, "deadlock detected while waiting for resource"},
    {900, "invalid SQL statement"},
    {902, "invalid datatype"},
    {905, "missing keyword"},
    {906, "missing left parenthesis"},
    {907, "missing right parenthesis"},
    {909, "invalid number of arguments"},
    {911, "invalid character"},
    {913, "too many values"},
    {918, "column ambiguously defined"},
    {923, "FROM keyword not found where expected"},
    {932, "inconsistent datatypes"},
    {933, "SQL command not properly ended"},
    {934, "group function is not allowed here"},
    {936, "missing expression"},
    {937, "not a single-group group function"},
    {942, "table or view does not exist"},
    {947, "not enough values"},
    {955, "name is already used by an existing object"},
    {957, "duplicate column name"},
    {975, "date + date not allowed"},
    {978, "nested group function without GROUP BY"},
    {979, "not a GROUP BY expression"},
    {1001, "invalid cursor"},
    {1006, "bind variable does not exist"},
    {1008, "not all variables bound"},
    {1013, "user requested cancel of current operation"},
    {1017, "invalid username/password; logon denied"},
    {1031, "insufficient privileges"},
    {1034, "ORACLE not available"},
    {1403, "no data found"},
    {1416, "two tables cannot be outer-joined to each other"},
    {1418, "specified index does not exist"},
    {1422, "exact fetch returns more than requested number of rows"},
    {1424, "missing or illegal character following the escape character"},
    {1425, "escape character must be character string of length 1"},
    {1426, "numeric overflow"},
    {1427, "single-row subquery returns more than one row"},
    {1428, "argument is out of range"},
    {1435, "user does not exist"},
    {1438, "value larger than specified precision allowed for this column"},
    {1465, "invalid hex number"},
    {1468, "a predicate may reference only one outer-joined table"},
    {1476, "divisor is equal to zero"},
    {1481, "invalid number format model"},
    {1489, "result of string concatenation is too long"},
    {1722, "invalid number"},
    {1730, "invalid number of column names specified"},
    {1740, "missing double quote in identifier"},
    {1741, "illegal zero-length identifier"},
    {1756, "quoted string not properly terminated"},
    {1785, "ORDER BY item must be the number of a SELECT-list expression"},
    {1789, "query block has incorrect number of result columns"},
    {1790, "expression must have same datatype as corresponding expression"},
    {1791, "not a SELECTed expression"},
    {1810, "format code appears twice"},
    {1818, "'HH24' precludes use of meridian indicator"},
    {1820, "format code cannot appear in date input format"},
    {1821, "date format not recognized"},
    {1830, "date format picture ends before converting entire input string"},
    {1839, "date not valid for month specified"},
    {1840, "input value not long enough for date format"},
    {1841, "(full) year must be between -4713 and +9999, and not be 0"},
    {1843, "not a valid month"},
    {1846, "not a valid day of the week"},
    {1847, "day of month must be between 1 and last day of month"},
    {1848, "day of year must be between 1 and 365 (366 for leap year)"},
    {1849, "hour must be between 1 and 12"},
    {1850, "hour must be between 0 and 23"},
    {1851, "minutes must be between 0 and 59"},
    {1852, "seconds must be between 0 and 59"},
    {1853, "seconds in day must be between 0 and 86399"},
    {1854, "julian date must be between 1 and 5373484"},
    {1855, "AM/A.M. or PM/P.M. required"},
    {1858, "a non-numeric character was found where a numeric was expected"},
    {1861, "literal does not match format string"},
    {1862, "the numeric value does not match the length of the format item"},
    {1899, "bad precision specifier"},
    {1979, "missing or invalid password for role"},
    {2391, "exceeded simultaneous SESSIONS_PER_USER limit"},
    {2097, "parameter cannot be modified because specified value is invalid"},
    {2248, "invalid option for ALTER SESSION"},
    {2260, "table can have only one primary key"},
    {2264, "name already used by an existing constraint"},
    {2270, "no matching unique or primary key for this column-list"},
    {2289, "sequence does not exist"},
    {2449, "unique/primary keys in table referenced by foreign keys"},
    {3113, "end-of-file on communication channel"},
    {3114, "not connected to ORACLE"},
    {4002, "INCREMENT must be a non-zero integer"},
    {4004, "MINVALUE must be less than MAXVALUE"},
    {4006, "START WITH cannot be less than MINVALUE"},
    {4008, "START WITH cannot be more than MAXVALUE"},
    {4010, "the number of values to CACHE must be greater than 1"},
    {4044, "procedure, function, package, or type is not allowed here"},
    {4076, "invalid NEW or OLD specification"},
    {4077, "WHEN clause cannot be used with table level triggers"},
    {4082, "NEW or OLD references not allowed in table level triggers"},
    {4084, "cannot change NEW values for this trigger type"},
    {4085, "cannot change the value of an OLD reference variable"},
    {4092, "cannot COMMIT in a trigger"},
    {6500, "PL/SQL: storage error"},
    {6501, "PL/SQL: program error"},
    {6502, "PL/SQL: numeric or value error"},
    {6503, "PL/SQL: Function returned without value"},
    {6510, "PL/SQL: unhandled user-defined exception"},
    {6511, "PL/SQL: cursor already open"},
    {6592, "CASE not found while executing CASE statement"},
    {12154, "TNS:could not resolve the connect identifier specified"},
    {12170, "TNS:Connect timeout occurred"},
    {12514, "TNS:listener does not currently know of service requested in connect descriptor"},
    {12516, "TNS:listener could not find available handler with matching protocol stack"},
    {12541, "TNS:no listener"},
    {12545, "Connect failed because target host or object does not exist"},
    {12609, "TNS: Receive timeout occurred"},
    {12702, "invalid NLS parameter string used in SQL function"},
    {12705, "Cannot access NLS data files or invalid environment specified"},
    {14551, "cannot perform a DML operation inside a query "},
    {14552, "cannot perform a DDL, commit or rollback inside a query or DML "},
    {16000, "database open for read-only access"},
    {25000, "invalid use of bind variable in trigger WHEN clause"},
    {25001, "cannot create this trigger type on views"},
    {25154, "column part of USING clause cannot have qualifier"},
    {28000, "the account is locked"},
    {30001, "trim set should have only one character"},
    {30006, "resource busy; acquire with WAIT timeout expired"},
    {30926, "unable to get a stable set of rows in the source tables"},
    {32038, "number of WITH clause column names does not match number of elements in select list"},
    {32039, "recursive WITH clause must have column alias list"},
    {32040, "recursive WITH clause must use a UNION ALL operation"},
    {32041, "UNION ALL operation in recursive WITH clause must have only two branches"},
    {32042,
     "recursive WITH clause must reference itself directly in one of the UNION ALL branches"},
    {32043, "recursive WITH clause needs an initialization branch"},
    {32044, "cycle detected while executing recursive WITH query"},
    {32486, "unsupported operation in recursive branch of recursive WITH clause"},
    {30483, "window  functions are not allowed here"},
    {30484, "missing window specification for this function"},
};

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }
std::string ColumnPath(std::string_view schema, std::string_view table, std::string_view column) {
  return "(" + Quoted(schema) + "." + Quoted(table) + "." + Quoted(column) + ")";
}
OraError With(int code, std::string_view text) { return OraError(code, std::string(text)); }

}  // namespace

std::string_view TextOf(int code) {
  auto it = std::find_if(std::begin(kTexts), std::end(kTexts),
                         [code](const OraText& t) { return t.code == code; });
  return it == std::end(kTexts) ? std::string_view() : it->text;
}

OraError ByCode(int code) {
  std::string_view text = TextOf(code);
  return With(code, text.empty() ? "internal error" : text);
}
OraError Raised(int code) { return With(code, TextOf(code)); }
OraError ApplicationError(int code, std::string_view text) { return With(code, text); }

OraError InvalidSql() { return ByCode(900); }
OraError NotProperlyEnded() { return ByCode(933); }
OraError MissingExpression() { return ByCode(936); }
OraError MissingRightParenthesis() { return ByCode(907); }
OraError MissingLeftParenthesis() { return ByCode(906); }
OraError FromNotFound() { return ByCode(923); }
OraError MissingKeyword() { return ByCode(905); }
OraError InvalidCharacter() { return ByCode(911); }
OraError InvalidDatatype() { return ByCode(902); }
OraError InvalidIdentifier(std::string_view name) {
  return OraError(904, Quoted(name) + ": invalid identifier");
}
OraError UnterminatedString() { return ByCode(1756); }
OraError MissingDoubleQuote() { return ByCode(1740); }
OraError ZeroLengthIdentifier() { return ByCode(1741); }
OraError NumericOverflow() { return ByCode(1426); }
OraError InvalidArgumentCount() { return ByCode(909); }
OraError WindowNotAllowed() { return ByCode(30483); }
OraError MissingWindowSpecification() { return ByCode(30484); }
OraError OuterJoinedToEachOther() { return ByCode(1416); }
OraError OneOuterJoinedTable() { return ByCode(1468); }
OraError LiteralDoesNotMatchFormat() { return ByCode(1861); }
OraError OrderByItemNumber() { return ByCode(1785); }
OraError AmbiguousColumn() { return ByCode(918); }
OraError TableNotFound() { return ByCode(942); }
OraError NameInUse() { return ByCode(955); }
OraError SequenceNotFound() { return ByCode(2289); }
OraError NoDataFound() { return ByCode(1403); }
OraError TooManyRows() { return ByCode(1422); }
OraError NotGroupBy() { return ByCode(979); }
OraError NotSingleGroup() { return ByCode(937); }
OraError UnstableRows() { return ByCode(30926); }
OraError TooManyValues() { return ByCode(913); }
OraError NotEnoughValues() { return ByCode(947); }
OraError QueryBlockColumns() { return ByCode(1789); }
OraError TriggerExists(std::string_view name) {
  return With(4081, "trigger '" + std::string(name) + "' already exists");
}
OraError TriggerNotFound(std::string_view name) {
  return With(4080, "trigger '" + std::string(name) + "' does not exist");
}
OraError WhenOnStatementTrigger() { return ByCode(4077); }
OraError NewOldInStatementTrigger() { return ByCode(4082); }
OraError NewNotChangeable() { return ByCode(4084); }
OraError OldNotChangeable() { return ByCode(4085); }
OraError TriggerOnView() { return ByCode(25001); }
OraError CommitInTrigger() { return ByCode(4092); }
OraError InvalidNewOld() { return ByCode(4076); }
OraError BindInWhen() { return ByCode(25000); }
OraError Mutating(std::string_view table) {
  return With(4091,
              "table " + std::string(table) + " is mutating, trigger/function may not see it");
}
OraError InTrigger(const OraError& error, std::string_view trigger, int line) {
  return With(error.Code(), error.Text() + "\n" +
                                FormatOraMessage(6512, "at " + Quoted(trigger) + ", line " +
                                                           std::to_string(line)) +
                                "\n" +
                                FormatOraMessage(4088, "error during execution of trigger '" +
                                                           std::string(trigger) + "'"));
}
OraError WithColumnCount() { return ByCode(32038); }
OraError RecursiveWithColumns() { return ByCode(32039); }
OraError RecursiveWithUnionAll() { return ByCode(32040); }
OraError RecursiveWithTwoBranches() { return ByCode(32041); }
OraError RecursiveWithSelfReference() { return ByCode(32042); }
OraError RecursiveWithAnchor() { return ByCode(32043); }
OraError RecursiveWithCycle() { return ByCode(32044); }
OraError RecursiveWithUnsupported() { return ByCode(32486); }
OraError InconsistentTypes() { return ByCode(932); }
OraError DatePlusDate() { return ByCode(975); }
OraError InconsistentTypes(std::string_view expected, std::string_view got) {
  return OraError(932, std::string(TextOf(932)) + ": expected " + std::string(expected) + " got " +
                           std::string(got));
}
OraError NotAllVariablesBound() { return ByCode(1008); }
OraError BindVariableDoesNotExist() { return ByCode(1006); }
OraError ArgumentOutOfRange(std::string_view value) {
  return OraError(1428, "argument '" + std::string(value) + "' is out of range");
}
OraError Unimplemented(std::string_view what) {
  return OraError(3001, "unimplemented feature: " + std::string(what));
}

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
OraError ValueTooLarge(std::string_view column, std::int64_t actual, std::int64_t maximum) {
  std::string quoted;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = column.find('.', start);
    if (!quoted.empty()) quoted += '.';
    quoted += Quoted(column.substr(start, dot - start));
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return OraError(12899, "value too large for column " + quoted +
                             " (actual: " + std::to_string(actual) +
                             ", maximum: " + std::to_string(maximum) + ")");
}

OraError DuplicateColumn() { return ByCode(957); }
OraError OnePrimaryKey() { return ByCode(2260); }
OraError ColumnNameCount() { return ByCode(1730); }
OraError IndexNotFound() { return ByCode(1418); }
OraError ConstraintNameUsed() { return ByCode(2264); }
OraError NoMatchingKey() { return ByCode(2270); }
OraError ReferencedByForeignKeys() { return ByCode(2449); }
OraError ObjectNotFound(std::string_view name) {
  return OraError(4043, "object " + std::string(name) + " does not exist");
}
OraError StoredFunctionNotAllowed(const std::vector<std::string>& name, bool in_check) {
  if (!in_check) return ByCode(4044);
  std::string shown;
  for (std::size_t i = 0; i < name.size(); ++i) shown += (i ? "\".\"" : "") + name[i];
  return InvalidIdentifier(shown);
}
OraError SequenceIncrementZero() { return ByCode(4002); }
OraError SequenceMinNotBelowMax() { return ByCode(4004); }
OraError SequenceStartBelowMin() { return ByCode(4006); }
OraError SequenceStartAboveMax() { return ByCode(4008); }
OraError SequenceCacheTooSmall() { return ByCode(4010); }
OraError SequenceExhausted(std::string_view name) {
  return OraError(8004, "sequence " + std::string(name) +
                            ".NEXTVAL exceeds MAXVALUE and cannot be instantiated");
}
OraError CurrvalNotDefined(std::string_view name) {
  return OraError(8002,
                  "sequence " + std::string(name) + ".CURRVAL is not yet defined in this session");
}
OraError InvalidRolePassword() { return ByCode(1979); }
OraError RoleNotFound(std::string_view role) {
  return OraError(1919, "role '" + std::string(role) + "' does not exist");
}
OraError UserNotFound(std::string_view user) {
  return OraError(1918, "user '" + std::string(user) + "' does not exist");
}
OraError UserDoesNotExist() { return ByCode(1435); }
OraError UserExists(std::string_view user) {
  return OraError(1920,
                  "user name '" + std::string(user) + "' conflicts with another user or role name");
}
OraError RoleExists(std::string_view role) {
  return OraError(1921,
                  "role name '" + std::string(role) + "' conflicts with another user or role name");
}
OraError CascadeRequired(std::string_view user) {
  return OraError(1922, "CASCADE must be specified to drop '" + std::string(user) + "'");
}

OraError ResourceBusy() { return ByCode(54); }
OraError WaitTimedOut() { return ByCode(30006); }
OraError Deadlock() { return ByCode(60); }
OraError InvalidLogon() { return ByCode(1017); }
OraError UnknownService() { return ByCode(12154); }
OraError UnknownService(std::string_view reason) {
  return OraError(12154, std::string(TextOf(12154)) + ": " + std::string(reason));
}
OraError AccountLocked() { return ByCode(28000); }
OraError InsufficientPrivileges() { return ByCode(1031); }
OraError AtServer(int code, std::string_view server) {
  return OraError(code, std::string(TextOf(code)) + " (" + std::string(server) + ")");
}
OraError InvalidAlterSessionOption() { return ByCode(2248); }
OraError InvalidParameterValue() { return ByCode(2097); }
OraError InvalidNlsValue() { return ByCode(12705); }
OraError SavepointNeverEstablished(std::string_view name) {
  return OraError(1086, "savepoint '" + std::string(name) +
                            "' never established in this session or is invalid");
}
OraError InternalError(std::string_view what) {
  return OraError(600, "internal error code, arguments: [" + std::string(what) + "]");
}
OraError FileIoError(std::string_view cause) {
  return OraError(27072, "File I/O error: " + std::string(cause));
}
OraError BlockCorrupted(std::string_view file, std::string_view cause) {
  return OraError(
      1578, "ORACLE data block corrupted (file " + std::string(file) + "): " + std::string(cause));
}
OraError NotAvailable() { return ByCode(1034); }
OraError NotAvailable(std::string_view reason) {
  return OraError(1034, std::string(TextOf(1034)) + ": " + std::string(reason));
}
OraError UserCancel() { return ByCode(1013); }
OraError ReadOnlyDatabase() { return ByCode(16000); }
OraError CpuLimit(std::int64_t steps) {
  return OraError(2393, "exceeded call limit on CPU usage (PL/SQL step budget of " +
                            std::to_string(steps) + " steps)");
}

OraError PlsqlUnsupported() {
  return CompileError(1, 1,
                      "PLS-00103: PL/SQL blocks and stored program units are not available in "
                      "this engine yet");
}
OraError CompileError(int line, int column, std::string_view message) {
  return OraError(6550, "line " + std::to_string(line) + ", column " + std::to_string(column) +
                            ":\n" + std::string(message));
}
OraError ValueError() { return ByCode(6502); }
OraError CharacterToNumberError() {
  return OraError(6502, std::string(TextOf(6502)) + ": character to number conversion error");
}
OraError NumberPrecisionTooLarge() {
  return OraError(6502, std::string(TextOf(6502)) + ": number precision too large");
}
OraError InvalidLobLocator() {
  return OraError(6502, std::string(TextOf(6502)) + ": invalid LOB locator specified: ORA-22275");
}
OraError ArgumentOutOfRange(int position) {
  return OraError(21560,
                  "argument " + std::to_string(position) + " is null, invalid, or out of range");
}
OraError BufferTooSmall() {
  return OraError(6502, std::string(TextOf(6502)) + ": character string buffer too small");
}
std::string NormalCompletionText() { return "ORA-0000: normal, successful completion"; }
OraError InvalidCursor() { return ByCode(1001); }
OraError CursorAlreadyOpen() { return ByCode(6511); }
OraError CaseNotFound() { return ByCode(6592); }
OraError FunctionReturnedWithoutValue() { return ByCode(6503); }
OraError UnhandledUserException() { return ByCode(6510); }
OraError UserDefinedException() { return OraError(1, "User-Defined Exception"); }
OraError StorageError() { return ByCode(6500); }
OraError NoCommitInsideQuery() { return ByCode(14552); }
OraError NoDmlInsideQuery() { return ByCode(14551); }
OraError ApplicationErrorOutOfRange(std::string_view number) {
  return OraError(21000, "error number argument to raise_application_error of " +
                             std::string(number) + " is out of range");
}
OraError ProgramUnitNotFound(std::string_view unit) {
  return OraError(6508, "PL/SQL: could not find program unit being called: " + Quoted(unit));
}
OraError WrongTypeFromSql() { return OraError(6553, "PLS-382: expression is of wrong type"); }
OraError WrongArgumentsFromSql(std::string_view function) {
  return OraError(6553, "PLS-306: wrong number or types of arguments in call to '" +
                            std::string(function) + "'");
}
OraError OutArgumentsFromSql(std::string_view function) {
  return OraError(6572, "Function " + std::string(function) + " has out arguments");
}
OraError InvalidState(std::string_view unit) {
  return OraError(6575, "Package or function " + std::string(unit) + " is in an invalid state");
}
OraError SuccessWithCompilationError() { return OraError(24344, "success with compilation error"); }
OraError InvalidObjectForDescribe() { return OraError(24372, "invalid object for describe"); }
OraError HasErrors(std::string_view what) {
  return OraError(4063, std::string(what) + " has errors");
}
OraError OutputBufferOverflow(std::int64_t limit) {
  return OraError(20000,
                  "ORU-10027: buffer overflow, limit of " + std::to_string(limit) + " bytes");
}
OraError OutputLineOverflow(std::int64_t limit) {
  return OraError(20000, "ORU-10028: line length overflow, limit of " + std::to_string(limit) +
                             " bytes per line");
}

namespace pls {
namespace {
std::string S(std::string_view s) { return std::string(s); }
}  // namespace
std::string Encountered(std::string_view symbol) {
  return "PLS-00103: Encountered the symbol " + Quoted(symbol);
}
std::string Restriction(std::string_view what) {
  return "PLS-00999: implementation restriction (may be temporary) " + S(what);
}
std::string UnknownExceptionName(std::string_view name) {
  return "PLS-00109: unknown exception name " + Quoted(name) + " in PRAGMA EXCEPTION_INIT";
}
std::string NotNullWithoutInit() {
  return "PLS-00218: a variable declared NOT NULL must have an initialization assignment";
}
std::string IntoExpected() {
  return "PLS-00428: an INTO clause is expected in this SELECT statement";
}
std::string WrongType() { return "PLS-00382: expression is of wrong type"; }
std::string NotAssignable(std::string_view target) {
  return "PLS-00363: expression " + (target.empty() ? "" : "'" + S(target) + "' ") +
         "cannot be used as an assignment target";
}
std::string NoFunctionNamed(std::string_view name) {
  return "PLS-00222: no function with name '" + S(name) + "' exists in this scope";
}
std::string NotAProcedure(std::string_view name) {
  return "PLS-00221: '" + S(name) + "' is not a procedure or is undefined";
}
std::string WrongArguments(std::string_view name) {
  return "PLS-00306: wrong number or types of arguments in call to '" + S(name) + "'";
}
std::string RaiseOutsideHandler() {
  return "PLS-00367: a RAISE statement with no exception name must be inside an exception "
         "handler";
}
std::string ReturnValueInProcedure() {
  return "PLS-00372: In a procedure, RETURN statement cannot contain an expression";
}
std::string BodyWithoutSpecification(std::string_view name) {
  return "PLS-00304: cannot compile body of '" + S(name) + "' without its specification";
}
std::string NotDefinedInBody(std::string_view name) {
  return "PLS-00323: subprogram or cursor '" + S(name) +
         "' is declared in a package specification and must be defined in the package body";
}
std::string ForwardWithoutBody(std::string_view name) {
  return "PLS-00328: A subprogram body must be defined for the forward declaration of " + S(name) +
         ".";
}
std::string NotDeclared(std::string_view name) {
  return "PLS-00201: identifier '" + S(name) + "' must be declared";
}
std::string ObjectInvalid(std::string_view name) {
  return "PLS-00905: object " + S(name) + " is invalid";
}
std::string BadBind(std::string_view name) {
  return "PLS-00049: bad bind variable '" + S(name) + "'";
}
}  // namespace pls

}  // namespace engine::ora
