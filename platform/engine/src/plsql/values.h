// PL/SQL values and the operations the interpreter does itself: arithmetic,
// concatenation, comparison and the conversions of an assignment, with
// Oracle's rules (exact division, NULL propagation, '' is NULL, a text meeting
// a number read as a number, a text meeting a date read through
// NLS_DATE_FORMAT). Expressions that need more (built-in functions, LIKE, IN)
// are left to SQL by the interpreter. Used by interpreter.cpp only.
#pragma once

#include <optional>
#include <string>

#include "engine/engine.h"
#include "ora_errors.h"
#include "plsql/ast.h"

namespace engine::plsql {

// One value: a SQL value, or a BOOLEAN (value Integer 0 / 1, or NULL).
struct Datum {
  Value value;
  bool is_bool = false;
  // A CHAR value (of a CHAR variable or field, or a literal): two of them
  // compare blank-padded, a CHAR and a VARCHAR2 as they are.
  bool is_char = false;

  static Datum Bool(std::optional<bool> b) {
    Datum d;
    d.is_bool = true;
    if (b) d.value = Value::Integer(*b ? 1 : 0);
    return d;
  }
  bool IsNull() const { return value.IsNull(); }
  // The three-valued truth of a condition: nullopt for NULL.
  std::optional<bool> Truth() const;
};

// A resolved scalar type (records are the interpreter's).
struct ScalarType {
  TypeRef::Base base = TypeRef::Base::kNumber;
  int size = 0;
  int precision = 0;
  int scale = 0;
  bool has_scale = false;
};

// The ValueType a NULL of `type` is bound as.
ValueType NullTypeOf(const ScalarType& type);
// The scalar type of a column as the engine describes it.
ScalarType TypeOfColumn(const ColumnDesc& column);

// Context of conversions: the session's NLS and clock.
struct Conversions {
  const NlsSettings* nls = nullptr;
  const Clock* clock = nullptr;

  // Converts `d` for storing into a variable of `type`; ORA-06502 when it
  // does not fit or cannot convert.
  Datum Convert(const Datum& d, const ScalarType& type) const;
  // A number from a number or a text (ORA-06502 otherwise).
  Number ToNumber(const Datum& d) const;
  std::string ToText(const Datum& d) const;

  // a op b for "+", "-", "*", "/", "||"; NULL when a part is NULL (|| skips it).
  Datum Arith(const std::string& op, const Datum& a, const Datum& b) const;
  Datum Negate(const Datum& a) const;
  // a op b for "=", "<>", "<", ">", "<=", ">=" (NULL when a part is NULL).
  Datum Compare(const std::string& op, const Datum& a, const Datum& b) const;
};

// ORA-06502: PL/SQL: numeric or value error.
using ora::ValueError;

}  // namespace engine::plsql
