// The value type that crosses the dataset layer: fields, params and lookups
// read and write Variants. It holds Empty, Null, a Boolean, an integer, a
// float, a text, a date-time (days since 30/12/1899, the time as the
// fraction) or a blob (bytes). Text forms follow the fixed format settings of
// format.h, so AsString of a float or a date reads as the class library
// prints it. This is the layer's own small stand-in until the runtime's
// Variant is available; nothing outside platform/db may rely on its details.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace db::detail {

enum class VarType { kEmpty, kNull, kBoolean, kInteger, kFloat, kString, kDate, kBlob };

class Variant {
 public:
  // Empty (an unassigned Variant).
  Variant() = default;
  Variant(bool v) : type_(VarType::kBoolean), data_(v) {}
  Variant(int v) : type_(VarType::kInteger), data_(std::int64_t{v}) {}
  Variant(std::int64_t v) : type_(VarType::kInteger), data_(v) {}
  Variant(double v) : type_(VarType::kFloat), data_(v) {}
  Variant(std::string v) : type_(VarType::kString), data_(std::move(v)) {}
  Variant(const char* v) : Variant(std::string(v)) {}

  static Variant Null();
  static Variant Date(double days);
  static Variant Blob(std::string bytes);

  VarType Type() const { return type_; }
  // Null or Empty: no value.
  bool IsNull() const { return type_ == VarType::kNull || type_ == VarType::kEmpty; }
  bool IsEmpty() const { return type_ == VarType::kEmpty; }
  bool IsNumeric() const { return type_ == VarType::kInteger || type_ == VarType::kFloat; }

  // Conversions as the class library's Variant makes them. Null and Empty
  // read as "" and 0; a text that is not a number raises EConvertError with
  // the library's text; a blob reads only as text.
  std::string AsString() const;
  double AsFloat() const;
  std::int64_t AsInteger() const;
  bool AsBoolean() const;
  double AsDateTime() const;

  // The raw held text or bytes (kString or kBlob); "" otherwise.
  const std::string& Bytes() const;

  // Same type and value; Null equals Null, Empty equals Empty.
  bool operator==(const Variant& other) const = default;

  // The class library's name of the type ("Null", "Double", "String", ...).
  const char* TypeName() const;

 private:
  VarType type_ = VarType::kEmpty;
  std::variant<std::monostate, bool, std::int64_t, double, std::string> data_;
};

}  // namespace db::detail

namespace db {
using Variant = detail::Variant;
}  // namespace db
