// The dataset layer's error texts, each built in one place and spelled as
// the class library spells it ("Field 'X' not found", "Dataset not in edit or
// insert mode", ...). A text raised on behalf of a named component is
// prefixed by that name and ": ", as the class library does. Engine errors
// become EDBEngineError carrying the engine's code and text.
#pragma once

#include <string>
#include <string_view>

#include "rtl/exceptions.h"

namespace db {

namespace errors {

// `component` is the name of the dataset, database or field owner; "" for none.
rtl::EDatabaseError Error(std::string_view component, std::string message);

rtl::EDatabaseError FieldNotFound(std::string_view component, std::string_view field);
rtl::EDatabaseError NotEditing(std::string_view component);
rtl::EDatabaseError NoCachedUpdates(std::string_view component);
rtl::EDatabaseError DataSetClosed(std::string_view component);
rtl::EDatabaseError DataSetOpen(std::string_view component);
rtl::EDatabaseError DataSetEmpty(std::string_view component);
rtl::EDatabaseError DataSetReadOnly(std::string_view component);
rtl::EDatabaseError FieldRequired(std::string_view component, std::string_view field);
rtl::EDatabaseError FieldReadOnly(std::string_view component, std::string_view field);
rtl::EDatabaseError FieldAccess(std::string_view component, std::string_view field,
                                std::string_view type_name);
rtl::EDatabaseError FieldTypeMismatch(std::string_view component, std::string_view field,
                                      std::string_view expected, std::string_view actual);
rtl::EDatabaseError DuplicateFieldName(std::string_view component, std::string_view field);
rtl::EDatabaseError ParameterNotFound(std::string_view component, std::string_view param);
rtl::EDatabaseError NoParameterValue(std::string_view component, std::string_view param);
rtl::EDatabaseError NoSQLStatement(std::string_view component);
rtl::EDatabaseError NoResultSet(std::string_view component);
rtl::EDatabaseError RecordNotFound(std::string_view component);
rtl::EDatabaseError UpdateFailed(std::string_view component);
rtl::EDatabaseError DatabaseNameMissing(std::string_view component);
rtl::EDatabaseError UnknownDatabase(std::string_view component, std::string_view name);
rtl::EDatabaseError DatabaseClosed(std::string_view component);
rtl::EDatabaseError DuplicateDatabaseName(std::string_view name);
rtl::EDatabaseError MissingConnection(std::string_view component);
rtl::EDatabaseError NoUpdateTable(std::string_view component);
rtl::EDatabaseError NoKeyFields(std::string_view component);
rtl::EDatabaseError RowCountMismatch(std::string_view component, long long rows);
rtl::EDatabaseError CircularDataLink(std::string_view component);
rtl::EDatabaseError ListIndex(std::string_view component, int index);
rtl::EDatabaseError NotSupported(std::string_view component, std::string_view what);

}  // namespace errors
}  // namespace db
