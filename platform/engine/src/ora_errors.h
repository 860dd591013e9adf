// The Oracle errors of the engine and of its function library, each text
// built here and only here: fixed texts in one table by code (TextOf),
// texts with a name or a number in their factories. Texts never carry a
// bound value or a password; names of objects appear as Oracle shows them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

namespace engine::ora {

// Oracle's fixed text of `code`; empty for a code the table does not hold.
std::string_view TextOf(int code);
// The error `code` with its fixed text. A code the table does not hold is
// a fault of the engine; it still reaches the user as "internal error".
OraError ByCode(int code);
// The error `code` raised by name (RAISE of an exception bound to it): its
// fixed text, or none.
OraError Raised(int code);
// RAISE_APPLICATION_ERROR(-code, text): the caller's own text.
OraError ApplicationError(int code, std::string_view text);

// --- SQL: parsing and translation
OraError InvalidSql();                              // ORA-00900
OraError NotProperlyEnded();                        // ORA-00933
OraError MissingExpression();                       // ORA-00936
OraError MissingRightParenthesis();                 // ORA-00907
OraError MissingLeftParenthesis();                  // ORA-00906
OraError FromNotFound();                            // ORA-00923
OraError MissingKeyword();                          // ORA-00905
OraError InvalidCharacter();                        // ORA-00911
OraError InvalidDatatype();                         // ORA-00902
OraError InvalidIdentifier(std::string_view name);  // ORA-00904: "NAME": invalid identifier
OraError UnterminatedString();                      // ORA-01756
OraError MissingDoubleQuote();                      // ORA-01740
OraError ZeroLengthIdentifier();                    // ORA-01741
OraError NumericOverflow();                         // ORA-01426
OraError InvalidArgumentCount();                    // ORA-00909
OraError WindowNotAllowed();                        // ORA-30483
OraError MissingWindowSpecification();              // ORA-30484
OraError OuterJoinedToEachOther();                  // ORA-01416
OraError OneOuterJoinedTable();                     // ORA-01468
OraError LiteralDoesNotMatchFormat();               // ORA-01861
OraError OrderByItemNumber();                       // ORA-01785
OraError AmbiguousColumn();                         // ORA-00918
OraError TableNotFound();                           // ORA-00942
OraError NameInUse();                               // ORA-00955
OraError SequenceNotFound();                        // ORA-02289
OraError NoDataFound();                             // ORA-01403
OraError TooManyRows();                             // ORA-01422
OraError NotGroupBy();                              // ORA-00979
OraError NotSingleGroup();                          // ORA-00937
// ORA-30926: a MERGE would change one target row for several source rows.
OraError UnstableRows();
OraError TooManyValues();      // ORA-00913
OraError NotEnoughValues();    // ORA-00947
OraError QueryBlockColumns();  // ORA-01789
OraError InconsistentTypes();  // ORA-00932
// ORA-00932: inconsistent datatypes: expected NUMBER got BLOB
OraError InconsistentTypes(std::string_view expected, std::string_view got);
OraError DatePlusDate();                        // ORA-00975: date + date not allowed
OraError NotAllVariablesBound();                // ORA-01008
OraError BindVariableDoesNotExist();            // ORA-01006
OraError Unimplemented(std::string_view what);  // ORA-03001: unimplemented feature
// ORA-01428: argument 'VALUE' is out of range
OraError ArgumentOutOfRange(std::string_view value);
// Recursive WITH
OraError WithColumnCount();             // ORA-32038
OraError RecursiveWithColumns();        // ORA-32039
OraError RecursiveWithUnionAll();       // ORA-32040
OraError RecursiveWithTwoBranches();    // ORA-32041
OraError RecursiveWithSelfReference();  // ORA-32042
OraError RecursiveWithAnchor();         // ORA-32043
OraError RecursiveWithCycle();          // ORA-32044
OraError RecursiveWithUnsupported();    // ORA-32486

// --- constraints and values
OraError UniqueViolated(std::string_view constraint);  // ORA-00001
OraError CannotInsertNull(std::string_view schema, std::string_view table,
                          std::string_view column);  // ORA-01400
OraError CannotUpdateToNull(std::string_view schema, std::string_view table,
                            std::string_view column);            // ORA-01407
OraError CheckViolated(std::string_view constraint);             // ORA-02290
std::string ParentKeyNotFoundText(std::string_view constraint);  // ORA-02291 text
std::string ChildRecordFoundText(std::string_view constraint);   // ORA-02292 text
// ORA-12899 for `column` given as "SCHEMA.TABLE.COLUMN".
OraError ValueTooLarge(std::string_view column, std::int64_t actual, std::int64_t maximum);

// --- DDL, sequences, users and roles
OraError DuplicateColumn();                         // ORA-00957
OraError OnePrimaryKey();                           // ORA-02260
OraError ColumnNameCount();                         // ORA-01730
OraError IndexNotFound();                           // ORA-01418
OraError ConstraintNameUsed();                      // ORA-02264
OraError NoMatchingKey();                           // ORA-02270
OraError ReferencedByForeignKeys();                 // ORA-02449
OraError ObjectNotFound(std::string_view name);     // ORA-04043: object NAME does not exist
OraError SequenceIncrementZero();                   // ORA-04002
OraError SequenceMinNotBelowMax();                  // ORA-04004
OraError SequenceStartBelowMin();                   // ORA-04006
OraError SequenceStartAboveMax();                   // ORA-04008
OraError SequenceCacheTooSmall();                   // ORA-04010
OraError SequenceExhausted(std::string_view name);  // ORA-08004
OraError CurrvalNotDefined(std::string_view name);  // ORA-08002
OraError InvalidRolePassword();                     // ORA-01979
OraError RoleNotFound(std::string_view role);       // ORA-01919
OraError UserNotFound(std::string_view user);       // ORA-01918
OraError UserDoesNotExist();                        // ORA-01435
OraError UserExists(std::string_view user);         // ORA-01920
OraError RoleExists(std::string_view role);         // ORA-01921
OraError CascadeRequired(std::string_view user);    // ORA-01922
// A stored function (its name's parts) in a column's DEFAULT, ORA-04044, or
// in a CHECK, where Oracle reads it as no name of the table: ORA-00904.
OraError StoredFunctionNotAllowed(const std::vector<std::string>& name, bool in_check);

// --- sessions, transactions and the database
OraError ResourceBusy();    // ORA-00054
OraError WaitTimedOut();    // ORA-30006
OraError Deadlock();        // ORA-00060
OraError InvalidLogon();    // ORA-01017
OraError UnknownService();  // ORA-12154
// ORA-12154 with why the alias's database cannot be reached (a key, never a
// value or a password).
OraError UnknownService(std::string_view reason);
OraError AccountLocked();           // ORA-28000
OraError InsufficientPrivileges();  // ORA-01031
// Oracle's error `code` for a logon the server `server` (its name without a
// password) did not take: ORA-12541 no listener, ORA-12170 a timeout,
// ORA-12516 or ORA-00020 no free server process, ORA-02391 the user's
// session limit, ORA-16000 a read-only database; or for a server that
// stopped answering a call, ORA-12609.
OraError AtServer(int code, std::string_view server);
OraError InvalidAlterSessionOption();                       // ORA-02248
OraError InvalidParameterValue();                           // ORA-02097
OraError InvalidNlsValue();                                 // ORA-12705
OraError SavepointNeverEstablished(std::string_view name);  // ORA-01086
OraError InternalError(std::string_view what);              // ORA-00600
// ORA-27072: File I/O error: the cause ("No space left on device").
OraError FileIoError(std::string_view cause);
// ORA-01578: ORACLE data block corrupted (file PATH): the cause.
OraError BlockCorrupted(std::string_view file, std::string_view cause);
OraError NotAvailable();  // ORA-01034
// ORA-01034 with the reason a database file cannot serve ("the database file
// /x.db does not exist"): a path and a cause, never a secret.
OraError NotAvailable(std::string_view reason);
OraError UserCancel();                  // ORA-01013
OraError ReadOnlyDatabase();            // ORA-16000: database open for read-only access
OraError CpuLimit(std::int64_t steps);  // ORA-02393, with the step budget

// --- triggers
OraError TriggerExists(std::string_view name);    // ORA-04081
OraError TriggerNotFound(std::string_view name);  // ORA-04080
OraError WhenOnStatementTrigger();                // ORA-04077
OraError NewOldInStatementTrigger();              // ORA-04082
OraError NewNotChangeable();                      // ORA-04084
OraError OldNotChangeable();                      // ORA-04085
OraError TriggerOnView();                         // ORA-25001
OraError CommitInTrigger();                       // ORA-04092
OraError Mutating(std::string_view table);        // ORA-04091
OraError InvalidNewOld();                         // ORA-04076
OraError BindInWhen();                            // ORA-25000
// `error` raised in the trigger `trigger` ("S.NAME") at `line` of its
// body, with Oracle's backtrace: ORA-06512 and ORA-04088 lines after it.
OraError InTrigger(const OraError& error, std::string_view trigger, int line);

// --- PL/SQL
OraError PlsqlUnsupported();  // ORA-06550
// ORA-06550 at `line`, `column` with a compile message ("PLS-00103: ...").
OraError CompileError(int line, int column, std::string_view message);
OraError ValueError();               // ORA-06502
OraError CharacterToNumberError();   // ORA-06502 ...: character to number conversion error
OraError NumberPrecisionTooLarge();  // ORA-06502 ...: number precision too large
OraError BufferTooSmall();           // ORA-06502 ...: character string buffer too small
OraError InvalidLobLocator();        // ORA-06502 ...: invalid LOB locator specified: ORA-22275
// ORA-21560: argument 2 is null, invalid, or out of range
OraError ArgumentOutOfRange(int position);
// SQLERRM when no error was raised (Oracle writes its code with four digits).
std::string NormalCompletionText();
OraError InvalidCursor();                                      // ORA-01001
OraError CursorAlreadyOpen();                                  // ORA-06511
OraError CaseNotFound();                                       // ORA-06592
OraError FunctionReturnedWithoutValue();                       // ORA-06503
OraError UnhandledUserException();                             // ORA-06510
OraError UserDefinedException();                               // ORA-00001: User-Defined Exception
OraError StorageError();                                       // ORA-06500
OraError NoCommitInsideQuery();                                // ORA-14552
OraError NoDmlInsideQuery();                                   // ORA-14551
OraError ApplicationErrorOutOfRange(std::string_view number);  // ORA-21000
OraError ProgramUnitNotFound(std::string_view unit);           // ORA-06508
OraError WrongTypeFromSql();                                   // ORA-06553: PLS-382
OraError WrongArgumentsFromSql(std::string_view function);     // ORA-06553: PLS-306
OraError OutArgumentsFromSql(std::string_view function);       // ORA-06572
OraError InvalidState(std::string_view unit);                  // ORA-06575
// A stored unit created, but stored invalid with its compile errors.
OraError SuccessWithCompilationError();  // ORA-24344
// ORA-04063 for `what` as Oracle names it: package body "SCHEMA.NAME" has errors.
OraError HasErrors(std::string_view what);
OraError InvalidObjectForDescribe();  // ORA-24372
// DBMS_OUTPUT's limits, raised as Oracle raises them (ORA-20000 with ORU-).
OraError OutputBufferOverflow(std::int64_t limit);  // ORU-10027
OraError OutputLineOverflow(std::int64_t limit);    // ORU-10028

// The PL/SQL compiler's messages that follow "ORA-06550: line L, column C:"
// (see CompileError).
namespace pls {
std::string Encountered(std::string_view symbol);         // PLS-00103 ("end-of-file" at the end)
std::string Restriction(std::string_view what);           // PLS-00999: implementation restriction
std::string UnknownExceptionName(std::string_view name);  // PLS-00109
std::string NotNullWithoutInit();                         // PLS-00218
std::string IntoExpected();                               // PLS-00428
std::string WrongType();                                  // PLS-00382
// PLS-00363, with the target's name when it has one.
std::string NotAssignable(std::string_view target = {});
std::string NoFunctionNamed(std::string_view name);           // PLS-00222
std::string NotAProcedure(std::string_view name);             // PLS-00221
std::string WrongArguments(std::string_view name);            // PLS-00306
std::string RaiseOutsideHandler();                            // PLS-00367
std::string ReturnValueInProcedure();                         // PLS-00372
std::string BodyWithoutSpecification(std::string_view name);  // PLS-00304
std::string NotDefinedInBody(std::string_view name);          // PLS-00323
std::string ForwardWithoutBody(std::string_view name);        // PLS-00328
std::string NotDeclared(std::string_view name);               // PLS-00201
std::string ObjectInvalid(std::string_view name);             // PLS-00905
std::string BadBind(std::string_view name);                   // PLS-00049
}  // namespace pls

}  // namespace engine::ora
