#include "soap/remotable_registry.h"

#include "soap/attribute_list.h"
#include "soap/remotable.h"

namespace soap {

std::string_view MultiRefName(TObjectMultiReference option) {
  switch (option) {
    case TObjectMultiReference::ocDefault:
      return "ocDefault";
    case TObjectMultiReference::ocMultiRef:
      return "ocMultiRef";
    case TObjectMultiReference::ocNoMultiRef:
      return "ocNoMultiRef";
  }
  return "";
}

TRemotableClassRegistry::TRemotableClassRegistry(CallLog* log) : log_(log) {
  // The runtime's own scalar types; not calls of a binding, so not logged.
  Add({&TXSDateTime::ClassInfo(), std::string(kXMLSchemaNamespace), "dateTime", "", true,
       TObjectMultiReference::ocDefault});
  Add({&TXSDecimal::ClassInfo(), std::string(kXMLSchemaNamespace), "decimal", "", true,
       TObjectMultiReference::ocDefault});
}

void TRemotableClassRegistry::SetLog(CallLog* log) {
  std::lock_guard lock(mutex_);
  log_ = log;
}

void TRemotableClassRegistry::RegisterXSClass(const TClassInfo& cls, std::string_view uri,
                                              std::string_view name, std::string_view ext_name,
                                              bool is_scalar, TObjectMultiReference multi_ref_opt) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(CallLine("RegisterXSClass",
                       {std::string(cls.name), Quoted(uri), Quoted(name), Quoted(ext_name),
                        (is_scalar ? "true" : "false"), std::string(MultiRefName(multi_ref_opt))}));
  }
  if (FindOrNull(cls)) return;
  Add({&cls, std::string(uri), std::string(name), std::string(ext_name), is_scalar, multi_ref_opt});
}

void TRemotableClassRegistry::RegisterXSInfo(const TTypeInfo& info, std::string_view uri,
                                             std::string_view name, std::string_view ext_name) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(CallLine("RegisterXSInfo",
                       {std::string(info.name), Quoted(uri), Quoted(name), Quoted(ext_name)}));
  }
  if (FindOrNull(info)) return;
  Add({&info, std::string(uri), std::string(name), std::string(ext_name), false,
       TObjectMultiReference::ocDefault});
}

void TRemotableClassRegistry::RegisterExternalPropName(const TTypeInfo& info,
                                                       std::string_view internal_name,
                                                       std::string_view external_name) {
  std::lock_guard lock(mutex_);
  if (log_) {
    log_->Add(CallLine("RegisterExternalPropName",
                       {std::string(info.name), Quoted(internal_name), Quoted(external_name)}));
  }
  if (!FindOrNull(info)) return;
  if (prop_by_name_.contains(PropKey(&info, internal_name))) return;
  const PropName& prop = prop_names_.emplace_back(
      PropName{&info, std::string(internal_name), std::string(external_name)});
  prop_by_name_.emplace(PropKey(&info, prop.internal_name), &prop);
}

bool TRemotableClassRegistry::Registered(const TTypeInfo& info) const {
  std::lock_guard lock(mutex_);
  return FindOrNull(info) != nullptr;
}

std::optional<TXSDInfo> TRemotableClassRegistry::XSDInfo(const TTypeInfo& info) const {
  std::lock_guard lock(mutex_);
  const TRemRegEntry* entry = FindOrNull(info);
  if (!entry) return std::nullopt;
  return TXSDInfo{entry->name_space, entry->XMLName()};
}

const TTypeInfo* TRemotableClassRegistry::FindType(std::string_view uri,
                                                   std::string_view xml_name) const {
  std::lock_guard lock(mutex_);
  auto it = by_name_.find(NameKey(uri, xml_name));
  return it == by_name_.end() ? nullptr : it->second.type->info;
}

const TClassInfo* TRemotableClassRegistry::FindClass(std::string_view uri,
                                                     std::string_view xml_name) const {
  std::lock_guard lock(mutex_);
  auto it = by_name_.find(NameKey(uri, xml_name));
  if (it == by_name_.end() || it->second.cls == nullptr) return nullptr;
  return static_cast<const TClassInfo*>(it->second.cls->info);
}

std::string TRemotableClassRegistry::ExternalPropName(const TClassInfo& cls,
                                                      std::string_view internal_name) const {
  std::lock_guard lock(mutex_);
  const std::string* name = FindPropName(cls, internal_name);
  if (name) {
    std::string_view plain = WithoutAttributes(*name);
    if (!plain.empty()) return std::string(plain);
  }
  return std::string(internal_name);
}

std::optional<std::string> TRemotableClassRegistry::ArrayItemName(
    const TClassInfo& cls, std::string_view internal_name) const {
  std::lock_guard lock(mutex_);
  const std::string* name = FindPropName(cls, internal_name);
  if (!name) return std::nullopt;
  return AttributeValue(*name, "ArrayItemName");
}

std::vector<TRemRegEntry> TRemotableClassRegistry::Entries() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

void TRemotableClassRegistry::Add(TRemRegEntry entry) {
  const TRemRegEntry& added = entries_.emplace_back(std::move(entry));
  by_info_.emplace(added.info, &added);
  // A name answers its first registration.
  FirstByName& first = by_name_[NameKey(added.name_space, added.XMLName())];
  if (first.type == nullptr) first.type = &added;
  if (first.cls == nullptr && added.info->kind == TypeKind::kClass) first.cls = &added;
}

const TRemRegEntry* TRemotableClassRegistry::FindOrNull(const TTypeInfo& info) const {
  auto it = by_info_.find(&info);
  return it == by_info_.end() ? nullptr : it->second;
}

const std::string* TRemotableClassRegistry::FindPropName(const TClassInfo& cls,
                                                         std::string_view internal_name) const {
  for (const TClassInfo* c = &cls; c && c != &TRemotable::ClassInfo(); c = c->parent) {
    auto it = prop_by_name_.find(PropKey(c, internal_name));
    if (it != prop_by_name_.end()) return &it->second->external_name;
  }
  return nullptr;
}

}  // namespace soap
