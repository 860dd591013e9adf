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
  Variant(bool v) : data_(v) {}
  Variant(int v) : data_(std::int64_t{v}) {}
  Variant(std::int64_t v) : data_(v) {}
  Variant(double v) : data_(v) {}
  Variant(std::string v) : data_(std::move(v)) {}
  Variant(const char* v) : Variant(std::string(v)) {}

  static Variant Null();
  static Variant Date(double days);
  static Variant Blob(std::string bytes);

  VarType Type() const { return static_cast<VarType>(data_.index()); }
  // Null or Empty: no value.
  bool IsNull() const { return data_.index() <= 1; }
  bool IsEmpty() const { return data_.index() == 0; }
  bool IsNumeric() const { return Type() == VarType::kInteger || Type() == VarType::kFloat; }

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
  struct NullTag {
    bool operator==(const NullTag&) const = default;
  };
  struct DateValue {
    double days;
    bool operator==(const DateValue&) const = default;
  };
  struct BlobValue {
    std::string bytes;
    bool operator==(const BlobValue&) const = default;
  };
  // In the order of VarType.
  std::variant<std::monostate, NullTag, bool, std::int64_t, double, std::string, DateValue,
               BlobValue>
      data_;
};

}  // namespace db::detail

namespace db {
using Variant = detail::Variant;
}  // namespace db
