// Run-time type objects of the SOAP layer: the identity and the metadata of
// every type a binding declares (port types, contract classes, arrays,
// enumerations, text types) and of the built-in types they use. The registries
// key their entries on the address of these objects, never on a name, since
// internal names repeat across bindings. Bindings define their type objects as
// constant-initialized data; nothing here is built at run time.
#pragma once

#include <span>
#include <string_view>

namespace soap {

enum class TypeKind {
  kString,
  kWideString,
  kInteger,
  kInt64,
  kSmallInt,
  kByte,
  kBoolean,
  kDouble,
  kVariant,
  kXMLDocument,
  kClass,
  kInterface,
  kEnumeration,
  kDynArray,
};

struct TTypeInfo {
  TypeKind kind;
  std::string_view name;
};

// An ordinal type; a value's ordinal is its position. The names are the XML
// values as UTF-8 text.
struct TEnumInfo : TTypeInfo {
  std::span<const std::string_view> values;
};

struct TArrayInfo : TTypeInfo {
  const TTypeInfo* item;
};

class TRemotable;

// One member of a contract class, in declaration order. An optional member
// (XML option bit 1) is written through its setter and stored when its
// specified flag is set; a required one is a plain field, always stored.
struct TPropInfo {
  std::string_view name;
  const TTypeInfo* type;
  int xml_options;
  std::string_view field;                // "F" + name
  std::string_view specified_field;      // field + "_Specified", empty when required
  std::string_view write;                // "Set" + name, or the field when required
  std::string_view stored;               // "Is" + name + "Stored", empty when always stored
  bool (*is_stored)(const TRemotable&);  // the presence test, null when required
  std::string_view item_name;            // element name of an array member's items, or empty

  bool Optional() const { return (xml_options & 1) != 0; }
};

struct TClassInfo : TTypeInfo {
  const TClassInfo* parent;  // null only for TRemotable itself
  std::span<const TPropInfo> props;
};

// One data type as a binding declares it (a contract's type or element class,
// an array, an enumeration or a text type): its type object, the XML name and
// namespace it is declared under, and for a contract's type class its element
// class. A class can be created empty through `create`.
struct TDeclaredType {
  const TTypeInfo* info;
  std::string_view xml_name;
  std::string_view name_space;
  const TClassInfo* element;  // null but for a type class with an element class
  TRemotable* (*create)();    // null but for classes; the caller owns the object
};

enum class ParamKind { kIn, kVar, kOut };

struct TParamInfo {
  std::string_view name;
  const TTypeInfo* type;
  ParamKind kind;
};

struct TMethodInfo {
  std::string_view name;
  std::span<const TParamInfo> params;
  const TTypeInfo* result;  // null: the operation returns nothing
};

struct TInterfaceInfo : TTypeInfo {
  const TInterfaceInfo* parent;  // null only for IInvokable itself
  std::string_view guid;
  std::span<const TMethodInfo> methods;
};

// XML options of members, results and parameters.
inline constexpr int kOptional = 1;
inline constexpr int kUnbounded = 2;
inline constexpr int kNillable = 4;
inline constexpr int kUnqualified = 8;
inline constexpr int kRef = 128;

// The built-in value types.
extern const TTypeInfo kStringInfo;
extern const TTypeInfo kWideStringInfo;
extern const TTypeInfo kIntegerInfo;
extern const TTypeInfo kInt64Info;
extern const TTypeInfo kSmallIntInfo;
extern const TTypeInfo kByteInfo;
extern const TTypeInfo kBooleanInfo;
extern const TTypeInfo kDoubleInfo;
extern const TTypeInfo kVariantInfo;
extern const TTypeInfo kXMLDocumentInfo;
extern const TInterfaceInfo kIInvokableInfo;
// The remotable base class and the XML Schema dateTime and decimal classes.
extern const TClassInfo kTRemotableInfo;
extern const TClassInfo kTXSDateTimeInfo;
extern const TClassInfo kTXSDecimalInfo;

}  // namespace soap
