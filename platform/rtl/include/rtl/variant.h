// Variant: the class library's tagged value. It holds Empty (unassigned),
// Null, a signed 8/16/32/64-bit or an unsigned 8/16/32/64-bit integer, a
// single or double float, currency, a date-time, narrow, wide or (default)
// string text, a Boolean or a byte array (a blob's bytes), and reports the
// class library's VarType code for each. Conversions follow the class library: Empty reads as 0, ""
// or false; Null converts only to text through VarToStr (""); text converts to numbers, dates and
// Booleans with the library's format settings, and bad text raises EVariantTypeCastError "Could not
// convert variant of type (X) into type (Y)". Dataset fields, search dialogs and the global
// routines pass values around as Variants.
//
// A Variant is 40 bytes (the type code and one slot that holds either the
// number's bits or the text): datasets keep one per column of every record.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/datetime.h"
#include "rtl/numbers.h"

namespace rtl {

using TVarType = std::uint16_t;

inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varArray = 0x2000;
// A one-dimensional array of bytes, as a blob field's value.
inline constexpr TVarType varByteArray = varArray | varByte;

class Variant {
 public:
  // Empty.
  Variant() : bits_(0) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) Variant(T value) : type_(IntegerType<T>()) {
    if constexpr (std::is_signed_v<T>) {
      bits_ = static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
    } else {
      bits_ = value;
    }
  }
  Variant(bool value) : type_(varBoolean), bits_(value ? 1 : 0) {}
  Variant(float value) : type_(varSingle), bits_(std::bit_cast<std::uint64_t>(double{value})) {}
  Variant(double value) : type_(varDouble), bits_(std::bit_cast<std::uint64_t>(value)) {}
  Variant(Currency value) : type_(varCurrency), bits_(static_cast<std::uint64_t>(value.scaled)) {}
  Variant(TDateTime value) : type_(varDate), bits_(std::bit_cast<std::uint64_t>(value.Value())) {}
  Variant(std::string value) : type_(varUString), text_(std::move(value)) {}
  Variant(std::string_view value) : type_(varUString), text_(value) {}
  Variant(const char* value) : type_(varUString), text_(value) {}

  Variant(const Variant& other) : type_(other.type_) {
    if (other.HoldsText()) {
      new (&text_) std::string(other.text_);
    } else {
      bits_ = other.bits_;
    }
  }
  Variant(Variant&& other) noexcept : type_(other.type_) {
    if (other.HoldsText()) {
      new (&text_) std::string(std::move(other.text_));
    } else {
      bits_ = other.bits_;
    }
  }
  Variant& operator=(const Variant& other) {
    if (this != &other) {
      if (HoldsText() && other.HoldsText()) {
        text_ = other.text_;
        type_ = other.type_;
      } else if (!HoldsText() && !other.HoldsText()) {
        bits_ = other.bits_;
        type_ = other.type_;
      } else {
        Variant copy(other);
        Swap(copy);
      }
    }
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      if (HoldsText() && other.HoldsText()) {
        text_ = std::move(other.text_);
        type_ = other.type_;
      } else if (!HoldsText() && !other.HoldsText()) {
        bits_ = other.bits_;
        type_ = other.type_;
      } else {
        Swap(other);
      }
    }
    return *this;
  }
  ~Variant() {
    if (HoldsText()) text_.~basic_string();
  }

  static Variant Null();
  // Text tagged as the class library's narrow (varString) or wide (varOleStr)
  // string; the text itself stays UTF-8.
  static Variant NarrowString(std::string value);
  static Variant WideString(std::string value);
  // The bytes of a blob (varByteArray). Its text form (VarToStr, AsString)
  // is the bytes themselves; it converts to no number, date or Boolean.
  static Variant ByteArray(std::string bytes);

  TVarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == varEmpty; }
  bool IsNull() const { return type_ == varNull; }
  // No value at all: Null or Empty.
  bool IsNullOrEmpty() const { return type_ <= varNull; }
  bool IsText() const;
  bool IsInteger() const;
  // Single, double, currency or date.
  bool IsFloat() const;
  bool IsByteArray() const { return type_ == varByteArray; }

  // The class library's conversions (see the header comment).
  std::string AsString() const;
  int AsInteger() const;
  std::int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  // VarToStr: the text form, "" for Null and Empty.
  std::string ToText() const;
  // The held text or bytes, without conversion; "" for any other type.
  const std::string& RawText() const;
  // Whether the value keeps memory of its own besides the Variant: a text
  // or bytes too long to be held in place.
  bool UsesHeap() const noexcept {
    return HoldsText() && text_.capacity() > std::string().capacity();
  }

  // The same type and the same value (texts byte for byte): whether a value
  // was changed, not the class library's comparison across types.
  bool operator==(const Variant& other) const;

 private:
  template <typename T>
  static constexpr TVarType IntegerType() {
    if constexpr (std::is_signed_v<T>) {
      return sizeof(T) == 1   ? varShortInt
             : sizeof(T) == 2 ? varSmallint
             : sizeof(T) == 4 ? varInteger
                              : varInt64;
    } else {
      return sizeof(T) == 1   ? varByte
             : sizeof(T) == 2 ? varWord
             : sizeof(T) == 4 ? varLongWord
                              : varUInt64;
    }
  }
  bool HoldsText() const {
    return type_ == varUString || type_ == varString || type_ == varOleStr || type_ == varByteArray;
  }
  void Swap(Variant& other) noexcept;
  std::int64_t Int() const { return static_cast<std::int64_t>(bits_); }
  double Real() const { return std::bit_cast<double>(bits_); }
  [[noreturn]] void CastError(TVarType target) const;
  // An integer held as signed 64 bits (varUInt64 above the range fails).
  std::int64_t IntegerValue(TVarType target) const;
  // AsInt64, naming `target` in its errors.
  std::int64_t Int64Value(TVarType target) const;

  TVarType type_ = varEmpty;
  // Integers, Booleans and currency as their 64 bits, floats and dates as
  // the double's bits; texts and bytes in text_.
  union {
    std::uint64_t bits_;
    std::string text_;
  };
};

TVarType VarType(const Variant& value);
bool VarIsNull(const Variant& value);
bool VarIsEmpty(const Variant& value);
// The class library's name of a type code ("Integer", "UnicodeString", ...).
std::string VarTypeAsText(TVarType type);
// Text form of the value; Null and Empty give "".
std::string VarToStr(const Variant& value);

}  // namespace rtl
