// The value classes that contracts are made of: the remotable base class
// TRemotable that every contract class derives from, the XML Schema dateTime
// and decimal classes, dynamic arrays (shared by reference, as contracts take
// them), the any-type variant, the XML document reference and the byte stream.
// TRemotable's destructor reports each release to a hook that tests set.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "soap/errors.h"
#include "soap/type_info.h"

namespace soap {

class TRemotable {
 public:
  TRemotable() = default;
  TRemotable(const TRemotable&) = delete;
  TRemotable& operator=(const TRemotable&) = delete;
  // The base class's own release; reports the object to the release hook.
  virtual ~TRemotable();

  static const TClassInfo& ClassInfo();
  virtual const TClassInfo& ClassType() const { return ClassInfo(); }

  // Called with every remotable object as its base part is released, after
  // everything it owns. An empty function removes the hook.
  using ReleaseHook = std::function<void(const TRemotable*)>;
  static void SetReleaseHook(ReleaseHook hook);
};

// An XML Schema dateTime: date, time of day with fraction, and an optional
// zone offset.
class TXSDateTime : public TRemotable {
 public:
  static const TClassInfo& ClassInfo();
  const TClassInfo& ClassType() const override { return ClassInfo(); }

  // Reads "YYYY-MM-DDThh:mm:ss[.fff][Z|+hh:mm|-hh:mm]"; anything else raises
  // ESOAPError and leaves the value as it was.
  void XSToNative(std::string_view text);
  // The value in the same form; the fraction as milliseconds when not zero.
  std::string NativeToXS() const;

  int Year() const { return year_; }
  int Month() const { return month_; }
  int Day() const { return day_; }
  int Hour() const { return hour_; }
  int Minute() const { return minute_; }
  int Second() const { return second_; }
  int Millisecond() const { return millisecond_; }
  // Minutes east of UTC; none when the text carried no zone.
  std::optional<int> ZoneOffset() const { return zone_; }

 private:
  int year_ = 1899, month_ = 12, day_ = 30;
  int hour_ = 0, minute_ = 0, second_ = 0, millisecond_ = 0;
  std::optional<int> zone_;
};

// An XML Schema decimal, kept as its canonical text so no digit is lost.
class TXSDecimal : public TRemotable {
 public:
  static const TClassInfo& ClassInfo();
  const TClassInfo& ClassType() const override { return ClassInfo(); }

  // Reads "[+|-]digits[.[digits]]" or "[+|-].digits"; anything else raises
  // ESOAPError and leaves the value as it was.
  void XSToNative(std::string_view text);
  const std::string& DecimalString() const { return text_; }

 private:
  std::string text_ = "0";
};

// A dynamic array. Copies share one sequence, so a contract that is given an
// array holds the same array as the caller; Clear drops only this reference.
template <typename T>
class TArray {
 public:
  TArray() = default;

  int Length() const { return data_ ? static_cast<int>(data_->size()) : 0; }
  void SetLength(int length) {
    if (!data_) data_ = std::make_shared<std::vector<T>>();
    data_->resize(static_cast<std::size_t>(length < 0 ? 0 : length));
  }
  T& operator[](int index) { return data_->at(Check(index)); }
  const T& operator[](int index) const { return data_->at(Check(index)); }
  void Clear() { data_.reset(); }
  bool SameArray(const TArray& other) const { return data_ == other.data_; }

 private:
  std::size_t Check(int index) const {
    if (index < 0 || index >= Length()) throw ESOAPError(errors::IndexOutOfRange(index, Length()));
    return static_cast<std::size_t>(index);
  }
  std::shared_ptr<std::vector<T>> data_;
};

// A value of any simple type that carries its own type (anyType).
using Variant = std::variant<std::monostate, bool, std::int32_t, std::int64_t, double, std::string>;

// The byte stream: a sequence of bytes, a value.
using TByteDynArray = TArray<std::uint8_t>;

// A document reached through a counted reference.
class IXMLDocument {
 public:
  virtual ~IXMLDocument() = default;
  virtual std::string XML() const = 0;
  virtual void SetXML(std::string xml) = 0;
};
using IXMLDocumentRef = std::shared_ptr<IXMLDocument>;
// A document that holds its text as given.
IXMLDocumentRef NewXMLDocument(std::string xml = {});

// The invokable base interface of every port type.
class IInvokable {
 public:
  virtual ~IInvokable() = default;
};

}  // namespace soap
