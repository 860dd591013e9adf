// The remotable-type registry: the namespace, internal and external (XML) name
// of every contract class, array, enumeration and text type, and the external
// names and array item names of contract members. Entries are keyed on the type
// object: registering a type object again does nothing, while two type objects
// with the same names are both kept and a look-up by name finds the first. The
// XML Schema dateTime and decimal classes are registered from the start. Every
// operation takes the registry's lock. Registrations are kept in their order
// and indexed by the keys they are asked by (type object, namespace and XML
// name, class and member), so that a registration or a look-up takes the same
// time however many there are.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "soap/call_log.h"
#include "soap/type_info.h"

namespace soap {

enum class TObjectMultiReference { ocDefault, ocMultiRef, ocNoMultiRef };

inline constexpr std::string_view kXMLSchemaNamespace = "http://www.w3.org/2001/XMLSchema";

struct TRemRegEntry {
  const TTypeInfo* info;
  std::string name_space;
  std::string name;      // internal name
  std::string ext_name;  // XML name where it differs, else empty
  bool is_scalar = false;
  TObjectMultiReference multi_ref = TObjectMultiReference::ocDefault;

  const std::string& XMLName() const { return ext_name.empty() ? name : ext_name; }
};

struct TXSDInfo {
  std::string name_space;
  std::string xml_name;
};

class TRemotableClassRegistry {
 public:
  // `log` receives every call; null keeps none.
  explicit TRemotableClassRegistry(CallLog* log = nullptr);
  // Replaces the log that receives the calls from now on (null: none).
  void SetLog(CallLog* log);

  void RegisterXSClass(const TClassInfo& cls, std::string_view uri, std::string_view name,
                       std::string_view ext_name, bool is_scalar = false,
                       TObjectMultiReference multi_ref_opt = TObjectMultiReference::ocDefault);
  void RegisterXSInfo(const TTypeInfo& info, std::string_view uri, std::string_view name,
                      std::string_view ext_name);
  // Dropped when the class is not registered; a member named again keeps the
  // first external name.
  void RegisterExternalPropName(const TTypeInfo& info, std::string_view internal_name,
                                std::string_view external_name);

  bool Registered(const TTypeInfo& info) const;
  // Namespace and XML name of a registered class or type.
  std::optional<TXSDInfo> XSDInfo(const TTypeInfo& info) const;
  // The first registration, in registration order, in `uri` whose XML name is
  // `xml_name`; FindClass considers classes only.
  const TTypeInfo* FindType(std::string_view uri, std::string_view xml_name) const;
  const TClassInfo* FindClass(std::string_view uri, std::string_view xml_name) const;
  // A member's external name, looked up on the class and then on its bases
  // (stopping before TRemotable): the registered name without its attributes,
  // or the member's own name where none is registered.
  std::string ExternalPropName(const TClassInfo& cls, std::string_view internal_name) const;
  // A member's array item name, looked up the same way.
  std::optional<std::string> ArrayItemName(const TClassInfo& cls,
                                           std::string_view internal_name) const;
  // All registrations in order (the two built-in ones first).
  std::vector<TRemRegEntry> Entries() const;

 private:
  struct PropName {
    const TTypeInfo* info;
    std::string internal_name, external_name;
  };
  // Keys are views of texts the registrations hold (the deques keep them in
  // place): a namespace and an XML name, or a class and a member's name.
  using NameKey = std::pair<std::string_view, std::string_view>;
  using PropKey = std::pair<const TTypeInfo*, std::string_view>;
  struct KeyHash {
    static std::size_t Mix(std::size_t a, std::size_t b) {
      return a ^ (b + 0x9e3779b97f4a7c15 + (a << 6) + (a >> 2));
    }
    std::size_t operator()(NameKey k) const {
      return Mix(std::hash<std::string_view>{}(k.first), std::hash<std::string_view>{}(k.second));
    }
    std::size_t operator()(PropKey k) const {
      return Mix(std::hash<const void*>{}(k.first), std::hash<std::string_view>{}(k.second));
    }
  };

  void Add(TRemRegEntry entry);
  const TRemRegEntry* FindOrNull(const TTypeInfo& info) const;
  const std::string* FindPropName(const TClassInfo& cls, std::string_view internal_name) const;

  CallLog* log_;
  mutable std::mutex mutex_;
  std::deque<TRemRegEntry> entries_;  // in registration order
  std::deque<PropName> prop_names_;
  std::unordered_map<const TTypeInfo*, const TRemRegEntry*> by_info_;
  // The first registration of a namespace and XML name, of any kind and of
  // the classes only.
  struct FirstByName {
    const TRemRegEntry* type = nullptr;
    const TRemRegEntry* cls = nullptr;
  };
  std::unordered_map<NameKey, FirstByName, KeyHash> by_name_;
  std::unordered_map<PropKey, const PropName*, KeyHash> prop_by_name_;
};

std::string_view MultiRefName(TObjectMultiReference option);

}  // namespace soap
