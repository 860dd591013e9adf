#include "soap/invoke_registry.h"

#include "soap/attribute_list.h"
#include "soap/errors.h"

namespace soap {

namespace {
constexpr std::string_view kOperationMarker = "%operationName%";
}

std::string_view InvokeOptionName(TIntfInvokeOption option) {
  switch (option) {
    case TIntfInvokeOption::ioDocument:
      return "ioDocument";
    case TIntfInvokeOption::ioLiteral:
      return "ioLiteral";
    case TIntfInvokeOption::ioSOAP12:
      return "ioSOAP12";
  }
  return "";
}

void TInvokableRegistry::SetLog(CallLog* log) {
  std::lock_guard lock(mutex_);
  log_ = log;
}

void TInvokableRegistry::RegisterInterface(const TInterfaceInfo& info, std::string_view name_space,
                                           std::string_view wsdl_encoding, std::string_view doc,
                                           std::string_view ext_name) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(
        CallLine("RegisterInterface", {std::string(info.name), Quoted(name_space),
                                       Quoted(wsdl_encoding), Quoted(doc), Quoted(ext_name)}));
  }
  if (FindOrNull(info)) return;
  Entry entry{&info,
              std::string(name_space),
              std::string(wsdl_encoding),
              std::string(doc),
              std::string(ext_name),
              {},
              {},
              {}};
  entries_.push_back(std::move(entry));
}

void TInvokableRegistry::RegisterDefaultSOAPAction(const TInterfaceInfo& info,
                                                   std::string_view def_soap_action) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(
        CallLine("RegisterDefaultSOAPAction", {std::string(info.name), Quoted(def_soap_action)}));
  }
  Find(info).def_soap_action = std::string(def_soap_action);
}

void TInvokableRegistry::RegisterInvokeOptions(const TInterfaceInfo& info,
                                               TIntfInvokeOption option) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(CallLine("RegisterInvokeOptions",
                       {std::string(info.name), std::string(InvokeOptionName(option))}));
  }
  Find(info).options.Include(option);
}

void TInvokableRegistry::RegisterMethodInfo(const TInterfaceInfo& info,
                                            std::string_view internal_name,
                                            std::string_view external_name,
                                            std::string_view return_name, int xml_options) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(CallLine("RegisterMethodInfo",
                       {std::string(info.name), Quoted(internal_name), Quoted(external_name),
                        Quoted(return_name), std::to_string(xml_options)}));
  }
  TMethodRegistration& method = MethodOf(Find(info), internal_name);
  if (method.registered) return;
  method.registered = true;
  method.external_name = std::string(external_name);
  method.return_attributes = std::string(return_name);
  method.xml_options = xml_options;
}

void TInvokableRegistry::RegisterParamInfo(const TInterfaceInfo& info, std::string_view method_name,
                                           std::string_view internal_param_name,
                                           std::string_view external_param_name,
                                           std::string_view name_space, int xml_options) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(
        CallLine("RegisterParamInfo",
                 {std::string(info.name), Quoted(method_name), Quoted(internal_param_name),
                  Quoted(external_param_name), Quoted(name_space), std::to_string(xml_options)}));
  }
  TMethodRegistration& method = MethodOf(Find(info), method_name);
  for (const auto& param : method.params) {
    if (param.internal_name == internal_param_name) return;
  }
  method.params.push_back({std::string(internal_param_name), std::string(external_param_name),
                           std::string(name_space), xml_options});
}

bool TInvokableRegistry::Registered(const TInterfaceInfo& info) const {
  std::lock_guard lock(mutex_);
  return FindOrNull(info) != nullptr;
}

std::optional<std::string> TInvokableRegistry::Namespace(const TInterfaceInfo& info) const {
  return Text(info, &Entry::name_space);
}

std::optional<std::string> TInvokableRegistry::WSDLEncoding(const TInterfaceInfo& info) const {
  return Text(info, &Entry::wsdl_encoding);
}

std::optional<std::string> TInvokableRegistry::DefaultSOAPAction(const TInterfaceInfo& info) const {
  return Text(info, &Entry::def_soap_action);
}

std::optional<std::string> TInvokableRegistry::Text(const TInterfaceInfo& info,
                                                    std::string Entry::*field) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = FindOrNull(info);
  if (!entry) return std::nullopt;
  return entry->*field;
}

std::optional<std::string> TInvokableRegistry::SOAPAction(const TInterfaceInfo& info,
                                                          std::string_view operation) const {
  std::optional<std::string> action = DefaultSOAPAction(info);
  if (!action) return std::nullopt;
  for (std::size_t pos = action->find(kOperationMarker); pos != std::string::npos;
       pos = action->find(kOperationMarker, pos + operation.size())) {
    action->replace(pos, kOperationMarker.size(), operation);
  }
  return action;
}

TIntfInvokeOptions TInvokableRegistry::InvokeOptions(const TInterfaceInfo& info) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = FindOrNull(info);
  return entry ? entry->options : TIntfInvokeOptions{};
}

std::optional<TMethodRegistration> TInvokableRegistry::MethodInfo(
    const TInterfaceInfo& info, std::string_view internal_name) const {
  std::lock_guard lock(mutex_);
  const Entry* entry = FindOrNull(info);
  if (!entry) return std::nullopt;
  for (const auto& method : entry->methods) {
    if (method.internal_name == internal_name) return method;
  }
  return std::nullopt;
}

std::string TInvokableRegistry::ReturnName(const TInterfaceInfo& info,
                                           std::string_view internal_name) const {
  std::optional<TMethodRegistration> method = MethodInfo(info, internal_name);
  if (method) {
    if (auto name = AttributeValue(method->return_attributes, "ReturnName")) return *name;
  }
  return "return";
}

std::vector<const TInterfaceInfo*> TInvokableRegistry::Interfaces() const {
  std::lock_guard lock(mutex_);
  std::vector<const TInterfaceInfo*> result;
  for (const auto& entry : entries_) result.push_back(entry.info);
  return result;
}

TInvokableRegistry::Entry& TInvokableRegistry::Find(const TInterfaceInfo& info) {
  // A port's registrations follow each other: the last port first.
  if (!entries_.empty() && entries_.back().info == &info) return entries_.back();
  for (auto& entry : entries_) {
    if (entry.info == &info) return entry;
  }
  throw ESOAPError(errors::InterfaceNotRegistered(info.name));
}

const TInvokableRegistry::Entry* TInvokableRegistry::FindOrNull(const TInterfaceInfo& info) const {
  for (const auto& entry : entries_) {
    if (entry.info == &info) return &entry;
  }
  return nullptr;
}

TMethodRegistration& TInvokableRegistry::MethodOf(Entry& entry, std::string_view name) {
  // A method's parameters are registered right after it: the last one first.
  if (!entry.methods.empty() && entry.methods.back().internal_name == name) {
    return entry.methods.back();
  }
  for (auto& method : entry.methods) {
    if (method.internal_name == name) return method;
  }
  entry.methods.push_back({std::string(name), {}, {}, 0, false, {}});
  return entry.methods.back();
}

}  // namespace soap
