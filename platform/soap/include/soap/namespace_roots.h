// The namespace roots of the bindings. Their values are build settings (see
// platform/soap/CMakeLists.txt), the same in both libraries.
#pragma once

#include <string_view>

namespace soap {

inline constexpr std::string_view kDataContractRoot = OST_SOAP_DATA_CONTRACT_ROOT;
inline constexpr std::string_view kSerializationRoot = OST_SOAP_SERIALIZATION_ROOT;
inline constexpr std::string_view kServiceRoot = OST_SOAP_SERVICE_ROOT;
inline constexpr std::string_view kRavexRoot = OST_SOAP_RAVEX_ROOT;
inline constexpr std::string_view kPamcardNamespace = OST_SOAP_PAMCARD_NAMESPACE;
inline constexpr std::string_view kSafeTraceRoot = OST_SOAP_SAFETRACE_ROOT;

}  // namespace soap
