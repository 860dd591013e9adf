#include "soap/type_info.h"

#include "soap/remotable.h"

namespace soap {

constinit const TTypeInfo kStringInfo{TypeKind::kString, "string"};
constinit const TTypeInfo kWideStringInfo{TypeKind::kWideString, "WideString"};
constinit const TTypeInfo kIntegerInfo{TypeKind::kInteger, "Integer"};
constinit const TTypeInfo kInt64Info{TypeKind::kInt64, "Int64"};
constinit const TTypeInfo kSmallIntInfo{TypeKind::kSmallInt, "SmallInt"};
constinit const TTypeInfo kByteInfo{TypeKind::kByte, "Byte"};
constinit const TTypeInfo kBooleanInfo{TypeKind::kBoolean, "Boolean"};
constinit const TTypeInfo kDoubleInfo{TypeKind::kDouble, "Double"};
constinit const TTypeInfo kVariantInfo{TypeKind::kVariant, "Variant"};
constinit const TTypeInfo kXMLDocumentInfo{TypeKind::kXMLDocument, "IXMLDocument"};
constinit const TInterfaceInfo kIInvokableInfo{
    {TypeKind::kInterface, "IInvokable"}, nullptr, "", {}};

constinit const TClassInfo kTRemotableInfo{{TypeKind::kClass, "TRemotable"}, nullptr, {}};
constinit const TClassInfo kTXSDateTimeInfo{
    {TypeKind::kClass, "TXSDateTime"}, &kTRemotableInfo, {}};
constinit const TClassInfo kTXSDecimalInfo{{TypeKind::kClass, "TXSDecimal"}, &kTRemotableInfo, {}};

const TClassInfo& TRemotable::ClassInfo() { return kTRemotableInfo; }
const TClassInfo& TXSDateTime::ClassInfo() { return kTXSDateTimeInfo; }
const TClassInfo& TXSDecimal::ClassInfo() { return kTXSDecimalInfo; }

}  // namespace soap
