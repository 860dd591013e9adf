// Statement parameters: TParam holds a name, a data type, a direction and a
// value; TParams is the list a query builds from its statement, where
// ":NAME" marks a parameter (outside quotes and comments; a name used twice
// is one parameter; "::" is a literal colon). Names match without regard to
// case.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/types.h"

namespace db {

class TField;

class TParam {
 public:
  TParam() = default;
  TParam(std::string name, TFieldType type = ftUnknown, TParamType param_type = ptUnknown)
      : name_(std::move(name)), data_type_(type), param_type_(param_type) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TFieldType DataType() const { return data_type_; }
  void SetDataType(TFieldType type) { data_type_ = type; }
  TParamType ParamType() const { return param_type_; }
  void SetParamType(TParamType type) { param_type_ = type; }
  // A value was given (also a Null one through Clear or SetValue).
  bool Bound() const { return bound_; }
  void SetBound(bool v) { bound_ = v; }

  const Variant& Value() const { return value_; }
  // Sets the value; an unknown data type is taken from the value's kind.
  void SetValue(const Variant& value);
  bool IsNull() const { return value_.IsNullOrEmpty(); }
  void Clear();

  // Each setter also sets the data type, as the class library does.
  std::string AsString() const { return value_.ToText(); }
  void SetAsString(std::string v) { Assign(ftString, Variant(std::move(v))); }
  std::int64_t AsInteger() const { return IsNull() ? 0 : value_.AsInt64(); }
  void SetAsInteger(std::int64_t v) { Assign(ftInteger, Variant(v)); }
  double AsFloat() const { return IsNull() ? 0 : value_.AsDouble(); }
  void SetAsFloat(double v) { Assign(ftFloat, Variant(v)); }
  double AsDateTime() const { return IsNull() ? 0 : value_.AsDateTime().Value(); }
  void SetAsDate(double v) { Assign(ftDate, Variant(rtl::TDateTime(v))); }
  void SetAsDateTime(double v) { Assign(ftDateTime, Variant(rtl::TDateTime(v))); }
  bool AsBoolean() const { return !IsNull() && value_.AsBoolean(); }
  void SetAsBoolean(bool v) { Assign(ftBoolean, Variant(v)); }
  std::string AsBlob() const { return value_.ToText(); }
  void SetAsBlob(std::string bytes) { Assign(ftBlob, Variant::ByteArray(std::move(bytes))); }
  void SetAsMemo(std::string text) { Assign(ftMemo, Variant(std::move(text))); }

  // Takes the field's data type and value.
  void AssignField(const TField& field);
  void AssignFieldValue(const TField& field, const Variant& value);

 private:
  void Assign(TFieldType type, Variant value);

  std::string name_;
  TFieldType data_type_ = ftUnknown;
  TParamType param_type_ = ptUnknown;
  Variant value_;
  bool bound_ = false;
};

class TParams {
 public:
  // `owner` names the component in error texts.
  explicit TParams(std::string owner = "") : owner_(std::move(owner)) {}
  TParams(const TParams& other);
  TParams& operator=(const TParams& other);

  void SetOwnerName(std::string owner) { owner_ = std::move(owner); }
  int Count() const { return static_cast<int>(items_.size()); }
  TParam& Items(int index) const;
  TParam& operator[](int index) const { return Items(index); }
  TParam& ParamByName(std::string_view name) const;
  TParam* FindParam(std::string_view name) const;
  TParam& CreateParam(TFieldType type, std::string name, TParamType param_type);
  void Clear() { items_.clear(); }
  // Values (and types) of the params of `other` with the same names.
  void AssignValues(const TParams& other);
  // Replaces the list by the params of `sql`.
  void ParseSQL(std::string_view sql);

 private:
  std::string owner_;
  std::vector<std::unique_ptr<TParam>> items_;
};

// The distinct parameter names of `sql`, in order of first appearance, as
// first written.
std::vector<std::string> ParseParamNames(std::string_view sql);

// Whether `sql` holds nothing but blanks and comments.
bool IsCommentOnly(std::string_view sql);

}  // namespace db
