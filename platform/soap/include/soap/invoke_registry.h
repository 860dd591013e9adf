// The invocation registry: what the runtime knows of each port type (its
// namespace, WSDL encoding, default SOAP action, invoke options, and the method
// and parameter information of its operations). Bindings fill it at library
// load; look-ups answer a caller that would build messages. Entries are keyed
// on the port type's type object. Every operation takes the registry's lock.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "soap/call_log.h"
#include "soap/type_info.h"

namespace soap {

enum class TIntfInvokeOption : std::uint8_t { ioDocument, ioLiteral, ioSOAP12 };

// The invoke options registered for a port type; none registered means the
// runtime's default, rpc style with SOAP encoding.
class TIntfInvokeOptions {
 public:
  bool Empty() const { return bits_ == 0; }
  bool Contains(TIntfInvokeOption option) const { return (bits_ & Bit(option)) != 0; }
  void Include(TIntfInvokeOption option) { bits_ |= Bit(option); }

 private:
  static unsigned Bit(TIntfInvokeOption option) { return 1u << static_cast<unsigned>(option); }
  unsigned bits_ = 0;
};

struct TParamRegistration {
  std::string internal_name;
  std::string external_name;
  std::string namespace_attributes;  // attribute list or empty
  int xml_options = 0;
};

struct TMethodRegistration {
  std::string internal_name;
  std::string external_name;
  std::string return_attributes;  // attribute list with ReturnName, or empty
  int xml_options = 0;
  bool registered = false;  // false while only parameters were registered
  std::vector<TParamRegistration> params;
};

class TInvokableRegistry {
 public:
  // `log` receives every call; null keeps none.
  explicit TInvokableRegistry(CallLog* log = nullptr) : log_(log) {}
  // Replaces the log that receives the calls from now on (null: none).
  void SetLog(CallLog* log);

  // Registering a port type again does nothing.
  void RegisterInterface(const TInterfaceInfo& info, std::string_view name_space,
                         std::string_view wsdl_encoding, std::string_view doc,
                         std::string_view ext_name);
  // The remaining registrations need the port type registered first; they raise
  // ESOAPError otherwise. A method or parameter registered again keeps the first.
  void RegisterDefaultSOAPAction(const TInterfaceInfo& info, std::string_view def_soap_action);
  void RegisterInvokeOptions(const TInterfaceInfo& info, TIntfInvokeOption option);
  void RegisterMethodInfo(const TInterfaceInfo& info, std::string_view internal_name,
                          std::string_view external_name, std::string_view return_name,
                          int xml_options);
  void RegisterParamInfo(const TInterfaceInfo& info, std::string_view method_name,
                         std::string_view internal_param_name, std::string_view external_param_name,
                         std::string_view name_space, int xml_options);

  bool Registered(const TInterfaceInfo& info) const;
  std::optional<std::string> Namespace(const TInterfaceInfo& info) const;
  std::optional<std::string> WSDLEncoding(const TInterfaceInfo& info) const;
  std::optional<std::string> DefaultSOAPAction(const TInterfaceInfo& info) const;
  // The default action with "%operationName%" replaced by the operation's
  // name; an empty template stays empty.
  std::optional<std::string> SOAPAction(const TInterfaceInfo& info,
                                        std::string_view operation) const;
  TIntfInvokeOptions InvokeOptions(const TInterfaceInfo& info) const;
  std::optional<TMethodRegistration> MethodInfo(const TInterfaceInfo& info,
                                                std::string_view internal_name) const;
  // The result element's name: ReturnName of the method's attribute list, or
  // "return" where none is registered.
  std::string ReturnName(const TInterfaceInfo& info, std::string_view internal_name) const;
  // Port types in registration order.
  std::vector<const TInterfaceInfo*> Interfaces() const;

 private:
  struct Entry {
    const TInterfaceInfo* info;
    std::string name_space, wsdl_encoding, doc, ext_name, def_soap_action;
    TIntfInvokeOptions options;
    std::vector<TMethodRegistration> methods;
  };
  Entry& Find(const TInterfaceInfo& info);
  const Entry* FindOrNull(const TInterfaceInfo& info) const;
  // A text of the port type's entry; none when it is not registered.
  std::optional<std::string> Text(const TInterfaceInfo& info, std::string Entry::*field) const;
  TMethodRegistration& MethodOf(Entry& entry, std::string_view name);

  CallLog* log_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

std::string_view InvokeOptionName(TIntfInvokeOption option);

}  // namespace soap
