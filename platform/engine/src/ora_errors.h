// The Oracle errors the engine itself raises (the function library raises its
// own), each text built here and only here. Texts never carry a bound value
// or a password; names of objects appear as Oracle shows them.
#pragma once

#include <string>
#include <string_view>

#include "engine/errors.h"

namespace engine::ora {

OraError InvalidSql();                                 // ORA-00900
OraError NotProperlyEnded();                           // ORA-00933
OraError MissingExpression();                          // ORA-00936
OraError MissingRightParenthesis();                    // ORA-00907
OraError MissingLeftParenthesis();                     // ORA-00906
OraError FromNotFound();                               // ORA-00923
OraError MissingKeyword();                             // ORA-00905
OraError InvalidIdentifier(std::string_view name);     // ORA-00904: "NAME": invalid identifier
OraError AmbiguousColumn();                            // ORA-00918
OraError TableNotFound();                              // ORA-00942
OraError NameInUse();                                  // ORA-00955
OraError SequenceNotFound();                           // ORA-02289
OraError NoDataFound();                                // ORA-01403
OraError TooManyRows();                                // ORA-01422
OraError NotGroupBy();                                 // ORA-00979
OraError UniqueViolated(std::string_view constraint);  // ORA-00001
OraError CannotInsertNull(std::string_view schema, std::string_view table,
                          std::string_view column);  // ORA-01400
OraError CannotUpdateToNull(std::string_view schema, std::string_view table,
                            std::string_view column);            // ORA-01407
OraError CheckViolated(std::string_view constraint);             // ORA-02290
std::string ParentKeyNotFoundText(std::string_view constraint);  // ORA-02291 text
std::string ChildRecordFoundText(std::string_view constraint);   // ORA-02292 text
OraError ResourceBusy();                                         // ORA-00054
OraError InvalidLogon();                                         // ORA-01017
OraError UnknownService();                                       // ORA-12154
OraError InvalidRolePassword();                                  // ORA-01979
OraError RoleNotFound(std::string_view role);                    // ORA-01919
OraError UserNotFound(std::string_view user);                    // ORA-01918
OraError UserExists(std::string_view user);                      // ORA-01920
OraError RoleExists(std::string_view role);                      // ORA-01921
OraError InvalidAlterSessionOption();                            // ORA-02248
OraError Unimplemented(std::string_view what);                   // ORA-03001: unimplemented feature
OraError SequenceExhausted(std::string_view name);               // ORA-08004
OraError CurrvalNotDefined(std::string_view name);               // ORA-08002
OraError TooManyValues();                                        // ORA-00913
OraError NotEnoughValues();                                      // ORA-00947
OraError QueryBlockColumns();                                    // ORA-01789
OraError InconsistentTypes();                                    // ORA-00932
OraError SavepointNeverEstablished(std::string_view name);       // ORA-01086
OraError InternalError(std::string_view what);                   // ORA-00600
OraError NotAvailable();                                         // ORA-01034
OraError UserCancel();                                           // ORA-01013
// ORA-01034 with the reason a database file cannot serve ("the database file
// /x.db does not exist"): a path and a cause, never a secret.
OraError NotAvailable(std::string_view reason);
OraError ReadOnlyDatabase();                      // ORA-16000: database open for read-only access
OraError DuplicateColumn();                       // ORA-00957
OraError ConstraintNameUsed();                    // ORA-02264
OraError NoMatchingKey();                         // ORA-02270
OraError ReferencedByForeignKeys();               // ORA-02449
OraError CascadeRequired(std::string_view user);  // ORA-01922
OraError InvalidNlsValue();                       // ORA-12705
OraError PlsqlUnsupported();                      // ORA-06550

}  // namespace engine::ora
