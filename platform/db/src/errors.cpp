// The dataset layer's error texts.
#include "db/errors.h"

#include "engine_bridge.h"

namespace db::errors {
namespace {

// Builds the EDatabaseError objects of the dataset layer and returns them; nothing here throws, so
// the caller writes the throw itself. A named error picks its text, can put a field, parameter or
// database name in single quotes through Quote, and hands the result to Error, which sets the
// component name in front. The named errors all end in Error, so the form of that prefix is
// decided in one place. A component Query1 and a field ID give "Query1: Field 'ID' not found".
std::string Quote(std::string_view pattern_head, std::string_view name, std::string_view tail) {
  std::string out(pattern_head);
  out += '\'';
  out += name;
  out += '\'';
  out += tail;
  return out;
}

}  // namespace

// An empty component gives the bare message without a leading colon. Fields that have no dataset
// and the filter parser rely on this when they pass an empty name.
rtl::EDatabaseError Error(std::string_view component, std::string message) {
  if (component.empty()) return rtl::EDatabaseError(std::move(message));
  return rtl::EDatabaseError(std::string(component) + ": " + message);
}

rtl::EDatabaseError FieldNotFound(std::string_view component, std::string_view field) {
  return Error(component, Quote("Field ", field, " not found"));
}
rtl::EDatabaseError NotEditing(std::string_view component) {
  return Error(component, "Dataset not in edit or insert mode");
}
rtl::EDatabaseError NoCachedUpdates(std::string_view component) {
  return Error(component, "Not in cached update mode");
}
rtl::EDatabaseError DataSetClosed(std::string_view component) {
  return Error(component, "Cannot perform this operation on a closed dataset");
}
rtl::EDatabaseError DataSetOpen(std::string_view component) {
  return Error(component, "Cannot perform this operation on an open dataset");
}
rtl::EDatabaseError DataSetEmpty(std::string_view component) {
  return Error(component, "Cannot perform this operation on an empty dataset");
}
rtl::EDatabaseError DataSetReadOnly(std::string_view component) {
  return Error(component, "Cannot modify a read-only dataset");
}
rtl::EDatabaseError FieldRequired(std::string_view component, std::string_view field) {
  return Error(component, Quote("Field ", field, " must have a value"));
}
rtl::EDatabaseError FieldReadOnly(std::string_view component, std::string_view field) {
  return Error(component, Quote("Field ", field, " cannot be modified"));
}
rtl::EDatabaseError FieldAccess(std::string_view component, std::string_view field,
                                std::string_view type_name) {
  // The tail is passed as a view of a string built for this call. That temporary lives until the
  // full expression ends, and Quote has copied it into its result by then, so no view outlives its
  // text.
  return Error(component,
               Quote("Cannot access field ", field, " as type " + std::string(type_name)));
}
rtl::EDatabaseError FieldTypeMismatch(std::string_view component, std::string_view field,
                                      std::string_view expected, std::string_view actual) {
  // The quoted name stands in the middle, so both type names go into the tail: expected String and
  // actual Integer for ID give "Type mismatch for field 'ID', expecting: String actual: Integer".
  return Error(component,
               Quote("Type mismatch for field ", field,
                     ", expecting: " + std::string(expected) + " actual: " + std::string(actual)));
}
rtl::EDatabaseError DuplicateFieldName(std::string_view component, std::string_view field) {
  // The name ends the sentence, so the tail is empty and the closing quote is the last character.
  return Error(component, Quote("Duplicate field name ", field, ""));
}
rtl::EDatabaseError ParameterNotFound(std::string_view component, std::string_view param) {
  return Error(component, Quote("Parameter ", param, " not found"));
}
rtl::EDatabaseError NoParameterValue(std::string_view component, std::string_view param) {
  return Error(component, Quote("No value for parameter ", param, ""));
}
rtl::EDatabaseError NoSQLStatement(std::string_view component) {
  return Error(component, "No SQL statement available");
}
rtl::EDatabaseError NoResultSet(std::string_view component) {
  return Error(component, "Error creating cursor handle");
}
rtl::EDatabaseError RecordNotFound(std::string_view component) {
  return Error(component, "Record not found");
}
rtl::EDatabaseError UpdateFailed(std::string_view component) {
  return Error(component, "Update failed");
}
rtl::EDatabaseError DatabaseNameMissing(std::string_view component) {
  return Error(component, "Database name missing");
}
rtl::EDatabaseError UnknownDatabase(std::string_view component, std::string_view name) {
  // The alias is appended without quotes, unlike the names that go through Quote.
  return Error(component, "Unknown database. Alias: " + std::string(name));
}
rtl::EDatabaseError DatabaseClosed(std::string_view component) {
  return Error(component, "Cannot perform this operation on a closed database");
}
// Takes no component, so the text stands without a prefix.
rtl::EDatabaseError DuplicateDatabaseName(std::string_view name) {
  return Error("", Quote("Duplicate database name ", name, ""));
}
rtl::EDatabaseError MissingConnection(std::string_view component) {
  return Error(component, "Connection is not defined");
}
rtl::EDatabaseError NoUpdateTable(std::string_view component) {
  return Error(component, "Cannot generate the update command: the update table name is empty");
}
rtl::EDatabaseError NoKeyFields(std::string_view component) {
  return Error(component, "Cannot generate the update command: no field is in where");
}
rtl::EDatabaseError RowCountMismatch(std::string_view component, long long rows) {
  // The 1 is fixed because a generated command must hit exactly one row; for rows 0 the text reads
  // "updated [0] instead of [1] record."
  return Error(component, "[FireDAC][DApt]-400. Update command updated [" + std::to_string(rows) +
                              "] instead of [1] record.");
}
// TFDQuery::WriteRecord throws this when an update hit no row although the condition on its key
// still finds one. The declaration is in engine_bridge.h.
rtl::EDatabaseError ChangedByAnotherUser(std::string_view component) {
  return Error(component, "Couldn't perform the edit because another user changed the record.");
}
rtl::EDatabaseError CircularDataLink(std::string_view component) {
  return Error(component, "Circular datalinks are not allowed");
}
rtl::EDatabaseError ListIndex(std::string_view component, int index) {
  // The index is printed as given, so a negative one shows as (-1).
  return Error(component, "List index out of bounds (" + std::to_string(index) + ")");
}
rtl::EDatabaseError NotSupported(std::string_view component, std::string_view what) {
  return Error(component, "Not supported by this dataset layer: " + std::string(what));
}

}  // namespace db::errors
