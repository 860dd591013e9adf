// PL/SQL value operations (values.h).
#include "plsql/values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ora_errors.h"
#include "rtl/utf8.h"

namespace engine::plsql {

// Converts, calculates and compares PL/SQL values, with null as a third truth value and Booleans
// kept apart from the integers that store them. Arith, Compare and Negate bring numeric operands
// in through ToNumber, and numeric results leave through FromNumber, which prefers integers to
// doubles. Convert fits a value to a declared type by rounding, checking or padding it, and
// Compare borrows it to read dates. Text is read and written under the settings in nls, and
// parsing a date also takes the clock.
std::optional<bool> Datum::Truth() const {
  if (value.IsNull()) return std::nullopt;
  if (!is_bool) throw ValueError();
  return value.AsInteger() != 0;
}

// Picks the storage type that a null of the declared type carries. Booleans are stored as
// integers, and types not named here, such as the character ones, as text.
ValueType NullTypeOf(const ScalarType& type) {
  using B = TypeRef::Base;
  switch (type.base) {
    case B::kNumber:
      return ValueType::kFloat;
    case B::kDate:
      return ValueType::kDate;
    case B::kBlob:
      return ValueType::kBlob;
    case B::kBoolean:
      return ValueType::kInteger;
    default:
      return ValueType::kText;
  }
}

ScalarType TypeOfColumn(const ColumnDesc& column) {
  ScalarType t;
  using B = TypeRef::Base;
  switch (column.type) {
    case OraType::kNumber:
      t.base = B::kNumber;
      t.precision = column.precision;
      // With -127 the scale stays unset. Any other value, 0 and negatives included, becomes a
      // scale that Convert rounds to.
      if (column.scale != -127) {
        t.scale = column.scale;
        t.has_scale = true;
      }
      break;
    case OraType::kDate:
      t.base = B::kDate;
      break;
    case OraType::kChar:
      t.base = B::kChar;
      t.size = column.size;
      break;
    case OraType::kBlob:
      t.base = B::kBlob;
      break;
    case OraType::kClob:
      t.base = B::kClob;
      break;
    default:
      t.base = B::kVarchar2;
      t.size = column.size;
  }
  return t;
}

namespace {

// Whole doubles become integers, so 3.0 is stored as 3 while 2.5 stays a float. NaN and infinity
// are raised as overflow.
Value FromNumber(const Number& n) {
  if (auto* i = std::get_if<std::int64_t>(&n)) return Value::Integer(*i);
  double d = std::get<double>(n);
  if (std::isnan(d) || std::isinf(d)) throw ora::NumericOverflow();
  // The bound lies just below 2^63, about 9.223e18, so the cast cannot overflow.
  if (std::floor(d) == d && std::fabs(d) < 9.2e18) {
    return Value::Integer(static_cast<std::int64_t>(d));
  }
  return Value::Float(d);
}

// Integers beyond 2^53 can lose their last digits here, which is why Compare treats two integers
// separately.
double AsDouble(const Number& n) {
  if (auto* i = std::get_if<std::int64_t>(&n)) return static_cast<double>(*i);
  return std::get<double>(n);
}

// Rounds half away from zero at `scale` digits after the point, on the
// value's 15 significant decimal digits (so 2.675 rounds to 2.68).
Number RoundToScale(const Number& n, int scale) {
  // An integer has nothing to round at these scales, and returning it keeps digits beyond the
  // fifteenth.
  if (std::holds_alternative<std::int64_t>(n) && scale >= 0) return n;
  double d = AsDouble(n);
  char buf[64];
  // One digit before the point and 14 after it make 15. For 2.675 this prints
  // 2.67500000000000e+00, although the double itself lies slightly lower.
  std::snprintf(buf, sizeof buf, "%.14e", d);
  // buf: "-d.dddddddddddddde+XX"
  std::string text(buf);
  bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  std::size_t e = text.find('e');
  int exponent = std::atoi(text.c_str() + e + 1);
  std::string digits =
      text.substr(0, 1) + text.substr(2, e - 2);  // 15 digits, point after the first
  // Keep the digits up to position `scale` after the point.
  int keep = exponent + 1 + scale;
  // The value is less than a tenth of the last unit kept: 0.004 at scale 1 gives -3 + 1 + 1 = -1.
  // With keep at 0 the first digit still decides, so 0.06 at scale 1 becomes 0.1.
  if (keep < 0) return std::int64_t{0};
  if (keep >= static_cast<int>(digits.size())) return n;
  // For 2.675 at scale 2, keep is 3, the digit there is 5 and "267" becomes 268. For 1250 at scale
  // -2, keep is 2, the digit is again 5, and "12" becomes 13 and then 1300.
  bool up = digits[static_cast<std::size_t>(keep)] >= '5';
  std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
  if (kept.empty()) kept = "0";
  // value = 0.kept... as an integer scaled by 10^-scale
  long double v = std::strtold(kept.c_str(), nullptr);
  if (up) v += 1;
  long double result = v * std::pow(10.0L, static_cast<long double>(-scale));
  double r = static_cast<double>(negative ? -result : result);
  if (scale > 0) {
    // Back through text for the shortest double of that decimal.
    std::snprintf(buf, sizeof buf, "%.*f", scale, r);
    r = std::strtod(buf, nullptr);
  }
  if (std::floor(r) == r && std::fabs(r) < 9.2e18) return static_cast<std::int64_t>(r);
  return r;
}

// Counts digits before the point: 999 has 3, 1000 has 4, and anything below 1 has none, so
// NUMBER(2,2) admits 0.99.
int IntegerDigits(const Number& n) {
  double d = std::fabs(AsDouble(n));
  if (d < 1) return 0;
  return static_cast<int>(std::floor(std::log10(d))) + 1;
}

// Compares `a` and `b` as if the shorter had blanks up to the longer's length.
int BlankPaddedCompare(const std::string& a, const std::string& b) {
  std::size_t common = std::min(a.size(), b.size());
  if (int r = a.compare(0, common, b, 0, common); r != 0) return r;
  const std::string& longer = a.size() > b.size() ? a : b;
  for (std::size_t i = common; i < longer.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(longer[i]);
    // A character below the blank, such as a tab, makes the longer string the smaller one; any
    // other makes it the greater. So "ab" equals "ab  " but is greater than "ab" with a tab after
    // it. The unsigned type keeps UTF-8 bytes above 127 from counting as negative.
    if (ch != ' ') return (ch < ' ') == (&longer == &a) ? -1 : 1;
  }
  return 0;
}

bool IsNumberValue(const Value& v) {
  return v.Type() == ValueType::kInteger || v.Type() == ValueType::kFloat;
}

}  // namespace

// Null raises an error here, so callers that let null through must test for it first. Booleans are
// refused although they are stored as integers.
Number Conversions::ToNumber(const Datum& d) const {
  if (d.is_bool || d.IsNull()) throw ValueError();
  switch (d.value.Type()) {
    case ValueType::kInteger:
      return d.value.AsInteger();
    case ValueType::kFloat:
      return d.value.AsFloat();
    case ValueType::kText:
      try {
        return ParseNumber(d.value.AsText(), *nls);
      } catch (const OraError&) {
        throw ora::CharacterToNumberError();
      }
    default:
      throw ValueError();
  }
}

// Null becomes an empty string, which is what lets || ignore a null operand.
std::string Conversions::ToText(const Datum& d) const {
  if (d.IsNull()) return {};
  if (d.is_bool) throw ValueError();
  return ValueToText(d.value, *nls);
}

// Raises an error when the value does not fit the type; only numbers are rounded to fit. Null
// passes for every type, and since it is handled before the switch, a null CHAR is not padded.
Datum Conversions::Convert(const Datum& d, const ScalarType& type) const {
  using B = TypeRef::Base;
  Datum out;
  if (type.base == B::kBoolean) {
    if (!d.is_bool && !d.IsNull()) throw ValueError();
    out = d;
    out.is_bool = true;
    return out;
  }
  if (d.is_bool) throw ValueError();
  if (d.IsNull()) {
    out.value = Value::Null(NullTypeOf(type));
    return out;
  }
  switch (type.base) {
    case B::kNumber: {
      if (d.value.Type() == ValueType::kDate || d.value.Type() == ValueType::kBlob) {
        throw ValueError();
      }
      Number n = ToNumber(d);
      // NUMBER(p) is NUMBER(p, 0): whole numbers.
      if (type.has_scale || type.precision > 0)
        n = RoundToScale(n, type.has_scale ? type.scale : 0);
      // Checked after rounding, which can add a digit. NUMBER(5,2) allows 3 digits before the
      // point: 999.994 becomes 999.99 and passes, while 999.995 becomes 1000 and is refused.
      if (type.precision > 0 && IntegerDigits(n) > type.precision - type.scale) {
        throw ora::NumberPrecisionTooLarge();
      }
      out.value = FromNumber(n);
      return out;
    }
    case B::kDate:
      if (d.value.Type() == ValueType::kDate) return d;
      if (d.value.Type() != ValueType::kText) throw ValueError();
      out.value = Value::Date(ParseDate(d.value.AsText(), *nls, *clock));
      return out;
    case B::kBlob:
      if (d.value.Type() != ValueType::kBlob) throw ValueError();
      return d;
    default: {
      if (d.value.Type() == ValueType::kBlob) throw ValueError();
      std::string text = ToText(d);
      std::size_t length = rtl::Utf8Length(text);
      // A size of 0 means no limit. The length counts characters and not bytes, and trailing
      // blanks count too.
      if (type.size > 0 && length > static_cast<std::size_t>(type.size)) {
        throw ora::BufferTooSmall();
      }
      if (type.base == B::kChar && type.size > 0) {
        // Each blank is one byte and one character, so the count comes out right for multibyte
        // text: "é" in CHAR(5) gets 4 blanks.
        text.append(static_cast<std::size_t>(type.size) - length, ' ');
      }
      out.value = Value::Text(std::move(text));
      // Compare ignores trailing blanks only when both sides carry this mark.
      out.is_char = type.base == B::kChar;
      return out;
    }
  }
}

Datum Conversions::Negate(const Datum& a) const {
  if (a.IsNull()) return Datum{Value::Null(ValueType::kFloat)};
  Number n = ToNumber(a);
  if (auto* i = std::get_if<std::int64_t>(&n);
      i && *i != std::numeric_limits<std::int64_t>::min()) {
    return Datum{Value::Integer(-*i)};
  }
  return Datum{FromNumber(-AsDouble(n))};
}

Datum Conversions::Arith(const std::string& op, const Datum& a, const Datum& b) const {
  // Handled before the null test because concatenation does not turn null when one operand is.
  if (op == "||") {
    std::string text = ToText(a) + ToText(b);
    return Datum{Value::Text(std::move(text))};
  }
  if (a.is_bool || b.is_bool) throw ValueError();
  bool a_date = a.value.Type() == ValueType::kDate;
  bool b_date = b.value.Type() == ValueType::kDate;
  if (a.IsNull() || b.IsNull()) {
    // The null still has a type: a date for date arithmetic, but a number when one date is
    // subtracted from another.
    bool date_result = (a_date || b_date) && !(a_date && b_date && op == "-");
    return Datum{Value::Null(date_result ? ValueType::kDate : ValueType::kFloat)};
  }
  if (a_date || b_date) {
    if (a_date && b_date && op == "-") {
      // Dates hold whole seconds: the difference is a number of seconds in days.
      double seconds = std::round((a.value.AsDate() - b.value.AsDate()) * 86400.0);
      return Datum{FromNumber(Number(seconds / 86400.0))};
    }
    if (op != "+" && op != "-") throw ValueError();
    if (b_date && op == "-") throw ValueError();
    double date = a_date ? a.value.AsDate() : b.value.AsDate();
    // Adding two dates fails here, since ToNumber refuses the second one.
    double days = AsDouble(ToNumber(a_date ? b : a));
    double result = op == "+" ? date + days : date - days;
    // Puts the result back on a whole second, so adding 1/24 moves the date by 3600 seconds.
    return Datum{Value::Date(std::round(result * 86400.0) / 86400.0)};
  }
  // Any operator not named here multiplies, so callers must pass only the four arithmetic signs or
  // ||.
  ArithOp kind = op == "+"   ? ArithOp::kAdd
                 : op == "-" ? ArithOp::kSubtract
                 : op == "/" ? ArithOp::kDivide
                             : ArithOp::kMultiply;
  return Datum{FromNumber(Arithmetic(kind, ToNumber(a), ToNumber(b)))};
}

// A null operand makes the result unknown, even when both are null. Otherwise c becomes negative,
// zero or positive, and the operator is applied to it at the end.
Datum Conversions::Compare(const std::string& op, const Datum& a, const Datum& b) const {
  if (a.IsNull() || b.IsNull()) return Datum::Bool(std::nullopt);
  int c = 0;
  if (a.is_bool || b.is_bool) {
    if (!a.is_bool || !b.is_bool || (op != "=" && op != "<>")) throw ValueError();
    c = static_cast<int>(a.value.AsInteger() - b.value.AsInteger());
  } else {
    ValueType ta = a.value.Type(), tb = b.value.Type();
    // One number is enough to compare as numbers: '10' against 9 is greater, though as text it
    // would be smaller. A date against a number raises an error in ToNumber.
    if (IsNumberValue(a.value) || IsNumberValue(b.value)) {
      double x = AsDouble(ToNumber(a)), y = AsDouble(ToNumber(b));
      c = x < y ? -1 : x > y ? 1 : 0;
      // Doubles cannot tell 9007199254740993 from 9007199254740992, so two integers are compared
      // again exactly.
      if (ta == ValueType::kInteger && tb == ValueType::kInteger) {
        std::int64_t xi = a.value.AsInteger(), yi = b.value.AsInteger();
        c = xi < yi ? -1 : xi > yi ? 1 : 0;
      }
    } else if (ta == ValueType::kDate || tb == ValueType::kDate) {
      // Convert parses a text operand as a date and returns a date unchanged.
      double x = Convert(a, ScalarType{TypeRef::Base::kDate}).value.AsDate();
      double y = Convert(b, ScalarType{TypeRef::Base::kDate}).value.AsDate();
      c = x < y ? -1 : x > y ? 1 : 0;
    } else if (ta == ValueType::kText && tb == ValueType::kText) {
      // Unless both sides are CHAR, trailing blanks count, and "ab" is less than "ab ".
      c = a.is_char && b.is_char ? BlankPaddedCompare(a.value.AsText(), b.value.AsText())
                                 : a.value.AsText().compare(b.value.AsText());
      c = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
      throw ValueError();
    }
  }
  bool result = op == "="    ? c == 0
                : op == "<>" ? c != 0
                : op == "<"  ? c < 0
                : op == ">"  ? c > 0
                : op == "<=" ? c <= 0
                             : c >= 0;
  return Datum::Bool(result);
}

}  // namespace engine::plsql
